#pragma once

#include "core/appcontext.h"

#include <QString>
#include <QStringList>

class QObject;

class QPushButton;
class QWidget;

namespace quorva {

// The window keys that take part in relabelling, with the objectName of the window each one names.
const QStringList& relabelKeys();
QString windowNameForKey(const QString& key);

// Replaces the designed texts of `window` from the label table: captions of labels, buttons, frames
// and menu items; tooltips of text boxes, combo boxes and list views; each tab's text; the window's
// title. A key outside the key table, or one that names another window, does nothing.
void relabel_form(AppContext& ctx, QWidget* window, const QString& key);

// Where a control shows another text than its designed one (an access key or a tooltip added for
// the user), the designed text is recorded so that the label rows written for it still apply.
// A designed tooltip of "" records that the design gave none.
void setDesignedText(QObject* control, const QString& designed);
void setDesignedToolTip(QWidget* control, const QString& designed);
// Records, for each tab of a tab control, its designed caption.
void setDesignedTabTexts(QWidget* tabs, const QStringList& designed);

// Gives command buttons a thin flat border.
void flatten_buttons(QWidget* window);
void flatten_button(QPushButton* button);

} // namespace quorva
