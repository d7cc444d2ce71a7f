/*
 * Collects small widget helpers shared by the windows: fill adapters for combo boxes and list
 * widgets, key and focus filters, Enter handling, a busy cursor, sortable tree-widget rows that
 * compare by column kind, locked save buttons, status announcements, folder memory for file
 * dialogs and column fitting. Much of the state lives as dynamic properties on the widgets
 * themselves, so helpers called at different times find each other's settings. declareColumnKinds
 * feeds row comparison, alignment and column fitting; setDefaultButton and enterMovesFocus share
 * one mark; sortListBy and resortList share the sort column and order. Focus handlers rely on the
 * application-wide filter from watchClosing, whose marks let isClosing skip them for windows that
 * are closing.
 */
#include "widgets.h"

#include "admin/usergroup.h"
#include "core/numbers.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace quorva {

// The two targets pass clear and addItem straight through to the wrapped combo box or list widget.
void ComboTarget::clear() {
    combo_->clear();
}
void ComboTarget::addItem(const QString& text) {
    combo_->addItem(text);
}
void ListWidgetTarget::clear() {
    list_->clear();
}
void ListWidgetTarget::addItem(const QString& text) {
    list_->addItem(text);
}

namespace {

// Parented to its edit, so it is deleted with it. Returning true from the filter swallows the key
// press; false lets the edit handle it.
class KeyFilter : public QObject {
public:
    KeyFilter(QLineEdit* edit, KeyRule rule, int maxTyped)
        : QObject(edit), edit_(edit), rule_(rule), maxTyped_(maxTyped) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty())
            return false; // navigation and editing keys
        // Only the first character of the key's text is judged.
        const QChar c = text.at(0);
        if (c.unicode() < 32 || c.unicode() == 127)
            return false; // Backspace, Tab, Enter, Ctrl+C and other control characters
        // A shortcut that matched never gets here; a letter with Alt or Ctrl held that matched none
        // is no typing.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return true;
        // Counts what would remain once the typed character replaces the selection. With maxTyped_
        // 5, text "12345" and "34" selected, 5 - 2 = 3 < 5, so the key is allowed; with nothing
        // selected 5 >= 5 and it is swallowed. A maxTyped_ of 0 or less sets no limit.
        const bool full = maxTyped_ > 0 && edit_->text().size() - edit_->selectedText().size() >= maxTyped_;
        if (full)
            return true;
        // Any applies only the length limit; both other rules accept digits and, under
        // DigitsAndOnePoint, a point.
        if (rule_ == KeyRule::Any)
            return false;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return false;
        // A point is accepted only while the whole text has none, selected or not; signs, commas
        // and letters are swallowed.
        if (rule_ == KeyRule::DigitsAndOnePoint && c == QLatin1Char('.') && !edit_->text().contains(c))
            return false;
        return true;
    }

private:
    QLineEdit* edit_;
    KeyRule rule_;
    int maxTyped_;
};

// Name of the dynamic property that marks a closing widget.
const char* const kClosing = "quorvaClosing";

// Marks a widget that has been asked to close until the close has run its course: focus handlers of its
// boxes must not start database work while the window's connection is being released. A close that is
// refused (a question answered Cancel) clears the mark again.
class ClosingMarker : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees every widget's Close event before the widget does.
    // One event loop turn later the mark is removed only if the widget still exists and is
    // visible, meaning the close was refused. It never consumes the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            widget->setProperty(kClosing, true);
            QPointer<QWidget> guard(widget);
            QTimer::singleShot(0, widget, [guard] {
                if (guard && guard->isVisible())
                    guard->setProperty(kClosing, QVariant());
            });
        }
        return false;
    }
};

} // namespace

// Example: a hidden box inside a visible window gives false, since the box itself only counts when
// it is a window; any box inside a hidden dialog gives true.
bool isClosing(const QWidget* widget) {
    // Any window between the box and the top counts, whether it is hidden already or has only begun
    // to close.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kClosing).toBool() || (w->isHidden() && (w->isWindow() || w != widget)))
            return true;
    return false;
}

