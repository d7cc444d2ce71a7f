/*
 * Lets the user keep the table of holidays: pick a date and add it, choose a listed day and delete
 * it, or bring days in from an .ics file and write them out to one. Every read and write goes
 * through HolidayStore over connection_, which the constructor opens and closeEvent releases. Each
 * step that reaches the database ends with fillList, which rebuilds the numbered list from the
 * store, so the list shows what is stored rather than what was typed. A DbError in any step is
 * handed to reportDatabaseError and ends that step.
 */
#include "holidays.h"

#include "admin/usergroup.h"
#include "data/sql.h"
#include "schedule/icalendar.h"
#include "schedule/schedulestore.h"
#include "ui_common/relabel.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorva {

namespace {

// Formats a date in the system locale's short format, and gives an empty string for an invalid
// date. The same function is passed to removeByText, so a row's text and the text the store
// matches when deleting come from one formatter.
QString shortDate(const QDate& d) {
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

void inform(AppContext& ctx, const QString& text) {
    ctx.prompter->inform(text, programTitle(), Prompter::Icon::Information);
}

} // namespace

// buildUi must run before fillList, which fills matlist1, and the connection must be open before
// fillList reads from it. flatten_buttons and relabel_form come last so they act on the finished
// widgets.
holidays::holidays(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("holidays"));
    setWindowTitle(QStringLiteral("Maintain Holidays"));
    buildUi();
    connection_.openIfClosed();
    fillList();
    flatten_buttons(this);
    relabel_form(ctx_, this, QStringLiteral("holidays"));
    // cmd_export is not passed here, as exporting only reads the holidays.
    keepSavesFromViewer(ctx_, {savematl, matlcancel, cmd_import});
}

void holidays::buildUi() {
    auto* frame = new QGroupBox(QStringLiteral("Maintain Holidays"));
    frame->setObjectName(QStringLiteral("Frame1"));

    dt_hols = new QDateEdit;
    dt_hols->setObjectName(QStringLiteral("dt_hols"));
    dt_hols->setCalendarPopup(true);
    dt_hols->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    dt_hols->setDate(ctx_.today());
    dt_hols->setToolTip(QStringLiteral("The day to add as a holiday"));
    auto* dateLabel = new QLabel(QStringLiteral("Holi&day"));
    dateLabel->setObjectName(QStringLiteral("lblHoliday"));
    dateLabel->setBuddy(dt_hols);

    savematl = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("&Add"));
    savematl->setObjectName(QStringLiteral("savematl"));
    savematl->setToolTip(QStringLiteral("Add a Holiday"));
    matlcancel = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("De&lete"));
    matlcancel->setObjectName(QStringLiteral("matlcancel"));
    matlcancel->setToolTip(QStringLiteral("Delete a Holiday"));
    // Stays off until selectRow finds an administrator, and deleteHoliday turns it off again at
    // once.
    matlcancel->setEnabled(false);
    cmd_import = new QPushButton(QStringLiteral("&Import Calendar..."));
    cmd_import->setObjectName(QStringLiteral("cmd_import"));
    cmd_import->setToolTip(QStringLiteral("Add the holidays of an iCalendar (.ics) file"));
    cmd_export = new QPushButton(QStringLiteral("E&xport Calendar..."));
    cmd_export->setObjectName(QStringLiteral("cmd_export"));
    cmd_export->setToolTip(QStringLiteral("Write the holidays to an iCalendar (.ics) file"));
    connect(savematl, &QPushButton::clicked, this, &holidays::addHoliday);
    connect(matlcancel, &QPushButton::clicked, this, &holidays::deleteHoliday);
    connect(cmd_import, &QPushButton::clicked, this, &holidays::importCalendar);
    connect(cmd_export, &QPushButton::clicked, this, &holidays::exportCalendar);

    matlist1 = new QTreeWidget;
    matlist1->setObjectName(QStringLiteral("matlist1"));
    matlist1->setHeaderLabels({QStringLiteral("Sl. NO"), QStringLiteral("Holiday")});
    setupList(matlist1, {ColumnKind::Number, ColumnKind::Date});
    matlist1->setToolTip(QStringLiteral("Click a holiday to choose it for deleting"));
    fitColumns(matlist1, {900, 2000});
    // A click on any row goes to selectRow, which does not use the clicked item.
    connect(matlist1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { selectRow(item); });
    auto* listLabel = new QLabel(QStringLiteral("List of &Existing Holidays"));
    listLabel->setObjectName(QStringLiteral("lblExisting"));
    listLabel->setBuddy(matlist1);

    auto* entry = new QHBoxLayout;
    entry->addWidget(dateLabel);
    entry->addWidget(dt_hols);
    entry->addWidget(savematl);
    entry->addWidget(matlcancel);
    entry->addStretch();
    auto* files = new QHBoxLayout;
    files->addWidget(cmd_import);
    files->addWidget(cmd_export);
    files->addStretch();

    auto* inner = new QVBoxLayout(frame);
    inner->addLayout(entry);
    inner->addWidget(listLabel);
    inner->addWidget(matlist1, 1);
    inner->addLayout(files);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    enterMovesFocus(this);

    setTabOrder(dt_hols, savematl);
    setTabOrder(savematl, matlcancel);
    setTabOrder(matlcancel, matlist1);
    setTabOrder(matlist1, cmd_import);
    setTabOrder(cmd_import, cmd_export);
}

