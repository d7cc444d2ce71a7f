#pragma once

#include "data/connection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace quorva {

// List fills into real controls.
class ComboTarget : public ListTarget {
public:
    explicit ComboTarget(QComboBox* combo) : combo_(combo) {}
    void clear() override;
    void addItem(const QString& text) override;

private:
    QComboBox* combo_;
};

class ListWidgetTarget : public ListTarget {
public:
    explicit ListWidgetTarget(QListWidget* list) : list_(list) {}
    void clear() override;
    void addItem(const QString& text) override;

private:
    QListWidget* list_;
};

// Typed-character filter of a text box: digits (and Backspace) only, optionally one ".", or any key.
// Editing keys and shortcuts pass; what a paste brings is checked where the value is used.
// `maxTyped` limits what typing can add without cutting a longer text the program puts there
// (a stored figure shown in a short box).
enum class KeyRule { Digits, DigitsAndOnePoint, Any };
void installKeyFilter(QLineEdit* edit, KeyRule rule, int maxTyped = 0);

// On getting the focus the box's text is selected from its start for the length of its trimmed text.
void selectTrimmedOnFocus(QLineEdit* edit);
// On getting the focus the whole text is selected.
void selectAllOnFocus(QLineEdit* edit);

// Shows the busy cursor for the life of the object.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Makes `button` the window's default. Enter presses it only from a one-line text box or a spin box
// of `window`; a focused button takes Enter itself, and in a drop-down, list or date picker Enter does
// what it does there and nothing more.
void setDefaultButton(QWidget* window, QPushButton* button);
// For a window without a default button: Enter in a one-line box moves to the next field, like Tab.
// Does nothing where setDefaultButton already decides what Enter does.
void enterMovesFocus(QWidget* window);

// An editable drop-down whose typed text stays as typed: no automatic completion, so only choosing
// from the list replaces the text.
void makeTypedCombo(QComboBox* combo);

// Report-style lists. Number columns sort by value and are right-aligned, text columns sort by
// text without regard to letter case (locale-aware), dates by date; a second click on a header
// reverses, and the header shows the sort indicator. The horizontal bar shows only when needed.
enum class ColumnKind { Text, Number, Date };
void setupList(QTreeWidget* list, const QList<ColumnKind>& kinds);
// The column kinds alone, for a list over a model of its own; `fitColumns` reads them.
void declareColumnKinds(QTreeView* list, const QList<ColumnKind>& kinds);
// The order `setupList` lists sort by: numbers as numbers (blanks first), texts by name.
bool listTextLess(const QString& a, const QString& b, ColumnKind kind);
// What a click on the header of `column` does: ascending, or reversed when it is already sorted by it.
void sortListBy(QTreeWidget* list, int column);
// After a refill: the order the user chose with the header, if any.
void resortList(QTreeWidget* list);
// Adds a row whose columns sort as `setupList` declared. Date columns sort by the QDate stored in
// Qt::UserRole when there is one, else by the text.
QTreeWidgetItem* addListRow(QTreeWidget* list, const QStringList& texts);

// A caption for `buddy`, so its access key moves to that control.
QLabel* makeLabel(const QString& text, const char* objectName, QWidget* buddy = nullptr);
// A one-line box; a read-only one is for figures the program fills in: reached by click only, on the
// window's background, numbers right-aligned where `alignRight`.
QLineEdit* makeTextBox(const char* objectName, const QString& tip, bool readOnly, bool alignRight = false);

// For a viewer (see currentUserGroup) the buttons that save stay disabled, however the window enables
// them later, with a tooltip saying why; for everyone else nothing changes.
void keepSavesFromViewer(const AppContext& ctx, const QList<QAbstractButton*>& saves);

// A short note in the main window's status bar ("Project saved"), for a few seconds.
void announce(QWidget* from, const QString& text);

// Where file and folder pickers start: the folder last used in one of them during this run, else the
// user's Documents folder. `rememberFolder` takes a file (its folder is kept) or a folder.
QString startFolder();
void rememberFolder(const QString& fileOrFolder);

// Closes a window, together with the frame that holds it inside the main window.
void closeWindow(QWidget* window);

// Twips, the unit the column widths are designed in, to pixels at the screen's resolution.
int twipsToPixels(int twips);

// Sets each column to its designed width in twips, widened where its longest text needs more.
void fitColumns(QTreeView* list, const QList<int>& twips);

// Whether the window holding `widget` has begun to close (or is hidden): a window that closes takes the
// focus from its boxes, which is no user leaving a box, and its connection may already be released.
// onFocusOut and onFocusIn handlers are not called then.
bool isClosing(const QWidget* widget);
void watchClosing();

// Calls `handler` when `edit` loses the focus (a slot-free signal for the few boxes that check on leave).
void onFocusOut(QWidget* widget, QObject* context, std::function<void()> handler);
void onFocusIn(QWidget* widget, QObject* context, std::function<void()> handler);

} // namespace quorva
