/*
 * Maintains the catalogue of cost items: a description and unit-cost entry sits above a numbered
 * list of the items stored through CostItemStore. The constructor builds the widgets, opens the
 * main-database connection and fills the list. Saving checks the two fields with checkCostItem,
 * stores them, refills the list and clears the entry. Double-clicking a row copies it into the
 * entry and enables Delete only for the administrator group; deleting asks for confirmation and
 * removes the item by its description. Closing the window releases the connection.
 */
#include "matls.h"

#include "admin/usergroup.h"
#include "core/numbers.h"
#include "cost/costcalc.h"
#include "cost/coststore.h"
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
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorva {

namespace {

// Widths for the number, description and unit-cost columns, in that order; each refill applies
// them again, so the columns fit the new rows.
const QList<int> kListWidths{900, 4200, 1600};

} // namespace

matls::matls(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("matls"));
    setWindowTitle(QStringLiteral("Maintain Cost Items"));
    buildUi();
    // Opened before the first fill, which reads through connection_.cn(). When the connection is
    // already open, openIfClosed leaves it as it is.
    connection_.openIfClosed();
    fill_cost_item_list();
    flatten_buttons(this);
    relabel_form(ctx_, this, QStringLiteral("cost items"));
    keepSavesFromViewer(ctx_, {savematl, matlcancel});
}

void matls::buildUi() {
    Frame1 = new QGroupBox(QStringLiteral("Maintain Cost Items"));
    Frame1->setObjectName(QStringLiteral("Frame1"));

    cmb_matdesc = new QLineEdit;
    cmb_matdesc->setObjectName(QStringLiteral("cmb_matdesc"));
    // The limit of 50 matches the one named in the description label.
    installKeyFilter(cmb_matdesc, KeyRule::Any, 50);
    cmb_matdesc->setToolTip(
        QStringLiteral("Description of the cost item; saving an existing one changes it"));
    selectAllOnFocus(cmb_matdesc);
    matrate = new QLineEdit;
    matrate->setObjectName(QStringLiteral("matrate"));
    matrate->setToolTip(QStringLiteral("Cost of one unit of the item (at most 99999)"));
    matrate->setMaximumWidth(160);
    installKeyFilter(matrate, KeyRule::DigitsAndOnePoint);

    savematl = new QPushButton;
    savematl->setObjectName(QStringLiteral("savematl"));
    savematl->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Icon-only buttons: a shortcut each, named in the tooltip.
    savematl->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    savematl->setToolTip(QStringLiteral("Save Definition or Modifications (Alt+S)"));
    savematl->setAccessibleName(QStringLiteral("Save"));
    matlcancel = new QPushButton;
    matlcancel->setObjectName(QStringLiteral("matlcancel"));
    matlcancel->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    matlcancel->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
    matlcancel->setToolTip(QStringLiteral("Delete Item (Alt+E)"));
    matlcancel->setAccessibleName(QStringLiteral("Delete"));
    // Delete starts disabled. Only editSelectedItem enables it, and only for an administrator;
    // deleteItem disables it again whatever the answer.
    matlcancel->setEnabled(false);
    enterMovesFocus(this);
    connect(savematl, &QPushButton::clicked, this, &matls::saveItem);
    connect(matlcancel, &QPushButton::clicked, this, &matls::deleteItem);

    matlist1 = new QTreeWidget;
    matlist1->setObjectName(QStringLiteral("matlist1"));
    matlist1->setHeaderLabels(
        {QStringLiteral("Sl. NO"), QStringLiteral("Cost Item"), QStringLiteral("Unit Cost ")});
    matlist1->setToolTip(QStringLiteral("Double-click an item to change it"));
    matlist1->setAllColumnsShowFocus(true);
    matlist1->setAlternatingRowColors(true);
    setupList(matlist1, {ColumnKind::Number, ColumnKind::Text, ColumnKind::Number});
    fitColumns(matlist1, kListWidths);
    // The slot ignores the clicked item and column. editSelectedItem reads the list's current item
    // instead.
    connect(matlist1, &QTreeWidget::itemDoubleClicked, this, [this] { editSelectedItem(); });

    auto* descLabel = new QLabel(QStringLiteral("Cost Item &Description (50 characters)"));
    descLabel->setObjectName(QStringLiteral("Label1"));
    // With a buddy, the label's & mnemonic moves focus to the field: Alt+D goes to the
    // description, Alt+C to the rate and Alt+L to the list, alongside Alt+S and Alt+E on the
    // buttons.
    descLabel->setBuddy(cmb_matdesc);
    auto* rateLabel = new QLabel(QStringLiteral("Item &cost per unit"));
    rateLabel->setObjectName(QStringLiteral("Label2"));
    rateLabel->setBuddy(matrate);
    auto* listLabel = new QLabel(QStringLiteral("&List of Existing Cost Items"));
    listLabel->setObjectName(QStringLiteral("Label3"));
    listLabel->setBuddy(matlist1);

    auto* grid = new QGridLayout;
    grid->addWidget(descLabel, 0, 0);
    grid->addWidget(cmb_matdesc, 0, 1);
    grid->addWidget(rateLabel, 1, 0);
    grid->addWidget(matrate, 1, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(savematl);
    buttons->addWidget(matlcancel);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 1);
    grid->setColumnStretch(1, 1);

    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addLayout(grid);
    frameLayout->addSpacing(8);
    frameLayout->addWidget(listLabel);
    frameLayout->addWidget(matlist1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);

    // Tab follows the working order: description, rate, Save, Delete, then the list.
    setTabOrder(cmb_matdesc, matrate);
    setTabOrder(matrate, savematl);
    setTabOrder(savematl, matlcancel);
    setTabOrder(matlcancel, matlist1);
}

