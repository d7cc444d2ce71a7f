#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace quorva::test {

// Shows a window and waits until it is active, so focus and key events reach it (Xvfb has no window manager).
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Whether the focus is on `field` or inside it (an editable combo box focuses its line edit).
inline bool holdsFocus(QWidget* field) {
    QWidget* fw = QApplication::focusWidget();
    return fw && (fw == field || field->isAncestorOf(fw));
}

// A control of a window by its objectName; a missing one ends the test run at once.
template <typename T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// The texts of one column of a list, top to bottom.
inline QStringList columnTexts(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// The same for a list over a model.
inline QStringList columnTexts(const QTreeView* list, int column) {
    QStringList texts;
    const QAbstractItemModel* model = list->model();
    for (int i = 0; model && i < model->rowCount(); ++i)
        texts << model->index(i, column).data().toString();
    return texts;
}

// The access key of a caption ("Project &Id" → 'I'), upper case; null when it has none.
inline QChar accessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i; // "&&" shows one ampersand
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return {};
}

// The access keys a window offers, with the control that owns each: captions of labels, buttons,
// frames and tabs. Controls hidden for good (not merely on another tab page) offer none.
inline QList<std::pair<QChar, QString>> accessKeys(QWidget* window) {
    auto shown = [window](QWidget* w) {
        for (QWidget* p = w; p && p != window; p = p->parentWidget())
            if (p->isHidden() && !qobject_cast<QStackedWidget*>(p->parentWidget()))
                return false;
        return true;
    };
    QList<std::pair<QChar, QString>> keys;
    auto add = [&keys](const QString& text, const QString& owner) {
        if (const QChar k = accessKey(text); !k.isNull())
            keys.append({k, owner});
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!shown(w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            add(label->text(), label->objectName());
        else if (auto* button = qobject_cast<QAbstractButton*>(w);
                 button && !qobject_cast<QTabBar*>(w->parentWidget()))
            add(button->text(), button->objectName());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            add(group->title(), group->objectName());
        else if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    add(tabs->tabText(i), tabs->objectName() + QLatin1Char('#') + QString::number(i));
    }
    return keys;
}

} // namespace quorva::test