// At most one marker exists at a time, parented to the application. The QPointer clears if it is
// deleted, so a later call installs a new one. Before an application exists nothing is installed.
void watchClosing() {
    static QPointer<ClosingMarker> marker;
    if (!marker && QCoreApplication::instance()) {
        marker = new ClosingMarker(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(marker);
    }
}

namespace {

// Parented to context, so the handler lives as long as the context, not the widget; the QPointer
// copes with the widget going first. It never consumes the event.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget* widget, QObject* context, QEvent::Type type, std::function<void()> handler)
        : QObject(context), widget_(widget), type_(type), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == type_ && !windowClosing())
            handler_();
        return false;
    }

    bool windowClosing() const { return widget_ && isClosing(widget_); }

private:
    QPointer<QWidget> widget_;
    QEvent::Type type_;
    std::function<void()> handler_;
};

// With trimmed set, the selection runs from position 0 for the length of the trimmed text, so "ab
// " gets "ab" selected and the trailing spaces left out.
void selectOnFocus(QLineEdit* edit, bool trimmed) {
    onFocusIn(edit, edit, [edit, trimmed] {
        // Deferred: a mouse click that brought the focus would otherwise place the caret over the selection.
        QPointer<QLineEdit> guard(edit);
        QTimer::singleShot(0, edit, [guard, trimmed] {
            // Nothing is selected if the edit was deleted or lost focus before the deferred call
            // ran.
            if (guard && guard->hasFocus())
                guard->setSelection(0, int(trimmed ? guard->text().trimmed().size() : guard->text().size()));
        });
    });
}

} // namespace

void installKeyFilter(QLineEdit* edit, KeyRule rule, int maxTyped) {
    edit->installEventFilter(new KeyFilter(edit, rule, maxTyped));
}

void selectTrimmedOnFocus(QLineEdit* edit) {
    selectOnFocus(edit, true);
}
void selectAllOnFocus(QLineEdit* edit) {
    selectOnFocus(edit, false);
}

// Both focus helpers install the closing watcher first, so their handlers are skipped for windows
// being closed.
void onFocusOut(QWidget* widget, QObject* context, std::function<void()> handler) {
    watchClosing();
    widget->installEventFilter(new FocusWatcher(widget, context, QEvent::FocusOut, std::move(handler)));
}

void onFocusIn(QWidget* widget, QObject* context, std::function<void()> handler) {
    watchClosing();
    widget->installEventFilter(new FocusWatcher(widget, context, QEvent::FocusIn, std::move(handler)));
}

// Override cursors stack in Qt, so nested BusyCursor objects restore correctly as each one is
// destroyed.
BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

namespace {

// Sees Enter after the focused control has had it: a control that uses Enter itself (a drop-down,
// a list, a multi-line box) keeps it; what reaches the window is decided here.
class DefaultButtonFilter : public QObject {
public:
    // A null button selects the mode where Enter moves on to the next field instead of clicking.
    DefaultButtonFilter(QWidget* window, QPushButton* button)
        : QObject(window), button_(button), moveOn_(button == nullptr) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Any modifier other than the keypad one lets the key through, so Shift+Enter and
        // Ctrl+Enter are not handled here.
        if (key->modifiers() & ~(Qt::KeypadModifier))
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return false;
        // A focused push or tool button is clicked when enabled, and Enter is swallowed even when
        // it is disabled. Other buttons, such as check boxes, are left alone.
        if (auto* pressed = qobject_cast<QAbstractButton*>(focus)) {
            if (qobject_cast<QPushButton*>(focus) || qobject_cast<QToolButton*>(focus)) {
                if (pressed->isEnabled())
                    pressed->click();
                return true;
            }
            return false;
        }
        if (!isOneLineEntry(focus))
            return false;
        // Enter is swallowed here even when the default button is disabled or hidden and so not
        // clicked.
        if (!moveOn_) {
            if (button_ && button_->isEnabled() && button_->isVisible())
                button_->click();
            return true;
        }
        // Like Tab: on to the next field.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The Tab press is sent to the focused control, so Qt's own Tab handling moves focus on
        // from there.
        QCoreApplication::sendEvent(focus, &tab);
        return true;
    }

private:
    // A line edit inside a combo box or spin box is judged by that owner. Combo boxes and
    // date/time edits are not treated as one-line entries, so Enter is not handled for them; plain
    // line edits and other spin boxes are.
    static bool isOneLineEntry(QWidget* focus) {
        QWidget* owner = focus;
        if (qobject_cast<QLineEdit*>(focus) && focus->parentWidget() &&
            (qobject_cast<QComboBox*>(focus->parentWidget()) ||
             qobject_cast<QAbstractSpinBox*>(focus->parentWidget())))
            owner = focus->parentWidget();
        if (qobject_cast<QComboBox*>(owner) || qobject_cast<QDateTimeEdit*>(owner))
            return false;
        return qobject_cast<QLineEdit*>(owner) || qobject_cast<QAbstractSpinBox*>(owner);
    }

