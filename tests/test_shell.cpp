/*
 * Qt Test cases for the program's shell: the splash screen that leads into the main window, the
 * MDI main window with its menus, toolbar, status panels, child-window frames and help, and the
 * About box. Each case builds a fresh Fixture. Its ctx is handed to the window under test, and its
 * prompter and endCodes record the messages shown and the exit codes asked for, so a case can
 * check what the user would see without a real dialog or a real exit. Windows and controls are
 * found by object name through findChild, child and showChild. Closes that may finish after the
 * call returns are awaited with QTRY macros.
 */
#include "app/frm_about.h"
#include "app/frmsplash.h"
#include "app/helpwindow.h"
#include "app/mdi_timesheet.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

using namespace quorva;
using quorva::test::Fixture;

class TestShell : public QObject {
    Q_OBJECT

private slots:
    // The splash must stay up for its whole 2000 ms interval. After 1800 ms nothing has finished,
    // and within a further 1500 ms it emits finished exactly once, hides and stops its timer.
    void mainWindowFollowsOnlyAfterTheDelay() {
        Fixture f;
        frmSplash splash(f.ctx);
        QSignalSpy finished(&splash, &frmSplash::finished);
        QVERIFY(splash.load());
        splash.show();
        QCOMPARE(splash.timer()->interval(), 2000);
        QVERIFY(splash.timer()->isActive());
        QTest::qWait(1800);
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 1500);
        QVERIFY(!splash.isVisible());
        QVERIFY(!splash.timer()->isActive());
    }

    void startWithoutMainDatabaseEnds() {
        // Fixture(false) gives a context without the main database. load must fail, ask to end
        // with code 1 and never start the timer; the 50 ms wait confirms that no late finished
        // signal follows.
        Fixture f(false);
        frmSplash splash(f.ctx);
        QSignalSpy finished(&splash, &frmSplash::finished);
        QVERIFY(!splash.load());
        QCOMPARE(f.endCodes, QList<int>{1});
        QCOMPARE(
            f.prompter.lastText(),
            QStringLiteral(
                "Database Server may not be Running or Wrong Parameters for UserId,PassWord or Service"));
        QVERIFY(!splash.timer()->isActive());
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        // A new user learns which file was tried and how to make one.
        const QString details = f.prompter.messages.last().details;
        // The details must name the path in native separators, so the check uses
        // QDir::toNativeSeparators on the expected path.
        QVERIFY2(details.contains(QDir::toNativeSeparators(f.ctx.mainDatabasePath())), qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("quorva-cli --data-dir ")) &&
                     details.contains(QStringLiteral(" init")),
                 qPrintable(details));
    }

    // Each child window lives in a QMdiSubWindow frame. The checks confirm that the frame goes
    // away with the child however the child closes, and that the Window menu lists each open child
    // once.
    void childWindowsCloseWithTheirFrames() {
        Fixture f;
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        QVERIFY(test::showActive(&w));
        w.findChild<QAction*>(QStringLiteral("mnuCompanyDetails"))->trigger();
        QMdiSubWindow* frame = w.mdiArea()->activeSubWindow();
        QVERIFY(frame);
        QCOMPARE(frame->minimumSize(), frame->maximumSize()); // a fixed border
        auto* close = w.child(QStringLiteral("Frm_CompanyDetails"))
                          ->findChild<QPushButton*>(QStringLiteral("cmd_ccancel"));
        close->click();
        // QTRY polls because the frame may be removed only after the click has returned.
        QTRY_VERIFY(w.mdiArea()->subWindowList().isEmpty());
        // A window that closes itself without the button leaves no frame either.
        w.findChild<QAction*>(QStringLiteral("mnuAdministration"))->trigger();
        w.child(QStringLiteral("MainForm"))->close();
        QTRY_VERIFY(w.mdiArea()->subWindowList().isEmpty());
        // Opened twice, listed once.
        w.findChild<QAction*>(QStringLiteral("mnuCompanyDetails"))->trigger();
        w.findChild<QAction*>(QStringLiteral("mnuCompanyDetails"))->trigger();
        auto* windowMenu = w.findChild<QMenu*>(QStringLiteral("mnuWindow"));
        // Emitting aboutToShow directly lets the Window menu fill its entries as it would before
        // opening, without showing the menu.
        windowMenu->aboutToShow();
        int listed = 0;
        for (QAction* a : windowMenu->actions())
            listed += a->text().contains(QStringLiteral("Company Details")) ? 1 : 0;
        QCOMPARE(listed, 1);
        // mnuCloseAll sits in the Window menu and must leave the MDI area empty.
        windowMenu->findChild<QAction*>(QStringLiteral("mnuCloseAll"))->trigger();
        QTRY_VERIFY(w.mdiArea()->subWindowList().isEmpty());
    }

    // Every window the main window opens: no two controls share an access key, and none takes a key
    // of the menu bar.
    void accessKeysAreUniqueInEveryWindow() {
        Fixture f;
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        QVERIFY(test::showActive(&w));
        // Only visible top-level menu titles count. T and H are checked first so that an empty set
        // cannot make the later checks pass trivially.
        QSet<QChar> menuKeys;
        for (QAction* a : w.menuBar()->actions())
            if (a->isVisible())
                if (const QChar k = test::accessKey(a->text()); !k.isNull())
                    menuKeys.insert(k);
        QVERIFY(menuKeys.contains(QLatin1Char('T')) && menuKeys.contains(QLatin1Char('H')));
        const QStringList names = w.childNames();
        // At least four child windows must be listed, so a broken childNames cannot let the loop
        // pass by running zero times.
        QVERIFY(names.size() >= 4);
        for (const QString& name : names) {
            QWidget* child = w.showChild(name);
            QVERIFY2(child, qPrintable(name));
            // owners maps each key to the first control that used it, so a clash message can name
            // both controls.
            QHash<QChar, QString> owners;
            for (const auto& [key, owner] : test::accessKeys(child)) {
                QVERIFY2(
                    !menuKeys.contains(key),
                    qPrintable(QStringLiteral("%1: %2 takes the menu bar's key %3").arg(name, owner, key)));
                QVERIFY2(!owners.contains(key), qPrintable(QStringLiteral("%1: %2 and %3 share the key %4")
                                                               .arg(name, owners.value(key), owner, key)));
                owners.insert(key, owner);
            }
            // Each window is closed before the next is shown, so every showChild starts from an
            // empty MDI area.
            w.mdiArea()->closeAllSubWindows();
            QTRY_VERIFY(w.mdiArea()->subWindowList().isEmpty());
        }
    }

    void statusPanelAfterActivation() {
        Fixture f;
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        // The panel is overwritten before the window is shown, which proves that activation itself
        // rewrites the status text.
        auto* panel = w.findChild<QLabel*>(QStringLiteral("sbPanelStatus"));
        QVERIFY(panel);
        panel->setText(QStringLiteral("something else"));
        QVERIFY(test::showActive(&w));
        QCOMPARE(panel->text(), QStringLiteral("Current User Status is Administrator"));
        // The expected date is formatted with the system locale's short format, so the check holds
        // whatever the machine's locale is.
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("sbPanelDate"))->text(),
                 QLocale::system().toString(QDate(2026, 12, 12), QLocale::ShortFormat));
    }

    // One row per toolbar key; the test looks each action up under the name tb_ followed by the
    // key.
    void toolbarButtonsWithoutActionDoNothing_data() {
        QTest::addColumn<QString>("key");
        for (const char* key : {"timesheet", "bugmgr", "wrkbkstrct", "chmgr", "reports"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void toolbarButtonsWithoutActionDoNothing() {
        QFETCH(QString, key);
        Fixture f;
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        auto* action = w.findChild<QAction*>(QStringLiteral("tb_") + key);
        QVERIFY(action);
        // The toolbar's actionTriggered signal is emitted, as a click on the button would. A
        // button with no handler must open no window, show no message and not end the program.
        w.findChild<QToolBar*>(QStringLiteral("tbToolBar"))->actionTriggered(action);
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QVERIFY(f.prompter.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
    }

    void exitCommandsEndAtOnce() {
        Fixture f;
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        // Both mnuExit and the tb_stop button ask to end with code 0, so two zeros are recorded in
        // order.
        w.findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
        auto* stop = w.findChild<QAction*>(QStringLiteral("tb_stop"));
        w.findChild<QToolBar*>(QStringLiteral("tbToolBar"))->actionTriggered(stop);
        QCOMPARE(f.endCodes, (QList<int>{0, 0}));
    }

    void relabelsCaptionAndMenusButNotToolbarOrStatus() {
        Fixture f;
        // Each kvt_labels row maps a text to its replacement. The rows are inserted before the
        // window is built and loaded.
        const QString insert = QStringLiteral("insert into kvt_labels values (?, ?)");
        f.exec(insert, {QStringLiteral("Quorva"), QStringLiteral("Estimator")});
        f.exec(insert, {QStringLiteral("&File"), QStringLiteral("&Project")});
        f.exec(insert, {QStringLiteral("Tools"), QStringLiteral("Never")}); // no ampersand: no match
        f.exec(insert, {QStringLiteral("Size && Effort Estimation"), QStringLiteral("Size and Effort")});
        f.exec(insert, {QStringLiteral("Exit"), QStringLiteral("Quit")}); // the stop button's tooltip
        f.exec(insert, {QStringLiteral("Current User Status is "), QStringLiteral("Who")});
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        QCOMPARE(w.windowTitle(), QStringLiteral("Estimator"));
        const QList<QAction*> top = w.menuBar()->actions();
        // Only the exact text matches: &File becomes &Project, while the row for Tools leaves
        // &Tools as it was.
        QCOMPARE(top.at(0)->text(), QStringLiteral("&Project"));
        QCOMPARE(top.at(1)->text(), QStringLiteral("&Tools"));
        // A doubled ampersand in the stored text matches the menu's literal-ampersand caption.
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("mnuSizeEffort"))->text(),
                 QStringLiteral("Size and Effort"));
        // Toolbar tooltips and the status prefix keep their text even though rows for them exist.
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("tb_stop"))->toolTip(), QStringLiteral("Exit"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("sbPanelStatus"))->text(),
                 QStringLiteral("Current User Status is Administrator"));
    }

    void commandsShowEachWindowOnce() {
        Fixture f;
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        QVERIFY(test::showActive(&w));
        // A command whose child is already open reuses it: repeating the command activates the
        // existing frame instead of adding a second one.
        w.findChild<QAction*>(QStringLiteral("mnuAdministration"))->trigger();
        QWidget* admin = w.child(QStringLiteral("MainForm"));
        QVERIFY(admin);
        // The main title takes the form "Quorva - [child title]" for the active child.
        QCOMPARE(w.windowTitle(), QStringLiteral("Quorva - [Administration Screen]"));
        w.findChild<QAction*>(QStringLiteral("mnuCompanyDetails"))->trigger();
        // As in any MDI frame, a child activated while another is maximised shows maximised too.
        QCOMPARE(w.windowTitle(), QStringLiteral("Quorva - [Company Details]"));
        auto* adminButton = w.findChild<QAction*>(QStringLiteral("tb_admin"));
        w.findChild<QToolBar*>(QStringLiteral("tbToolBar"))->actionTriggered(adminButton);
        // tb_admin brings back the same MainForm object and makes it active, so there are still
        // two frames.
        QCOMPARE(w.child(QStringLiteral("MainForm")), admin);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget(), admin);
        QCOMPARE(w.windowTitle(), QStringLiteral("Quorva - [Administration Screen]"));
        w.findChild<QAction*>(QStringLiteral("mnuCostItems"))->trigger();
        // mnuCostItems run twice still adds just one frame, whose child is named matls.
        w.findChild<QAction*>(QStringLiteral("mnuCostItems"))->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 3);
        QVERIFY(w.child(QStringLiteral("matls")));

        // Ctrl+W and Ctrl+F4 close the active child window.
        QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!w.child(QStringLiteral("matls")));
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 2);
        // The first frame is activated explicitly so that Ctrl+F4 closes a known window.
        w.mdiArea()->setActiveSubWindow(w.mdiArea()->subWindowList().first());
        QTest::keyClick(&w, Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 1);

        // Closing the main window closes its children first.
        QVERIFY(w.close());
        // The MDI area is already empty when close returns, and closing this way asks for no exit
        // code.
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QVERIFY(f.endCodes.isEmpty());
    }

    void userGuideOpensFromF1() {
        Fixture f;
        // The help folder is created first so that the guide can be written at ctx.helpPath.
        QDir(f.dir()).mkpath(QStringLiteral("help"));
        QFile guide(f.ctx.helpPath());
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.write("<html><body><h1>Quorva User Guide</h1></body></html>");
        guide.close();
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        QVERIFY(test::showActive(&w));
        QTest::keyClick(&w, Qt::Key_F1);
        // F1 must show the help window with the guide loaded into its browser, and no message may
        // appear.
        QTRY_VERIFY(w.helpWindow() && w.helpWindow()->isVisible());
        QVERIFY(w.helpWindow()->browser()->toPlainText().contains(QStringLiteral("Quorva User Guide")));
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void missingGuideIsReported() {
        Fixture f;
        MDI_TimeSheet w(f.ctx);
        QVERIFY(w.load());
        // With no guide file, the command shows one message that mentions the user guide and
        // leaves the program running.
        w.findChild<QAction*>(QStringLiteral("mnuUserGuide"))->trigger();
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.lastText().contains(QStringLiteral("user guide")));
        QVERIFY(f.endCodes.isEmpty());
    }

    void aboutBox() {
        Fixture f;
        QUrl opened;
        // openUrl is replaced with a lambda that records the URL and reports success, so no
        // browser is started.
        f.ctx.openUrl = [&](const QUrl& u) {
            opened = u;
            return true;
        };
        // quorva.ini in the fixture directory supplies, under [about], the link that the About box
        // opens.
        QFile ini(QDir(f.dir()).filePath(QStringLiteral("quorva.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[about]\nurl=https://example.org/maker\n");
        ini.close();
        Frm_About about(f.ctx);
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lbl_about"))->text(),
                 QStringLiteral("Version 1.0.0"));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quorva"));
        // The About box must not be modal.
        QVERIFY(!about.isModal());
        // The signal carries an empty link, so the opened URL has to come from the ini file rather
        // than from the signal's argument.
        emit about.findChild<QLabel*>(QStringLiteral("lblWebAddress"))->linkActivated(QString());
        QCOMPARE(opened, QUrl(QStringLiteral("https://example.org/maker")));
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
