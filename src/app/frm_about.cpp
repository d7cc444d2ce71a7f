/*
 * Builds a fixed-size, non-modal about dialog showing the logo, the maker, the program name, a
 * version line and a link to the maker's site. Clicking the link calls openMakerSite, which hands
 * the address to the context's openUrl callback, and OK closes the dialog. The address comes from
 * the about/url setting, with a built-in default.
 */
#include "frm_about.h"

#include "frmsplash.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace quorva {

Frm_About::Frm_About(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_About"));
    setWindowTitle(QStringLiteral("About Quorva"));
    setModal(false);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picIcon"));
    picture->setPixmap(quorvaLogo(72));
    auto* maker = new QLabel(QStringLiteral("Velmora Dudorovazud"), this);
    maker->setObjectName(QStringLiteral("lblCompany"));
    auto* product = new QLabel(QStringLiteral("Quorva"), this);
    product->setObjectName(QStringLiteral("lblTitle"));
    QFont big = product->font();
    big.setPointSize(22);
    big.setBold(true);
    product->setFont(big);
    auto* version = new QLabel(versionLine(), this);
    version->setObjectName(QStringLiteral("lbl_about"));
    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("lblWebAddress"));
    const QString address = makerUrl().toString();
    // The address is HTML-escaped before it goes into both the href and the visible text, so
    // quotes or ampersands in the setting cannot break the markup.
    link->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(tr("Open the maker's web site"));
    // The lambda ignores the clicked text and reads makerUrl again, so a change to the setting
    // after the dialog opened is what gets opened.
    connect(link, &QLabel::linkActivated, this, [this](const QString&) { openMakerSite(); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setHorizontalSpacing(20);
    layout->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);
    layout->addWidget(maker, 0, 1);
    layout->addWidget(product, 1, 1);
    layout->addWidget(version, 2, 1);
    layout->addWidget(link, 3, 1);
    layout->addWidget(ok, 4, 1, Qt::AlignRight);
    // With SetFixedSize the layout fixes the dialog at its size hint, and adjustSize applies that
    // size before centering, so rect() below is the final size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    adjustSize();
    // The dialog is centered on the primary screen's available area; with no screen it keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString Frm_About::versionLine() {
    return QStringLiteral("Version ") + programVersion();
}

QUrl Frm_About::makerUrl() const {
    return QUrl(
        ctx_.setting(QStringLiteral("about/url"), QStringLiteral("https://www.velmora-dudorovazud.com/"))
            .toString());
}

void Frm_About::openMakerSite() {
    // With no openUrl callback set, clicking the link does nothing.
    if (ctx_.openUrl)
        ctx_.openUrl(makerUrl());
}

} // namespace quorva
