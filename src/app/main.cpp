#include "core/appcontext.h"
#include "data/programfolder.h"
#include "frmsplash.h"
#include "mdi_timesheet.h"
#include "ui_common/messageprompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

const char kUsage[] =
    "usage: quorva [--data-dir DIR]\n"
    "       quorva --version\n"
    "       quorva --help\n"
    "Starts Quorva on its program folder: DIR, else $QUORVA_HOME, else the user's data folder\n"
    "of an installed copy. quorva-cli(1) does the same work without windows.\n";

} // namespace

int main(int argc, char* argv[]) {
    // Answered before the application exists, so they need no display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            std::printf("quorva %s\n", qPrintable(quorva::programVersion()));
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--data-dir")
            ++i;
    }
    QApplication app(argc, argv);
    quorva::setProgramIdentity();
    // Ties the windows to the menu entry (and its icon) on desktops that ask.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorva"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorva"), QIcon(quorva::quorvaLogo(256))));

    quorva::MessageBoxPrompter prompter;
    quorva::AppContext ctx;
    const quorva::ProgramDirChoice folder =
        quorva::AppContext::chooseProgramDir(QApplication::arguments(), QApplication::applicationDirPath());
    if (!quorva::prepareProgramFolder(folder, prompter))
        return 1;
    ctx.programDir = folder.dir;
    ctx.today = [] { return QDate::currentDate(); };
    ctx.prompter = &prompter;
    // "Exit" ends the program at once, without the windows' closing steps.
    ctx.endProgram = [](int code) {
        std::fflush(nullptr);
        std::exit(code);
    };
    ctx.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    quorva::frmSplash splash(ctx);
    std::unique_ptr<quorva::MDI_TimeSheet> mainWindow;
    QObject::connect(&splash, &quorva::frmSplash::finished, [&] {
        mainWindow = std::make_unique<quorva::MDI_TimeSheet>(ctx);
        // Without a window manager "maximised" means nothing; fill the screen anyway.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            mainWindow->setGeometry(screen->availableGeometry());
        mainWindow->showMaximized();
        mainWindow->load();
        // For start-up timing: report once the main window's first events are handled, then quit.
        if (qEnvironmentVariableIsSet("QUORVA_EXIT_WHEN_SHOWN"))
            QTimer::singleShot(0, [] {
                std::fputs("main window shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
    });
    if (!splash.load())
        return 1;
    splash.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        splash.move(screen->availableGeometry().center() - splash.rect().center());
    splash.show();
    return QApplication::exec();
}
