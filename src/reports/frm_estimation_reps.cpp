/*
 * Lets the user pick the summary of all estimates or one project's estimate, then asks for the
 * viewer. The constructor builds the form, fills the project list from the main database and
 * applies type 0. chooseType shows the project row only for the project report. generate either
 * rebuilds the summary data or takes the chosen project, then emits reportRequested with a Chooser
 * caller whose name is empty for the summary. closeEvent releases both connections.
 */
#include "frm_estimation_reps.h"

#include "data/sql.h"
#include "reports/summarybuilder.h"
#include "ui_common/relabel.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace quorva {

frm_estimation_reps::frm_estimation_reps(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), connection_(ctx), reports_(ctx) {
    setObjectName(QStringLiteral("frm_estimation_reps"));
    setWindowTitle(QStringLiteral("Estimation Reports"));

    Label1 = new QLabel(QStringLiteral("&Select Type of Report"));
    Label1->setObjectName(QStringLiteral("Label1"));
    typeofreport = new QComboBox;
    typeofreport->setObjectName(QStringLiteral("typeofreport"));
    typeofreport->addItems(
        {QStringLiteral("Summary of all Estimates"), QStringLiteral("Estimate Report for a Project")});
    typeofreport->setToolTip(QStringLiteral("The report to generate"));
    Label1->setBuddy(typeofreport);
    Label2 = new QLabel(QStringLiteral("Select &Project"));
    Label2->setObjectName(QStringLiteral("Label2"));
    cmb_project = new QComboBox;
    cmb_project->setObjectName(QStringLiteral("cmb_project"));
    cmb_project->setToolTip(QStringLiteral("The project whose estimate is reported"));
    cmb_project->setMinimumContentsLength(30);
    Label2->setBuddy(cmb_project);
    cmd_generate = new QPushButton(QStringLiteral("&Generate"));
    cmd_generate->setObjectName(QStringLiteral("cmd_generate"));
    cmd_generate->setToolTip(QStringLiteral("Show the report"));
    enterMovesFocus(this);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(typeofreport, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cmb_project, 1, 1);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_generate);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();
    setTabOrder(typeofreport, cmb_project);
    setTabOrder(cmb_project, cmd_generate);

    // activated fires only on a user's choice, so the constructor calls chooseType itself to set
    // the initial state.
    connect(typeofreport, &QComboBox::activated, this, &frm_estimation_reps::chooseType);
    connect(cmd_generate, &QPushButton::clicked, this, &frm_estimation_reps::generate);

    connection_.openIfClosed();
    flatten_buttons(this);
    if (connection_.isOpen()) {
        try {
            // A failed load leaves the project list empty, but the form still opens.
            cmb_project->addItems(EstimationReports::projectNames(connection_.cn()));
        } catch (const DbError& e) {
            reportDatabaseError(ctx_.prompter, e.text());
        }
    }
    if (cmb_project->count() > 0)
        cmb_project->setCurrentIndex(0);
    typeofreport->setCurrentIndex(0);
    chooseType(0);
    relabel_form(ctx_, this, QStringLiteral("estimation reps"));
}

// Setting the index here keeps the box in step when chooseType is called from code. Index 1 is the
// project report. Index 0 clears the chosen project, so the request carries a blank name, which
// decide turns into the summary.
void frm_estimation_reps::chooseType(int index) {
    typeofreport->setCurrentIndex(index);
    const bool project = index == 1;
    Label2->setVisible(project);
    cmb_project->setVisible(project);
    if (!project)
        prjname_.clear();
}

void frm_estimation_reps::generate() {
    // The summary is rebuilt under a busy cursor before every request, and a failed rebuild sends
    // no request.
    if (typeofreport->currentIndex() == 0) {
        BusyCursor busy;
        if (!rebuildSummary(connection_, reports_, ctx_.prompter))
            return; // the user has the database's message; the old summary would mislead
    } else {
        // The project report takes whatever the project box shows at the moment of the click.
        prjname_ = cmb_project->currentText();
    }
    emit reportRequested({ReportCaller::From::Chooser, prjname_});
}

void frm_estimation_reps::closeEvent(QCloseEvent* event) {
    connection_.release();
    reports_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