    QPointer<QPushButton> button_;
    bool moveOn_;
};

// Marks a window whose Enter filter is installed, so enterMovesFocus adds no second one after
// setDefaultButton.
const char* const kEnterHandled = "quorvaEnterHandled";

// Built once. With numeric mode off, "10" sorts before "9".
QCollator& nameCollator() {
    static QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

const char* const kColumnKinds = "quorvaColumnKinds";

ColumnKind columnKind(const QTreeView* list, int column) {
    const QVariantList kinds = list->property(kColumnKinds).toList();
    // Columns outside the declared list, and every column of a list with no declaration, count as
    // Text.
    if (column < 0 || column >= kinds.size())
        return ColumnKind::Text;
    return ColumnKind(kinds.at(column).toInt());
}

} // namespace

bool listTextLess(const QString& a, const QString& b, ColumnKind kind) {
    if (kind == ColumnKind::Number) {
        // Blank cells sort before every number.
        const bool blankA = a.trimmed().isEmpty(), blankB = b.trimmed().isEmpty();
        // Blank means empty after trimming; two blanks compare equal (false both ways).
        if (blankA || blankB)
            return blankA && !blankB;
        return leadingNumber(a) < leadingNumber(b);
    }
    const int byName = nameCollator().compare(a, b);
    // Texts the collator finds equal, such as "abc" and "ABC", fall back to plain code-unit order,
    // so "ABC" comes first and the order is fixed.
    return byName != 0 ? byName < 0 : a < b;
}

// Kinds are stored as ints in a list property, read back by columnKind.
void declareColumnKinds(QTreeView* list, const QList<ColumnKind>& kinds) {
    QVariantList stored;
    for (ColumnKind k : kinds)
        stored << int(k);
    list->setProperty(kColumnKinds, stored);
}

namespace {

class ListRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Compares by the list's current sort column; a row outside any tree widget compares column 0
    // as text.
    bool operator<(const QTreeWidgetItem& other) const override {
        const QTreeWidget* list = treeWidget();
        const int column = list ? list->sortColumn() : 0;
        const QString a = text(column);
        const QString b = other.text(column);
        const ColumnKind kind = list ? columnKind(list, column) : ColumnKind::Text;
        // Date columns compare the values under Qt::UserRole: as date-times when both rows hold
        // QDateTime, otherwise as dates when either holds a valid date. When neither does, the
        // displayed text is compared.
        if (kind == ColumnKind::Date) {
            const QVariant va = data(column, Qt::UserRole);
            const QVariant vb = other.data(column, Qt::UserRole);
            if (va.typeId() == QMetaType::QDateTime && vb.typeId() == QMetaType::QDateTime)
                return va.toDateTime() < vb.toDateTime();
            const QDate da = data(column, Qt::UserRole).toDate();
            const QDate db = other.data(column, Qt::UserRole).toDate();
            if (da.isValid() || db.isValid())
                return da < db;
        }
        return listTextLess(a, b, kind);
    }
};

} // namespace

// The mark set here makes a later enterMovesFocus on the same window do nothing.
void setDefaultButton(QWidget* window, QPushButton* button) {
    button->setDefault(true);
    window->setProperty(kEnterHandled, true);
    window->installEventFilter(new DefaultButtonFilter(window, button));
}

void enterMovesFocus(QWidget* window) {
    if (window->property(kEnterHandled).toBool())
        return;
    window->setProperty(kEnterHandled, true);
    window->installEventFilter(new DefaultButtonFilter(window, nullptr));
}

