#include "widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>

namespace quorva {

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
        if (text.isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // navigation, editing keys and shortcuts
        const QChar c = text.at(0);
        if (c.unicode() < 32 || c.unicode() == 127)
            return false; // Backspace, Tab, Enter and other control characters
        const bool full = maxTyped_ > 0 && edit_->text().size() - edit_->selectedText().size() >= maxTyped_;
        if (full)
            return true;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return false;
        if (rule_ == KeyRule::DigitsAndOnePoint && c == QLatin1Char('.') && !edit_->text().contains(c))
            return false;
        return true;
    }

private:
    QLineEdit* edit_;
    KeyRule rule_;
    int maxTyped_;
};

class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget* widget, QObject* context, QEvent::Type type, std::function<void()> handler)
        : QObject(context), widget_(widget), type_(type), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == type_)
            handler_();
        return false;
    }

private:
    QPointer<QWidget> widget_;
    QEvent::Type type_;
    std::function<void()> handler_;
};

void selectOnFocus(QLineEdit* edit, bool trimmed) {
    onFocusIn(edit, edit, [edit, trimmed] {
        // Deferred: a mouse click that brought the focus would otherwise place the caret over the selection.
        QPointer<QLineEdit> guard(edit);
        QTimer::singleShot(0, edit, [guard, trimmed] {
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

void onFocusOut(QWidget* widget, QObject* context, std::function<void()> handler) {
    widget->installEventFilter(new FocusWatcher(widget, context, QEvent::FocusOut, std::move(handler)));
}

void onFocusIn(QWidget* widget, QObject* context, std::function<void()> handler) {
    widget->installEventFilter(new FocusWatcher(widget, context, QEvent::FocusIn, std::move(handler)));
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

void setDefaultButton(QWidget* window, QPushButton* button) {
    button->setDefault(true);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    }
}

void closeWindow(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

int twipsToPixels(int twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return int(twips * dpi / 1440.0 + 0.5);
}

void fitColumns(QTreeWidget* list, const QList<int>& twips) {
    for (int c = 0; c < twips.size() && c < list->columnCount(); ++c) {
        list->resizeColumnToContents(c);
        list->setColumnWidth(c, std::max(twipsToPixels(twips[c]), list->columnWidth(c) + 8));
    }
}

} // namespace quorva
