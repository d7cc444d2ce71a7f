#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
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

// The texts of one column of a list, top to bottom.
inline QStringList columnTexts(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace quorva::test