void makeTypedCombo(QComboBox* combo) {
    combo->setEditable(true);
    // Removing the completer stops typed text from being completed from the list.
    combo->setCompleter(nullptr);
    // Enter in the box must not add the typed text to the list either.
    combo->setInsertPolicy(QComboBox::NoInsert);
}

// Sorting stays under the list's own control through sortListBy on a header click; the indicator
// stays hidden until the first sort.
void setupList(QTreeWidget* list, const QList<ColumnKind>& kinds) {
    declareColumnKinds(list, kinds);
    // The column count only grows to fit the kinds, never shrinks.
    if (list->columnCount() < kinds.size())
        list->setColumnCount(int(kinds.size()));
    list->setSortingEnabled(false); // rows keep the order they are filled in until a header is clicked
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false); // the column fitting gives the last column the rest
    QTreeWidgetItem* headerItem = list->headerItem();
    for (int c = 0; c < kinds.size() && c < list->columnCount(); ++c)
        if (kinds.at(c) == ColumnKind::Number)
            headerItem->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(header, &QHeaderView::sectionClicked, list,
                     [list](int column) { sortListBy(list, column); });
}

// The header flips its own indicator on a click before it reports the click, so the list keeps
// its sort state itself.
const char* const kSortColumn = "quorvaSortColumn";
const char* const kSortOrder = "quorvaSortOrder";

// Example: a first click on column 2 sorts ascending, a second click on column 2 descending, then
// a click on column 0 ascending again.
void sortListBy(QTreeWidget* list, int column) {
    Qt::SortOrder order = Qt::AscendingOrder;
    const QVariant current = list->property(kSortColumn);
    if (current.isValid() && current.toInt() == column)
        order = Qt::SortOrder(list->property(kSortOrder).toInt()) == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder;
    list->setProperty(kSortColumn, column);
    list->setProperty(kSortOrder, int(order));
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(column, order);
    list->sortItems(column, order);
}

// Reapplies the stored column and order, e.g. after rows are refilled; a list never sorted is left
// as it is.
void resortList(QTreeWidget* list) {
    const QVariant column = list->property(kSortColumn);
    if (!column.isValid())
        return;
    const auto order = Qt::SortOrder(list->property(kSortOrder).toInt());
    list->header()->setSortIndicator(column.toInt(), order);
    list->sortItems(column.toInt(), order);
}

QTreeWidgetItem* addListRow(QTreeWidget* list, const QStringList& texts) {
    // ListRow gives the row the kind-aware comparison. With sorting disabled the row stays at the
    // end until the list is sorted.
    auto* item = new ListRow(list, texts);
    for (int c = 0; c < texts.size(); ++c)
        if (columnKind(list, c) == ColumnKind::Number)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A buddy gives the label's access key a control to move focus to.
QLabel* makeLabel(const QString& text, const char* objectName, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLineEdit* makeTextBox(const char* objectName, const QString& tip, bool readOnly, bool alignRight) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(objectName));
    box->setToolTip(tip);
    // Read-only boxes take focus only by mouse, so Tab skips them, and show the window background.
    if (readOnly) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    }
    if (alignRight)
        box->setAlignment(Qt::AlignRight);
    return box;
}

namespace {

// Turns an enabling of the button it watches straight back, so no later state change of the window
// can hand a viewer a working Save.
class StayDisabled : public QObject {
public:
    using QObject::QObject;

protected:
    // Each enabling is undone at once; the disabling raises another EnabledChange, which finds the
    // button disabled and does nothing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            auto* button = static_cast<QWidget*>(watched);
            if (button->isEnabled())
                button->setEnabled(false);
        }
        return false;
    }
};

} // namespace

void keepSavesFromViewer(const AppContext& ctx, const QList<QAbstractButton*>& saves) {
    // Users allowed to save keep their buttons untouched.
    if (userMaySave(ctx))
        return;
    for (QAbstractButton* button : saves) {
        button->setEnabled(false);
        button->setToolTip(QStringLiteral("Viewers cannot save; ask an administrator"));
        button->installEventFilter(new StayDisabled(button));
    }
}

