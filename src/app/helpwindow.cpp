/*
 * Builds a separate top-level window holding a text browser, with Back, Contents and Close buttons
 * wired straight to the browser and the window. load() points the browser at the guide path taken
 * from the context, or reports through the prompter that the file is missing.
 */
#include "helpwindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quorva {

HelpWindow::HelpWindow(AppContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Quorva User Guide"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    // Links to outside pages open in the system browser instead of replacing the guide's page.
    browser_->setOpenExternalLinks(true);

    auto* back = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), tr("&Back"), this);
    back->setObjectName(QStringLiteral("cmdBack"));
    back->setToolTip(tr("Go back to the previous page"));
    auto* home = new QPushButton(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("C&ontents"), this);
    home->setObjectName(QStringLiteral("cmdContents"));
    home->setToolTip(tr("Show the contents of the guide"));
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    // Back tracks the browser's history, so it is enabled only while there is a page to return to.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // home returns to the source set by load(), the guide's contents page.
    connect(home, &QPushButton::clicked, browser_, &QTextBrowser::home);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // There is no history before the first page, so Back starts disabled.
    back->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(home);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    resize(820, 640);
}

bool HelpWindow::load() {
    const QString path = ctx_.helpPath();
    // Missing paths and directories both fail this test; without a prompter the only sign of
    // failure is the false return.
    if (!QFileInfo(path).isFile()) {
        if (ctx_.prompter)
            ctx_.prompter->inform(QStringLiteral("The user guide could not be found:\n%1").arg(path),
                                  programTitle(), Prompter::Icon::Information);
        return false;
    }
    // Setting the source also makes this page the browser's home, which the Contents button
    // returns to.
    browser_->setSource(QUrl::fromLocalFile(path));
    return true;
}

} // namespace quorva
