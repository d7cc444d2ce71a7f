/*
 * A window for editing the company's name and address through CompanyStore. The constructor builds
 * the form, opens the context's connection if it is closed, and fills both fields from the first
 * stored row. Save refuses a blank name and otherwise writes both fields back. Closing the window
 * releases the connection. Database errors go to the context's prompter; the fields are then left
 * as they were.
 */
#include "frm_companydetails.h"

#include "admin/companystore.h"
#include "data/sql.h"
#include "ui_common/relabel.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quorva {

Frm_CompanyDetails::Frm_CompanyDetails(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("Frm_CompanyDetails"));
    setWindowTitle(QStringLiteral("Company Details"));

    auto* frame = new QGroupBox(QStringLiteral("Company Details"));
    frame->setObjectName(QStringLiteral("Frame1"));
    txt_companyname = new QLineEdit;
    txt_companyname->setObjectName(QStringLiteral("txt_companyname"));
    txt_companyname->setToolTip(QStringLiteral("The name printed on the reports"));
    RTB_Address = new QTextEdit;
    RTB_Address->setObjectName(QStringLiteral("RTB_Address"));
    // Plain text only, so toPlainText on save returns exactly what is shown, and pasted formatting
    // is dropped.
    RTB_Address->setAcceptRichText(false);
    // Tab moves on to the Save button, following the tab order below, instead of typing a tab into
    // the address.
    RTB_Address->setTabChangesFocus(true);
    RTB_Address->setToolTip(QStringLiteral("The company's address, on as many lines as needed"));
    auto* nameLabel = new QLabel(QStringLiteral("Company&Name"));
    nameLabel->setObjectName(QStringLiteral("lblCompanyName"));
    nameLabel->setBuddy(txt_companyname);
    auto* addressLabel = new QLabel(QStringLiteral("&Address"));
    addressLabel->setObjectName(QStringLiteral("lblAddress"));
    addressLabel->setBuddy(RTB_Address);
    // The designed captions are the shown ones without the access-key ampersand, e.g.
    // "Company&Name" against "CompanyName".
    setDesignedText(nameLabel, QStringLiteral("CompanyName"));
    setDesignedText(addressLabel, QStringLiteral("Address"));
    setDesignedToolTip(txt_companyname, QString());
    auto* grid = new QGridLayout(frame);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(txt_companyname, 0, 1);
    grid->addWidget(addressLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(RTB_Address, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* buttonFrame = new QGroupBox;
    buttonFrame->setObjectName(QStringLiteral("Frame2"));
    cmd_csave = new QPushButton(QStringLiteral("&Save"));
    cmd_csave->setObjectName(QStringLiteral("cmd_csave"));
    cmd_csave->setToolTip(QStringLiteral("Save the company details"));
    cmd_ccancel = new QPushButton(QStringLiteral("&Close"));
    cmd_ccancel->setObjectName(QStringLiteral("cmd_ccancel"));
    auto* buttons = new QHBoxLayout(buttonFrame);
    buttons->addStretch();
    buttons->addWidget(cmd_csave);
    buttons->addWidget(cmd_ccancel);
    connect(cmd_csave, &QPushButton::clicked, this, &Frm_CompanyDetails::save);
    connect(cmd_ccancel, &QPushButton::clicked, this, [this] { closeWindow(this); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(buttonFrame);
    setTabOrder(txt_companyname, RTB_Address);
    setTabOrder(RTB_Address, cmd_csave);
    setTabOrder(cmd_csave, cmd_ccancel);
    resize(520, 330);
    setMinimumSize(420, 280);

    // When the connection cannot be opened, loading is skipped and both fields start empty.
    if (connection_.openIfClosed()) {
        try {
            // Only the first row is shown. With an empty table the fields stay blank and the first
            // save adds the row.
            if (const std::optional<CompanyDetails> details = CompanyStore::load(connection_.cn())) {
                txt_companyname->setText(details->name);
                RTB_Address->setPlainText(details->address);
            }
        } catch (const DbError& e) {
            reportDatabaseError(ctx_.prompter, e.text());
        }
    }
    relabel_form(ctx_, this, QStringLiteral("setup"));
    keepSavesFromViewer(ctx_, {cmd_csave});
}

void Frm_CompanyDetails::save() {
    // Only an empty name is refused; a name of spaces passes, and the address may be empty. Focus
    // returns to the name so it can be typed at once.
    if (txt_companyname->text().isEmpty()) {
        ctx_.prompter->inform(QStringLiteral("Company Name Can not be blank"), QStringLiteral("Information"),
                              Prompter::Icon::Information);
        txt_companyname->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        // On a DbError the typed fields stay as they are and no announcement is made, so the user
        // can press Save again.
        CompanyStore::save(connection_.cn(), {txt_companyname->text(), RTB_Address->toPlainText()});
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    announce(this, QStringLiteral("Company details saved"));
}

// The connection opened in the constructor is released on every close, before the base class
// handles the event.
void Frm_CompanyDetails::closeEvent(QCloseEvent* event) {
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