// A null widget does nothing. Otherwise the text is always stored as a property of the top-level
// window, and shown for 4 seconds in the status bar of the first main window found from the widget
// upwards; without one, only the property is set.
void announce(QWidget* from, const QString& text) {
    if (!from)
        return;
    QWidget* top = from->window();
    top->setProperty("quorvaAnnouncement", text);
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            main->statusBar()->showMessage(text, 4000);
            return;
        }
    }
}

namespace {
// Process-wide and empty until rememberFolder is first called.
QString& lastFolder() {
    static QString folder;
    return folder;
}
} // namespace

// The remembered folder is used only while it still is a directory; otherwise Documents, then the
// home folder.
QString startFolder() {
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void rememberFolder(const QString& fileOrFolder) {
    if (fileOrFolder.isEmpty())
        return;
    const QFileInfo info(fileOrFolder);
    // A directory is kept as it is; anything else keeps its folder, so "/x/out.pdf" keeps "/x"
    // even before the file exists.
    lastFolder() = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

// A window shown inside an MDI area is closed through its frame, so the frame goes too.
void closeWindow(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

int twipsToPixels(int twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // 1440 twips make an inch, rounded to the nearest pixel: 2000 twips at 96 dpi give 2000 * 96 /
    // 1440 = 133.3, so 133. Without a screen 96 dpi is assumed.
    return int(twips * dpi / 1440.0 + 0.5);
}

namespace {

// Name of the property holding the designed widths in twips.
const char* const kDesignedWidths = "quorvaDesignedWidths";

// Columns get their designed widths where the list has room; where it has not, the designed extra
// gives way first, so a horizontal bar shows only when the texts themselves do not fit.
void layOutColumns(QTreeView* list) {
    const QVariantList twips = list->property(kDesignedWidths).toList();
    const int columns = list->header()->count();
    const int n = std::min(int(twips.size()), columns);
    QList<int> needed, designed;
    int neededSum = 0, designedSum = 0;
    for (int c = 0; c < n; ++c) {
        // Content width is measured by resizing each column to its contents, plus 8 pixels.
        list->resizeColumnToContents(c);
        const int content = list->columnWidth(c) + 8;
        needed << content;
        designed << std::max(content, twipsToPixels(twips.at(c).toInt()));
        neededSum += content;
        designedSum += designed.last();
    }
    const int room = list->viewport()->width();
    // Example: needed 50 and 60 (sum 110), designed 100 and 60 (sum 160), room 135: share = (135 -
    // 110) / (160 - 110) = 0.5, giving widths 75 and 60. Room under 110 gives share 0, the bare
    // content widths, and a scroll bar.
    const double share = designedSum <= room || designedSum == neededSum
                             ? 1.0
                             : std::max(0.0, double(room - neededSum) / double(designedSum - neededSum));
    QList<int> widths;
    int used = 0;
    for (int c = 0; c < n; ++c) {
        widths << needed[c] + int((designed[c] - needed[c]) * share);
        used += widths.last();
    }
    // Room left over goes to the text columns (names read better wider; numbers stay by their
    // headings), so the header ends at the list's edge.
    if (n > 0 && n == columns && used < room) {
        QList<int> textColumns;
        for (int c = 0; c < n; ++c)
            if (columnKind(list, c) == ColumnKind::Text)
                textColumns << c;
        if (textColumns.isEmpty())
            textColumns << n - 1;
        const int extra = room - used;
        for (int i = 0; i < textColumns.size(); ++i)
            widths[textColumns[i]] +=
                extra / int(textColumns.size()) + (i < extra % textColumns.size() ? 1 : 0);
    }
    for (int c = 0; c < n; ++c)
        list->setColumnWidth(c, widths[c]);
}

// Lays the columns out again on every resize of the viewport it watches.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTreeView* list) : QObject(list), list_(list) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            layOutColumns(list_);
        return false;
    }

private:
    QTreeView* list_;
};

} // namespace

void fitColumns(QTreeView* list, const QList<int>& twips) {
    QVariantList stored;
    for (int t : twips)
        stored << t;
    // The fitter is installed only on the first call; later calls replace the widths and lay out
    // again.
    const bool first = !list->property(kDesignedWidths).isValid();
    list->setProperty(kDesignedWidths, stored);
    if (first)
        list->viewport()->installEventFilter(new ColumnFitter(list));
    layOutColumns(list);
}

} // namespace quorva
