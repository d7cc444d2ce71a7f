#pragma once

#include "data/connection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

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

// Typed-character filter of a text box: digits (and Backspace) only, optionally one ".".
// Editing keys and shortcuts pass; what a paste brings is checked where the value is used.
// `maxTyped` limits what typing can add without cutting a longer text the program puts there
// (a stored figure shown in a short box).
enum class KeyRule { Digits, DigitsAndOnePoint };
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

// Makes `button` the window's default: Enter anywhere in the window presses it, as in a dialog.
void setDefaultButton(QWidget* window, QPushButton* button);

// Closes a window, together with the frame that holds it inside the main window.
void closeWindow(QWidget* window);

// Twips, the unit the column widths are designed in, to pixels at the screen's resolution.
int twipsToPixels(int twips);

// Sets each column to its designed width in twips, widened where its longest text needs more.
void fitColumns(QTreeWidget* list, const QList<int>& twips);

// Calls `handler` when `edit` loses the focus (a slot-free signal for the few boxes that check on leave).
void onFocusOut(QWidget* widget, QObject* context, std::function<void()> handler);
void onFocusIn(QWidget* widget, QObject* context, std::function<void()> handler);

} // namespace quorva
