#pragma once

#include "core/appcontext.h"

#include <QWidget>

class QTextBrowser;

namespace quorva {

// The user guide, an HTML page beside the program, in a window of its own.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Loads the guide's contents page; reports a missing guide and returns false.
    bool load();
    QTextBrowser* browser() const { return browser_; }

private:
    AppContext& ctx_;
    QTextBrowser* browser_;
};

} // namespace quorva