// Rebuilds the list from the store, numbering rows from 1 in the order HolidayStore::list returns
// them, with column 1 showing the short date.
void holidays::fillList() {
    // Cleared first, so when the read fails the list is left empty instead of showing days that
    // may no longer be stored.
    matlist1->clear();
    QList<QDate> days;
    try {
        days = HolidayStore::list(connection_.cn());
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    int sno = 1;
    for (const QDate& d : days) {
        QTreeWidgetItem* item = addListRow(matlist1, {QString::number(sno++), shortDate(d)});
        // The QDate itself is kept beside its locale text on column 1.
        item->setData(1, Qt::UserRole, d);
    }
}

// HolidayStore::add returns false for a date already stored, and the user is then told and the
// list is left as it is. Only a real addition reloads the list and announces the save.
void holidays::addHoliday() {
    try {
        if (!HolidayStore::add(connection_.cn(), dt_hols->date())) {
            inform(ctx_, QStringLiteral("Already a holiday"));
            return;
        }
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    fillList();
    announce(this, QStringLiteral("Holiday saved"));
}

// Enables deletion only for users of the administrator group. Other users can still click rows,
// but the button stays off.
void holidays::selectRow(QTreeWidgetItem*) {
    matlcancel->setEnabled(currentUserGroup(ctx_) == kGroupAdministrator);
}

void holidays::deleteHoliday() {
    // Turned off before anything else, so each delete needs a fresh click on a row, whatever the
    // outcome.
    matlcancel->setEnabled(false);
    const QTreeWidgetItem* item = matlist1->currentItem();
    // No current item, or a row with no date text, gives an empty string and stops here before any
    // question is asked.
    const QString text = item ? item->text(1) : QString();
    if (text.isEmpty()) {
        inform(ctx_, QStringLiteral("Not a valid selection !!"));
        return;
    }
    if (ctx_.prompter->ask(QStringLiteral("You are Deleting : ") + text, programTitle(),
                           Prompter::Buttons::DeleteOkCancel,
                           Prompter::Icon::Question) != Prompter::Answer::Ok)
        return;
    try {
        // The row's text is matched through shortDate. A count of zero means that no stored
        // holiday formats to that text, for instance one removed since the list was filled.
        if (HolidayStore::removeByText(connection_.cn(), text, shortDate) == 0)
            inform(ctx_, QStringLiteral("Non-existent Holiday!!"));
    } catch (const DbError& e) {
        // Reported rather than swallowed: a delete that did not happen must not look like one that did.
        reportDatabaseError(ctx_.prompter, e.text());
    }
    // Reached after a removal, a zero count or a reported error, so in each case the list shows
    // the store's state.
    fillList();
}

// Asks for the file first and the years second, and cancelling either dialog leaves the store
// untouched.
void holidays::importCalendar() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import Holidays"), startFolder(),
                                     QStringLiteral("iCalendar files (*.ics);;All files (*)"));
    if (path.isEmpty())
        return;
    // Kept as soon as a file is picked, even if the year dialog is then cancelled.
    rememberFolder(path);
    // Recurring events are expanded over the years the user picks.
    QDialog ask(this);
    ask.setWindowTitle(QStringLiteral("Years of Recurring Holidays"));
    auto* from = new QSpinBox;
    auto* to = new QSpinBox;
    // The boxes only bound what can be typed. calendarDays checks the years against its own limits
    // and reports when they are out of range.
    for (QSpinBox* box : {from, to})
        box->setRange(1900, 2200);
    from->setValue(ctx_.today().year());
    to->setValue(ctx_.today().year() + 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    auto* form = new QFormLayout(&ask);
    form->addRow(QStringLiteral("Fro&m year"), from);
    form->addRow(QStringLiteral("T&o year"), to);
    form->addRow(buttons);
    if (ask.exec() != QDialog::Accepted)
        return;
    // The two values are put in order here, so From 2026 and To 2024 import 2024 to 2026.
    importCalendarFile(path, std::min(from->value(), to->value()), std::max(from->value(), to->value()));
}

// On a failed import the message from importHolidayCalendar is shown as a warning and the list is
// not reloaded. On success the list is reloaded and the added and skipped counts are announced.
void holidays::importCalendarFile(const QString& path, int fromYear, int toYear) {
    CalendarImport result;
    try {
        result = importHolidayCalendar(connection_.cn(), path, fromYear, toYear);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    if (!result.ok) {
        ctx_.prompter->inform(result.message, programTitle(), Prompter::Icon::Warning);
        return;
    }
    fillList();
    announce(this, result.message);
}

// Suggests holidays.ics in the remembered folder. A cancelled dialog gives an empty path, and then
// nothing is written.
void holidays::exportCalendar() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Holidays"),
                                                      QDir(startFolder()).filePath("holidays.ics"),
                                                      QStringLiteral("iCalendar files (*.ics)"));
    if (!path.isEmpty())
        exportCalendarFile(path);
}

void holidays::exportCalendarFile(const QString& path) {
    QString error;
    try {
        error = exportHolidayCalendar(connection_.cn(), path);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    if (!error.isEmpty()) {
        ctx_.prompter->inform(error, programTitle(), Prompter::Icon::Critical);
        return;
    }
    // The folder is remembered only after the file has been written.
    rememberFolder(path);
    announce(this, QStringLiteral("Holidays exported to ") + QDir::toNativeSeparators(path));
}

// The connection is released before the base class handles the event.
void holidays::closeEvent(QCloseEvent* event) {
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
