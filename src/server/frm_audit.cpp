/*
 * Shows the merged audit trail of the main and reports databases, with combo boxes that narrow it
 * by login and by table. refresh opens both connections, refills the combo boxes from the values
 * the trails name, and then fills the list. Changing either combo box refills only the list.
 * Server errors are shown through the context's prompter and leave the window as far as it got,
 * and closing the window releases both connections.
 */
#include "frm_audit.h"

#include "data/sql.h"
#include "server/audit.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorva {

namespace {

// This is the first entry of each combo box; chosen() goes by its index, not by this text.
const QString kAll = QStringLiteral("(all)");
// Handed to fitColumns for the five list columns, in column order.
const QList<int> kListWidths{2600, 1800, 2600, 1000, 2600};

// The chosen filter value; the first entry means no filter.
QString chosen(const QComboBox* combo) {
    // Index 0 is the (all) entry and -1 means an empty box; both give an empty text, which the
    // query reads as no filter.
    return combo->currentIndex() <= 0 ? QString() : combo->currentText();
}

// Rebuilds a combo box from fresh values and keeps the user's choice when it is still there,
// falling back to (all) when it is not.
void refill(QComboBox* combo, const QStringList& values) {
    const QString keep = combo->currentText();
    // Signals stay blocked while the box is cleared and refilled, so the passing index changes do
    // not each refill the list; refresh fills it once afterwards.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(kAll);
    combo->addItems(values);
    // The lookup also finds (all) itself, so a box left on (all) stays there.
    const int at = combo->findText(keep);
    combo->setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace

// The window starts filled, because refresh runs from the constructor.
frm_audit::frm_audit(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), main_(ctx), reports_(ctx) {
    setObjectName(QStringLiteral("frm_audit"));
    setWindowTitle(QStringLiteral("Audit Trail"));
    buildUi();
    refresh();
}

void frm_audit::buildUi() {
    cmb_user = new QComboBox;
    cmb_user->setObjectName(QStringLiteral("cmb_user"));
    cmb_user->setToolTip(QStringLiteral("Show the changes of one login only"));
    cmb_user->setMinimumContentsLength(16);
    cmb_table = new QComboBox;
    cmb_table->setObjectName(QStringLiteral("cmb_table"));
    cmb_table->setToolTip(QStringLiteral("Show the changes of one table only"));
    cmb_table->setMinimumContentsLength(20);
    cmd_refresh = new QPushButton(QStringLiteral("Refre&sh"));
    cmd_refresh->setObjectName(QStringLiteral("cmd_refresh"));
    cmd_refresh->setToolTip(QStringLiteral("Read the audit trail again, with changes made since"));
    cmd_close = new QPushButton(QStringLiteral("&Close"));
    cmd_close->setObjectName(QStringLiteral("cmd_close"));
    // Changing a filter rereads the list with the filters as now chosen; the combo boxes
    // themselves are not refilled.
    connect(cmb_user, &QComboBox::currentIndexChanged, this, [this] { fillList(); });
    connect(cmb_table, &QComboBox::currentIndexChanged, this, [this] { fillList(); });
    connect(cmd_refresh, &QPushButton::clicked, this, &frm_audit::refresh);
    connect(cmd_close, &QPushButton::clicked, this, [this] { closeWindow(this); });

    lst_audit = new QTreeWidget;
    lst_audit->setObjectName(QStringLiteral("lst_audit"));
    lst_audit->setHeaderLabels({QStringLiteral("When"), QStringLiteral("User"), QStringLiteral("Table"),
                                QStringLiteral("Action"), QStringLiteral("Key")});
    lst_audit->setToolTip(QStringLiteral("Every change to the shared data, newest first"));
    lst_audit->setAllColumnsShowFocus(true);
    lst_audit->setAlternatingRowColors(true);
    lst_audit->setRootIsDecorated(false);
    setupList(lst_audit,
              {ColumnKind::Date, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text});

    auto* filters = new QHBoxLayout;
    filters->addWidget(makeLabel(QStringLiteral("&User"), "lbl_user", cmb_user));
    filters->addWidget(cmb_user);
    filters->addSpacing(12);
    filters->addWidget(makeLabel(QStringLiteral("Ta&ble"), "lbl_table", cmb_table));
    filters->addWidget(cmb_table);
    filters->addStretch();
    filters->addWidget(cmd_refresh);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(makeLabel(QStringLiteral("Chan&ges"), "lbl_changes", lst_audit));
    layout->addWidget(lst_audit, 1);
    layout->addLayout(buttons);

    // Tab moves from the two filters to Refresh, then to the list, then to Close.
    setTabOrder(cmb_user, cmb_table);
    setTabOrder(cmb_table, cmd_refresh);
    setTabOrder(cmd_refresh, lst_audit);
    setTabOrder(lst_audit, cmd_close);
}

void frm_audit::refresh() {
    // The local files keep no trail; the window stays empty there.
    if (!databaseSettings(ctx_).isPostgres())
        return;
    // If either connection fails to open, the window is left as it is.
    if (!main_.openIfClosed() || !reports_.openIfClosed())
        return;
    // The filters are filled first because fillList reads their current choices.
    fillFilters();
    fillList();
}

void frm_audit::fillFilters() {
    try {
        // The reports database takes part through its acn() connection, beside main_.cn().
        const QList<QSqlDatabase> dbs{main_.cn(), reports_.acn()};
        refill(cmb_user, server::auditUsers(dbs));
        refill(cmb_table, server::auditTables(dbs));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

void frm_audit::fillList() {
    // The list is cleared before the open check, so a closed connection leaves it empty rather
    // than showing stale rows.
    lst_audit->clear();
    if (!main_.isOpen() || !reports_.isOpen())
        return;
    // since stays an invalid date, so rows of every day are listed.
    server::AuditFilter filter;
    filter.user = chosen(cmb_user);
    filter.table = chosen(cmb_table);
    const QLocale locale = QLocale::system();
    try {
        BusyCursor busy;
        server::readAudit({main_.cn(), reports_.acn()}, filter, [&](const server::AuditEntry& e) {
            // Parses the UTC text the query built and shows it as local time in the system
            // locale's short format; the QDateTime value itself is kept as data in the first
            // column.
            const QDateTime at = QDateTime::fromString(e.at, Qt::ISODateWithMs).toLocalTime();
            QTreeWidgetItem* row = addListRow(
                lst_audit, {locale.toString(at, QLocale::ShortFormat), e.user, e.table, e.action, e.key});
            row->setData(0, Qt::UserRole, at);
        });
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    // This also runs after an error, over whatever rows were added before it.
    resortList(lst_audit);
    fitColumns(lst_audit, kListWidths);
}

// Releases both connections the window opened.
void frm_audit::closeEvent(QCloseEvent* event) {
    main_.release();
    reports_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
