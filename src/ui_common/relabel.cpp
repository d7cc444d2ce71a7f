/*
 * Replaces the texts of a known window's controls with labels read from the database, looked up by
 * each control's designed text. relabel_form checks that the window matches its key and opens a
 * connection. It then walks the menu bar, every child widget that is not inside a compound
 * control, and finally the window title, handing each text to Relabeller, which applies a label
 * only when the lookup finds one. The setDesigned functions store a control's original texts as
 * properties, so a later pass looks up the original text instead of one an earlier pass put in.
 * flatten_button and flatten_buttons restyle push buttons.
 */
#include "relabel.h"

#include "data/connection.h"
#include "data/labels.h"
#include "data/sql.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <functional>

namespace quorva {

namespace {

// Maps each relabel key to the objectName its window must have; relabel_form refuses any window
// whose name differs.
const QHash<QString, QString>& keyTable() {
    static const QHash<QString, QString> table{
        {QStringLiteral("MDI"), QStringLiteral("MDI_TimeSheet")},
        {QStringLiteral("setup"), QStringLiteral("Frm_CompanyDetails")},
        {QStringLiteral("est dialog"), QStringLiteral("Frm_estimationdialog")},
        {QStringLiteral("Copy Project"), QStringLiteral("Frm_AddNew_Project")},
        {QStringLiteral("cost items"), QStringLiteral("matls")},
        {QStringLiteral("cost estimation"), QStringLiteral("frm_cost_estimation")},
        {QStringLiteral("holidays"), QStringLiteral("holidays")},
        {QStringLiteral("schedule"), QStringLiteral("Schedule")},
        {QStringLiteral("estimation reps"), QStringLiteral("frm_estimation_reps")},
        {QStringLiteral("est reps"), QStringLiteral("frm_est_reps")},
        {QStringLiteral("admin"), QStringLiteral("MainForm")},
    };
    return table;
}

// Inside these, texts belong to the control itself (a combo box's editor, a tab bar) or are
// deliberately left alone (toolbar buttons, status panels).
bool isPartOfAnotherControl(const QWidget* w, const QWidget* window) {
    // Walks the parents up to, but not including, window, so a widget directly under window is
    // never skipped.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QToolBar*>(p) || qobject_cast<const QStatusBar*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QMdiArea*>(p))
            return true;
    }
    return false;
}

const char* const kDesignedText = "quorvaDesignedText";
const char* const kDesignedToolTip = "quorvaDesignedToolTip";
const char* const kDesignedTabs = "quorvaDesignedTabs";

// A stored designed text wins over what the control shows; without one, the current text is the
// lookup key.
QString designedText(const QObject* control, const QString& shown) {
    const QVariant v = control->property(kDesignedText);
    return v.isValid() ? v.toString() : shown;
}

QString designedToolTip(const QWidget* control) {
    const QVariant v = control->property(kDesignedToolTip);
    return v.isValid() ? v.toString() : control->toolTip();
}

class Relabeller {
public:
    explicit Relabeller(const QSqlDatabase& db) : db_(db) {}

    // Texts without a label are left as shown, because set runs only when lookupLabel returns a
    // value.
    void replace(const QString& designed, const std::function<void(const QString&)>& set) {
        if (const std::optional<QString> label = lookupLabel(db_, designed))
            set(*label);
    }

    // Recurses into each submenu, so nested menus are covered at any depth.
    void menu(QMenu* menu) {
        for (QAction* action : menu->actions()) {
            replace(designedText(action, action->text()), [action](const QString& t) { action->setText(t); });
            if (QMenu* sub = action->menu())
                this->menu(sub);
        }
    }

private:
    const QSqlDatabase& db_;
};

} // namespace

const QStringList& relabelKeys() {
    // The list is built once from the hash, so it follows the hash's order and is not sorted.
    static const QStringList keys = keyTable().keys();
    return keys;
}

QString windowNameForKey(const QString& key) {
    // An unknown key gives an empty name.
    return keyTable().value(key);
}

void relabel_form(AppContext& ctx, QWidget* window, const QString& key) {
    // Returns without a word for a null window, an unknown key, or a window whose objectName does
    // not match the key.
    if (!window || !keyTable().contains(key) || window->objectName() != keyTable().value(key))
        return;
    Timeconnectionclass holder(ctx);
    // Nothing changes when the connection cannot be opened.
    if (!holder.openIfClosed())
        return;
    try {
        Relabeller r(holder.cn());
        if (auto* mainWindow = qobject_cast<QMainWindow*>(window); mainWindow && mainWindow->menuBar()) {
            for (QAction* top : mainWindow->menuBar()->actions()) {
                r.replace(designedText(top, top->text()), [top](const QString& t) { top->setText(t); });
                if (QMenu* sub = top->menu())
                    r.menu(sub);
            }
        }
        // findChildren returns all descendants, not only direct children, which is why
        // isPartOfAnotherControl walks the parents.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (isPartOfAnotherControl(w, window))
                continue;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                r.replace(designedText(label, label->text()),
                          [label](const QString& t) { label->setText(t); });
            } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
                r.replace(designedText(group, group->title()),
                          [group](const QString& t) { group->setTitle(t); });
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                r.replace(designedText(button, button->text()),
                          [button](const QString& t) { button->setText(t); });
            } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                       qobject_cast<QTreeView*>(w) || qobject_cast<QTableView*>(w)) {
                r.replace(designedToolTip(w), [w](const QString& t) { w->setToolTip(t); });
            } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                // Tab texts are looked up by index in the stored list, and a tab beyond the end of
                // that list uses its current text.
                const QStringList designed = tabs->property(kDesignedTabs).toStringList();
                for (int i = 0; i < tabs->count(); ++i)
                    r.replace(i < designed.size() ? designed.at(i) : tabs->tabText(i),
                              [tabs, i](const QString& t) { tabs->setTabText(i, t); });
            }
        }
        // The window title has no stored designed text, so its current title is the lookup key.
        r.replace(window->windowTitle(), [window](const QString& t) { window->setWindowTitle(t); });
    } catch (const DbError& e) {
        // A database error is shown only when the context has a prompter, and any texts already
        // replaced keep their new labels.
        if (ctx.prompter)
            ctx.prompter->inform(e.text(), programTitle(), Prompter::Icon::None);
    }
}

void setDesignedText(QObject* control, const QString& designed) {
    control->setProperty(kDesignedText, designed);
}

void setDesignedToolTip(QWidget* control, const QString& designed) {
    control->setProperty(kDesignedToolTip, designed);
}

void setDesignedTabTexts(QWidget* tabs, const QStringList& designed) {
    tabs->setProperty(kDesignedTabs, designed);
}

void flatten_button(QPushButton* button) {
    if (!button)
        return;
    // Turns flat off and gives the button a square one-pixel border from the palette, with its own
    // looks for hover, pressed, default and disabled.
    button->setFlat(false);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 0px;"
                                         " padding: 4px 14px; background: palette(button); }"
                                         "QPushButton:hover { background: palette(light); }"
                                         "QPushButton:pressed { background: palette(midlight); }"
                                         "QPushButton:default { border: 1px solid palette(dark); }"
                                         "QPushButton:disabled { color: palette(mid); }"));
}

void flatten_buttons(QWidget* window) {
    if (!window)
        return;
    // Covers every push button below window, nested ones included.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        flatten_button(button);
}

} // namespace quorva
