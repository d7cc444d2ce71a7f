/*
 * Lists the projects and lets the user either open one project's estimate or go on to copying an
 * estimate. OK with the copy option closes the window and emits openCopyEstimate. Otherwise OK
 * looks up the selected project by its listed name, writes its id, technique and name into the
 * caller's EstimateChoice, closes the window, and emits openSsuEstimate only when the technique is
 * "SSU". The connection is opened in the constructor and released in closeEvent, so each path that
 * closes the window gives it back.
 */
#include "frm_estimationdialog.h"

#include "admin/projectstore.h"
#include "data/sql.h"
#include "ui_common/relabel.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorva {

Frm_estimationdialog::Frm_estimationdialog(AppContext& ctx, EstimateChoice& choice, QWidget* parent)
    : QWidget(parent), ctx_(ctx), choice_(choice), connection_(ctx) {
    setObjectName(QStringLiteral("Frm_estimationdialog"));
    setWindowTitle(QStringLiteral("Open / Copy a Project Estimation"));

    Frame1 = new QGroupBox(QStringLiteral("Select Option"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    newopt = new QRadioButton(QStringLiteral("Co&py from an existing Estimate"));
    newopt->setObjectName(QStringLiteral("newopt"));
    exopt = new QRadioButton(QStringLiteral("Open &existing Estimate"));
    exopt->setObjectName(QStringLiteral("exopt"));
    // Open is the default option, so the list frame starts enabled; the toggled handler below only
    // runs when the choice changes.
    exopt->setChecked(true);
    auto* options = new QVBoxLayout(Frame1);
    options->addWidget(newopt);
    options->addWidget(exopt);

    Frame2 = new QGroupBox(QStringLiteral("E&xisting Estimates"));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    setDesignedText(Frame2, QStringLiteral("Existing Estimates"));
    List1 = new QListWidget;
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setToolTip(QStringLiteral("Choose the project whose estimate you want to open"));
    auto* listLayout = new QVBoxLayout(Frame2);
    listLayout->addWidget(List1);

    cmdok = new QPushButton(QStringLiteral("&OK"));
    cmdok->setObjectName(QStringLiteral("cmdok"));
    setDefaultButton(this, cmdok);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"));
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdok);
    buttons->addWidget(cmdcancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);
    setTabOrder(newopt, exopt);
    setTabOrder(exopt, List1);
    setTabOrder(List1, cmdok);
    setTabOrder(cmdok, cmdcancel);

    // Copying needs no choice from the list, so the list is greyed out while the copy option is
    // checked.
    connect(newopt, &QRadioButton::toggled, Frame2, [this](bool copy) { Frame2->setEnabled(!copy); });
    connect(cmdok, &QPushButton::clicked, this, &Frm_estimationdialog::ok);
    connect(cmdcancel, &QPushButton::clicked, this, [this] { closeWindow(this); });
    // A double-click or Enter on a project opens it, as "OK" does.
    connect(List1, &QListWidget::itemActivated, this, &Frm_estimationdialog::ok);

    connection_.openIfClosed();
    flatten_buttons(this);
    ListWidgetTarget target(List1);
    // The list is filled once, here, so a project removed while the dialog is open still appears;
    // ok() handles that case.
    connection_.projectnames_list(target, QStringLiteral("N"));
    relabel_form(ctx_, this, QStringLiteral("est dialog"));
}

void Frm_estimationdialog::ok() {
    if (newopt->isChecked()) {
        // The window closes before the signal is emitted, so whatever the receiver opens appears
        // after the chooser is gone.
        closeWindow(this);
        emit openCopyEstimate();
        return;
    }
    const QListWidgetItem* selected = List1->currentItem();
    // A current item can exist without being selected, and it then counts as no choice; the empty
    // name leads to the prompt below.
    const QString name = selected && selected->isSelected() ? selected->text() : QString();
    if (name.isEmpty()) {
        ctx_.prompter->inform(QStringLiteral("Please Select/Create a Project"), QStringLiteral("Project"),
                              Prompter::Icon::Information);
        List1->setFocus(Qt::OtherFocusReason);
        return;
    }
    std::optional<ProjectHeader> project;
    try {
        // On a database error the message is shown and the dialog stays open with the choice
        // unchanged.
        project = ProjectStore::findByName(connection_.cn(), name);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    if (!project) {
        // Removed since the list was filled: say so and let the user choose again.
        ctx_.prompter->inform(QStringLiteral("The project \"%1\" no longer exists.").arg(name),
                              QStringLiteral("Project"), Prompter::Icon::Information);
        List1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // choice_ belongs to the caller and is filled before closing, so it is complete by the time a
    // receiver of the signal reads it.
    choice_.Project_Id = project->id;
    choice_.tech = project->technique;
    choice_.nameproject = name;
    closeWindow(this);
    // For any other technique the choice is filled and the window closes, but no signal is
    // emitted.
    if (choice_.tech == QLatin1String("SSU"))
        emit openSsuEstimate();
}

void Frm_estimationdialog::closeEvent(QCloseEvent* event) {
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
