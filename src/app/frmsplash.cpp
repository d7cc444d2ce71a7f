/*
 * Shows a start-up window with a logo drawn in code and three labels in a framed grid, plus a
 * single-shot timer. load() opens the shared connection and starts an elapsed clock and the timer
 * together. When the timer fires, onTimer checks the clock and reschedules itself for any
 * remaining time. Once at least the full interval has passed, it closes the window, releases the
 * connection and emits finished.
 */
#include "frmsplash.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorva {

// Draws a size×size logo: a rounded square with corner radius size/6, then a white ring and a
// diagonal stroke with pen width size/12. Every position is a fraction of size, so any size scales
// alike; for 96 the radius is 16 and the pen 8 pixels.
QPixmap quorvaLogo(int size) {
    QPixmap pixmap(size, size);
    // Transparent fill, so the area outside the rounded corners shows whatever is behind the
    // pixmap.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0x8b));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    p.setPen(QPen(Qt::white, size / 12.0));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(size * 0.22, size * 0.2, size * 0.56, size * 0.56);
    p.drawEllipse(ring);
    p.drawLine(QPointF(size * 0.58, size * 0.62), QPointF(size * 0.8, size * 0.84));
    return pixmap;
}

frmSplash::frmSplash(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("frmSplash"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);

    auto* logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(quorvaLogo(96));
    auto* product = new QLabel(QStringLiteral("Quorva"), frame);
    product->setObjectName(QStringLiteral("lblProductName"));
    QFont big = product->font();
    big.setPointSize(28);
    big.setBold(true);
    product->setFont(big);
    auto* maker = new QLabel(QStringLiteral("Velmora Dudorovazud"), frame);
    maker->setObjectName(QStringLiteral("lblCompany"));
    auto* tagline = new QLabel(tr("Software size, effort, cost and schedule estimation"), frame);
    tagline->setObjectName(QStringLiteral("lblTagline"));

    auto* inner = new QGridLayout(frame);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->setHorizontalSpacing(24);
    // The logo spans three rows of column 0 so the product name, tagline and maker label stack
    // beside it.
    inner->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);
    inner->addWidget(product, 0, 1);
    inner->addWidget(tagline, 1, 1);
    inner->addWidget(maker, 2, 1, Qt::AlignBottom);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(2000);
    Timer1.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the delay is a promise of at least 2000 ms.
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::onTimer);
}

bool frmSplash::load() {
    if (!connection_.openIfClosed())
        return false;
    // shown_ starts together with Timer1, so its elapsed time is measured from the same moment the
    // timer counts from.
    shown_.start();
    Timer1.start();
    return true;
}

void frmSplash::onTimer() {
    // If the timer fires after 1950 ms, left is 50 and a one-shot retry runs 50 ms later; this
    // repeats until left is zero or less.
    if (const qint64 left = Timer1.interval() - shown_.elapsed(); shown_.isValid() && left > 0) {
        QTimer::singleShot(int(left), Qt::PreciseTimer, this, &frmSplash::onTimer);
        return;
    }
    // The splash closes and gives up its connection before finished is emitted.
    Timer1.stop();
    close();
    connection_.release();
    emit finished();
}

} // namespace quorva