void matls::fill_cost_item_list() {
    // Cleared first, so a failed read leaves an empty list rather than stale rows.
    matlist1->clear();
    QList<CostItem> items;
    try {
        items = CostItemStore::list(connection_.cn());
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // Rows are numbered from 1 in the order the store returns them, before resortList reorders the
    // list.
    int sno = 1;
    for (const CostItem& item : items)
        addListRow(matlist1, {QString::number(sno++), item.description, generalText(item.unitCost)});
    resortList(matlist1);
    fitColumns(matlist1, kListWidths);
}

void matls::clearEntry() {
    cmb_matdesc->clear();
    matrate->clear();
    cmb_matdesc->setFocus(Qt::OtherFocusReason);
}

void matls::saveItem() {
    const QString description = cmb_matdesc->text();
    const QString rate = matrate->text();
    // A refusal carries the message and the field to focus, and nothing is stored. The rate goes
    // to the store as the text the user typed.
    if (const std::optional<Refusal> refusal = checkCostItem(description, rate)) {
        ctx_.prompter->inform(refusal->message, programTitle(), Prompter::Icon::Information);
        (refusal->focus == CostField::Description ? cmb_matdesc : matrate)->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        CostItemStore::save(connection_.cn(), description, rate);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // Reached only after a successful save. On a database error the entry is kept, so the user can
    // correct it and try again.
    fill_cost_item_list();
    clearEntry();
    announce(this, QStringLiteral("Cost item saved"));
}

void matls::editSelectedItem() {
    // Set before the null check, so a double-click without a current row still sets Delete by the
    // user's group.
    matlcancel->setEnabled(currentUserGroup(ctx_) == kGroupAdministrator);
    const QTreeWidgetItem* item = matlist1->currentItem();
    if (!item)
        return;
    cmb_matdesc->setText(item->text(1));
    // The list shows the cost as text. leadingNumber takes the number at its start and fixed2
    // formats it again for editing.
    matrate->setText(fixed2(leadingNumber(item->text(2))));
}

void matls::deleteItem() {
    matlcancel->setEnabled(false);
    const QTreeWidgetItem* item = matlist1->currentItem();
    if (!item)
        return;
    // Column 1 holds the description, which is also the key used for removal.
    const QString description = item->text(1);
    const auto answer =
        ctx_.prompter->ask(QStringLiteral("You are Deleting : ") + description, programTitle(),
                           Prompter::Buttons::DeleteOkCancel, Prompter::Icon::Question);
    if (answer == Prompter::Answer::Ok) {
        try {
            CostItemStore::remove(connection_.cn(), description);
        } catch (const DbError& e) {
            reportDatabaseError(ctx_.prompter, e.text());
        }
    }
    // Runs after Cancel and after a failed delete as well, so the list and entry are always reset.
    fill_cost_item_list();
    clearEntry();
}

void matls::closeEvent(QCloseEvent* event) {
    // Released before the base handler, so the named Qt connection is removed when the window
    // closes.
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
