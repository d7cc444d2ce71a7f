#pragma once

#include "core/appcontext.h"
#include "data/connection.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace quorva {

QPixmap quorvaLogo(int size);

// The start-up window: opens the main database, then gives way to the main window after two seconds.
class frmSplash : public QWidget {
    Q_OBJECT

public:
    explicit frmSplash(AppContext& ctx, QWidget* parent = nullptr);

    // Opens the main connection and starts the timer; false when the database could not be opened.
    bool load();
    QTimer* timer() { return &Timer1; }

signals:
    void finished();

private:
    void onTimer();

    AppContext& ctx_;
    Timeconnectionclass connection_;
    QTimer Timer1;
    QElapsedTimer shown_;
};

} // namespace quorva
