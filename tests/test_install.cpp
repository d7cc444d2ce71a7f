// The installed program: the layout `cmake --install` lays out, how an installed copy finds its
// program folder and its read-only files, and its first and second start in a fresh user account.
#include "core/appcontext.h"
#include "data/connection.h"
#include "data/programfolder.h"
#include "data/schema.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorva;

namespace {

// A code of −1 means the process timed out or did not exit normally; out and err are then empty or
// partial.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Every file under `dir` with its size, time and content, to prove a start changed nothing.
QMap<QString, QString> snapshot(const QString& dir) {
    QMap<QString, QString> files;
    // Hidden and system files are included, so dot files or leftover journal files written by a
    // start also show up as a change.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QFileInfo info(path);
        // Keys are paths relative to `dir`, so two snapshots of one folder compare by name. The
        // value joins size, modification time in milliseconds and SHA-1 of the content, so
        // rewriting identical bytes still differs through the time.
        files.insert(QDir(dir).relativeFilePath(path),
                     QStringLiteral("%1 %2 %3")
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch())
                         .arg(QString::fromLatin1(
                             QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex())));
    }
    return files;
}

void touch(const QString& path) {
    // Parent folders are made first, so a path like help/test.html can be placed in an empty
    // folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte is written, so the file exists and is not empty.
    file.write("x");
}

} // namespace

// The build is installed once, in initTestCase, into a temporary prefix. prefix_, bin_ and share_
// are shared by every later test. prefixDir_ lives as long as the test object, so the installation
// is removed only when the whole run ends.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir prefixDir_;
    QString prefix_;
    QString bin_;
    QString share_;

    // Builds the environment of a fresh account for a child process. QUORVA_HOME is removed so
    // that it cannot redirect the program folder, HOME and XDG_DATA_HOME point into the temporary
    // home, and the offscreen platform lets the GUI start without a display.
    QProcessEnvironment userEnvironment(const QString& home) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QUORVA_HOME"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Runs the installed quorva-cli and waits up to 30 s. On a timeout the process is killed and
    // reaped, and a Run with code −1 and no output is returned.
    Run installedCli(const QStringList& args, const QProcessEnvironment& env) const {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QDir(bin_).filePath(QStringLiteral("quorva-cli")), args);
        Run r;
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash also yields −1, so callers can tell it apart from the tool's own exit codes.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase() {
        // setProgramIdentity runs before any path is computed here, since AppContext's user folder
        // is derived from the program's identity.
        setProgramIdentity();
        QVERIFY(prefixDir_.isValid());
        prefix_ = prefixDir_.path();
        // ctest supplies QUORVA_BUILD_DIR and QUORVA_CMAKE; run alone, the test stops here with
        // the message instead of installing nothing.
        QVERIFY2(!qEnvironmentVariable("QUORVA_BUILD_DIR").isEmpty(),
                 "run through ctest, which names the build");
        QProcess install;
        // The output channels are merged, so a failed install puts cmake's errors into the failure
        // message.
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(qEnvironmentVariable("QUORVA_CMAKE"),
                      {QStringLiteral("--install"), qEnvironmentVariable("QUORVA_BUILD_DIR"),
                       QStringLiteral("--prefix"), prefix_});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        bin_ = QDir(prefix_).filePath(QStringLiteral("bin"));
        // installedShareDir gives an empty string when no share folder is found beside bin.
        share_ = AppContext::installedShareDir(bin_);
        QVERIFY2(!share_.isEmpty(), "the installed copy has no share folder beside its bin folder");
    }

    // Each row names one path relative to the prefix: a fixed list of installed files, plus every
    // file in the sources' resources/reports and Export.xlsx when the sources have it.
    void installedFiles_data() {
        QTest::addColumn<QString>("relative");
        for (const char* file :
             {"bin/quorva", "bin/quorva-cli", "share/applications/quorva.desktop",
              "share/icons/hicolor/scalable/apps/quorva.svg", "share/icons/hicolor/256x256/apps/quorva.png",
              "share/man/man1/quorva.1.gz", "share/man/man1/quorva-cli.1.gz", "share/doc/quorva/copyright",
              "share/quorva/help/quorva.html", "share/bash-completion/completions/quorva-cli",
              "share/metainfo/com.velmora_dudorovazud.quorva.metainfo.xml"})
            QTest::newRow(file) << QString::fromLatin1(file);
        // Whatever templates and spreadsheet the sources ship lands in the share folder by name.
        const QDir resources(
            QDir(qEnvironmentVariable("QUORVA_SOURCE_DIR")).filePath(QStringLiteral("resources")));
        for (const QString& name : QDir(resources.filePath(QStringLiteral("reports"))).entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << QStringLiteral("share/quorva/") + name;
        if (QFileInfo::exists(resources.filePath(QStringLiteral("Export.xlsx"))))
            QTest::newRow("Export.xlsx") << QStringLiteral("share/quorva/Export.xlsx");
    }
    void installedFiles() {
        QFETCH(QString, relative);
        QVERIFY2(QFileInfo::exists(QDir(prefix_).filePath(relative)), qPrintable(relative));
    }

    // The menu entry starts an installed executable and shows an installed icon; no database is installed,
    // since each user gets their own.
    void menuEntryMatchesTheInstallation() {
        // The desktop entry is read as an INI file. Only the first word of Exec is kept, dropping
        // any arguments; a bare name is resolved in bin_, while an absolute path stays as it is.
        QSettings entry(QDir(prefix_).filePath(QStringLiteral("share/applications/quorva.desktop")),
                        QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        const QString exec = entry.value(QStringLiteral("Exec")).toString().section(QLatin1Char(' '), 0, 0);
        QVERIFY(QFileInfo(QDir(bin_).filePath(exec)).isExecutable());
        const QString icon = entry.value(QStringLiteral("Icon")).toString();
        // The Icon value is a bare name, expected as the 256x256 PNG under the installed hicolor
        // theme.
        QVERIFY(QFileInfo::exists(
            QDir(prefix_).filePath(QStringLiteral("share/icons/hicolor/256x256/apps/%1.png").arg(icon))));
        // Checks the prefix itself, then every subfolder; the message names the first database
        // found.
        QVERIFY(QDir(prefix_).entryList({QStringLiteral("*.db")}).isEmpty());
        QDirIterator dbs(prefix_, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!dbs.hasNext(), qPrintable(dbs.hasNext() ? dbs.next() : QString()));
    }

    // With --data-dir, init creates kvtmain.db in the given folder. projects --json must print
    // JSON starting with an array or an object, and the fake home must get no data folder.
    void installedCliWorksOnAGivenFolder() {
        QTemporaryDir home;
        QTemporaryDir data;
        const QProcessEnvironment env = userEnvironment(home.path());
        const Run init =
            installedCli({QStringLiteral("--data-dir"), data.path(), QStringLiteral("init")}, env);
        QVERIFY2(init.code == 0, qPrintable(init.err));
        QVERIFY(QFileInfo::exists(QDir(data.path()).filePath(QStringLiteral("kvtmain.db"))));
        const Run projects = installedCli(
            {QStringLiteral("--data-dir"), data.path(), QStringLiteral("projects"), QStringLiteral("--json")},
            env);
        QVERIFY2(projects.code == 0, qPrintable(projects.err));
        QVERIFY(projects.out.trimmed().startsWith(QLatin1Char('[')) ||
                projects.out.trimmed().startsWith(QLatin1Char('{')));
        // Nothing went into the user's data folder.
        QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("data"))));
    }

    // Without --data-dir the installed tool works on the same user's folder as the program.
    void installedCliUsesTheUsersFolder() {
        QTemporaryDir home;
        const QProcessEnvironment env = userEnvironment(home.path());
        const Run init = installedCli({QStringLiteral("init")}, env);
        QVERIFY2(init.code == 0, qPrintable(init.err));
        // XDG_DATA_HOME is set in this process only long enough to compute the folder the child
        // used, then unset so that later tests start clean.
        qputenv("XDG_DATA_HOME", env.value(QStringLiteral("XDG_DATA_HOME")).toLocal8Bit());
        const QString userDir = AppContext::userDataDir();
        qunsetenv("XDG_DATA_HOME");
        QVERIFY(userDir.startsWith(home.path()));
        QVERIFY(QFileInfo::exists(QDir(userDir).filePath(QStringLiteral("kvtmain.db"))));
        QVERIFY(QFileInfo::exists(QDir(userDir).filePath(QStringLiteral("kvtreps.db"))));
        QCOMPARE(installedCli({QStringLiteral("projects")}, env).code, 0);
        // The user's run also leaves the installed bin folder without a database.
        QVERIFY(!QFileInfo::exists(QDir(bin_).filePath(QStringLiteral("kvtmain.db"))));
    }

    // Each row names a layout, extra arguments, a QUORVA_HOME folder name (empty means unset) and
    // the expected ProgramDirSource as an int. Folder names are relative, and the test joins them
    // to its temporary folder.
    void programFolderChoice_data() {
        QTest::addColumn<QString>(
            "layout"); // installed: the real installed bin; build: a bin with a database
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("quorvaHome");
        QTest::addColumn<int>("source");
        const auto src = [](ProgramDirSource s) { return int(s); };
        QTest::newRow("installed") << "installed" << QStringList{} << "" << src(ProgramDirSource::UserData);
        // QUORVA_HOME is set here as well, so this row also shows that --data-dir wins over the
        // environment.
        QTest::newRow("installed, --data-dir") << "installed" << QStringList{"--data-dir", "given"} << "home"
                                               << src(ProgramDirSource::CommandLine);
        QTest::newRow("installed, QUORVA_HOME")
            << "installed" << QStringList{} << "home" << src(ProgramDirSource::Environment);
        // A bin with databases and a share/quorva sibling stays the program folder; a bare bin
        // without either gives the same source.
        QTest::newRow("build folder beside a share folder")
            << "build" << QStringList{} << "" << src(ProgramDirSource::BesideExecutable);
        QTest::newRow("folder without a share folder")
            << "bare" << QStringList{} << "" << src(ProgramDirSource::BesideExecutable);
    }
    void programFolderChoice() {
        QFETCH(QString, layout);
        QFETCH(QStringList, args);
        QFETCH(QString, quorvaHome);
        QFETCH(int, source);
        QTemporaryDir tmp;
        QString exeDir = bin_;
        // Layouts other than "installed" get a fresh bin folder in the temporary folder, so the
        // real installation is left alone.
        if (layout != QLatin1String("installed")) {
            exeDir = QDir(tmp.path()).filePath(QStringLiteral("bin"));
            QDir().mkpath(exeDir);
            if (layout == QLatin1String("build")) {
                QDir().mkpath(QDir(tmp.path()).filePath(QStringLiteral("share/quorva")));
                // Databases are created in bin for the "build" layout only; "bare" keeps an empty
                // bin.
                QVERIFY(initDatabases(exeDir, false).ok);
            }
        }
        // The user folder is pointed into the temporary folder, and the last check confirms that
        // userDataDir followed it.
        qputenv("XDG_DATA_HOME", QDir(tmp.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
        if (quorvaHome.isEmpty())
            qunsetenv("QUORVA_HOME");
        else
            qputenv("QUORVA_HOME", QDir(tmp.path()).filePath(quorvaHome).toLocal8Bit());
        QStringList arguments{QStringLiteral("quorva")};
        for (const QString& a : args)
            arguments << (a.startsWith(QLatin1Char('-')) ? a : QDir(tmp.path()).filePath(a));
        const ProgramDirChoice choice = AppContext::chooseProgramDir(arguments, exeDir);
        // The user folder is read while XDG_DATA_HOME is still set, then both variables are
        // cleared before any comparison, since a failed QCOMPARE returns at once.
        const QString userDir = AppContext::userDataDir();
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("QUORVA_HOME");
        QCOMPARE(int(choice.source), source);
        // Maps each source to its folder: the user folder, the --data-dir path, the QUORVA_HOME
        // path, or else the executable's folder.
        const QString expected =
            source == int(ProgramDirSource::UserData)      ? userDir
            : source == int(ProgramDirSource::CommandLine) ? QDir(tmp.path()).filePath("given")
            : source == int(ProgramDirSource::Environment) ? QDir(tmp.path()).filePath("home")
                                                           : exeDir;
        QCOMPARE(choice.dir, expected);
        QVERIFY(userDir.startsWith(QDir(tmp.path()).filePath(QStringLiteral("xdg"))));
    }

    // A file is taken from the user's program folder, else the installed share folder, else beside the
    // executable; when none has it, the program folder's path names where it was expected.
    void resourceSearchOrder_data() {
        QTest::addColumn<QString>("name");
        // "present" lists the folders that get a copy. "found" is the folder whose path is
        // expected, and it is the user folder when no copy exists anywhere.
        QTest::addColumn<QStringList>("present"); // where a copy exists: user, share, exe
        QTest::addColumn<QString>("found");
        QTest::newRow("everywhere") << "rpt_test.html" << QStringList{"user", "share", "exe"} << "user";
        QTest::newRow("user's edited copy") << "rpt_test.html" << QStringList{"user", "share"} << "user";
        QTest::newRow("installed") << "rpt_test.html" << QStringList{"share", "exe"} << "share";
        QTest::newRow("beside the executable") << "rpt_test.html" << QStringList{"exe"} << "exe";
        QTest::newRow("nowhere") << "rpt_test.html" << QStringList{} << "user";
        // A name with a subfolder keeps that subfolder in every candidate path.
        QTest::newRow("in a subfolder") << "help/test.html" << QStringList{"share", "exe"} << "share";
    }
    void resourceSearchOrder() {
        QFETCH(QString, name);
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        QTemporaryDir user;
        const QString exeDir = bin_;
        // share and exe are the real installed folders, so the copies made there are removed
        // before comparing; otherwise a failed QCOMPARE would leave them in the installation.
        const QMap<QString, QString> folders{{"user", user.path()}, {"share", share_}, {"exe", exeDir}};
        for (const QString& where : present)
            touch(QDir(folders[where]).filePath(name));
        AppContext ctx;
        ctx.programDir = user.path();
        ctx.executableDir = exeDir;
        // The lookup happens while the copies exist; only the returned path is checked afterwards.
        const QString path = ctx.resourcePath(name);
        for (const QString& where : present)
            QFile::remove(QDir(folders[where]).filePath(name));
        QCOMPARE(path, QDir(folders[found]).filePath(name));
    }

    void installedGuideIsFound() {
        QTemporaryDir user;
        AppContext ctx;
        ctx.programDir = user.path();
        ctx.executableDir = bin_;
        // The user's folder is empty, so the guide resolves to the installed share folder.
        QCOMPARE(ctx.helpPath(), QDir(share_).filePath(QStringLiteral("help/quorva.html")));
    }

    // The installed program on a fresh account: the first start makes the user's folder with working
    // databases; a second start changes no byte of it.
    void firstAndSecondStartOfTheInstalledProgram() {
        QTemporaryDir home;
        const QProcessEnvironment env = userEnvironment(home.path());
        qputenv("XDG_DATA_HOME", env.value(QStringLiteral("XDG_DATA_HOME")).toLocal8Bit());
        // Computes the user folder the child will use, from the same XDG_DATA_HOME as its
        // environment.
        const QString userDir = AppContext::userDataDir();
        qunsetenv("XDG_DATA_HOME");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QDir(bin_).filePath(QStringLiteral("quorva")));
        QVERIFY(first.waitForStarted());
        // The databases are moved into place whole, so the second one there means both are complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(userDir).filePath(QStringLiteral("kvtreps.db"))),
                                 20000);
        first.kill();
        first.waitForFinished();
        // databaseFileProblem returns an empty string for a usable database file.
        for (const char* db : {"kvtmain.db", "kvtreps.db"})
            QCOMPARE(databaseFileProblem(QDir(userDir).filePath(QString::fromLatin1(db))), QString());

        // The snapshot is taken only after the first process has been killed and reaped, so
        // nothing is still writing.
        const QMap<QString, QString> before = snapshot(userDir);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QDir(bin_).filePath(QStringLiteral("quorva")));
        QVERIFY(second.waitForStarted());
        // Past the start-up window's delay, so the main window has loaded too.
        QTest::qWait(3000);
        // The program is still running after the wait, so the snapshot difference is not masked by
        // an early exit.
        QCOMPARE(second.state(), QProcess::Running);
        second.kill();
        second.waitForFinished();
        // Any write, even of identical bytes, changes a modification time and fails this
        // comparison.
        QCOMPARE(snapshot(userDir), before);
    }

    // The first call makes the folder and shows one Information message naming it in native form;
    // the second finds it already there and says nothing.
    void firstStartTellsWhere() {
        QTemporaryDir home;
        const ProgramDirChoice choice{QDir(home.path()).filePath(QStringLiteral("data/Quorva")),
                                      ProgramDirSource::UserData};
        test::ScriptedPrompter prompter;
        QVERIFY(prepareProgramFolder(choice, prompter));
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Information);
        QVERIFY(prompter.lastText().contains(QDir::toNativeSeparators(choice.dir)));
        prompter.clear();
        QVERIFY(prepareProgramFolder(choice, prompter));
        QVERIFY(prompter.messages.isEmpty());
    }

    // An existing user's folder with a database missing is a failed open, never silently refilled; a folder
    // given by --data-dir or QUORVA_HOME is never made.
    void existingOrGivenFoldersAreLeftAlone_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("folderExists");
        // Databases are created and kvtmain.db then removed, giving an existing folder with a
        // database missing. The two given-folder rows start with no folder.
        QTest::newRow("user's folder without kvtmain.db") << int(ProgramDirSource::UserData) << true;
        QTest::newRow("--data-dir folder missing") << int(ProgramDirSource::CommandLine) << false;
        QTest::newRow("QUORVA_HOME folder missing") << int(ProgramDirSource::Environment) << false;
    }
    void existingOrGivenFoldersAreLeftAlone() {
        QFETCH(int, source);
        QFETCH(bool, folderExists);
        QTemporaryDir home;
        const QString dir = QDir(home.path()).filePath(QStringLiteral("Quorva"));
        if (folderExists) {
            QVERIFY(initDatabases(dir, false).ok);
            QVERIFY(QFile::remove(QDir(dir).filePath(QStringLiteral("kvtmain.db"))));
        }
        test::ScriptedPrompter prompter;
        // In every row the call returns true and shows nothing, and whether the folder exists is
        // unchanged.
        QVERIFY(prepareProgramFolder({dir, ProgramDirSource(source)}, prompter));
        QVERIFY(prompter.messages.isEmpty());
        QCOMPARE(QFileInfo::exists(dir), folderExists);

        AppContext ctx;
        ctx.programDir = dir;
        ctx.prompter = &prompter;
        QList<int> ended;
        // endProgram records the exit code instead of ending the test process.
        ctx.endProgram = [&](int code) { ended << code; };
        Timeconnectionclass main(ctx);
        // Opening fails and ends the program rather than creating kvtmain.db anew.
        QVERIFY(!main.openIfClosed());
        QVERIFY(!ended.isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("kvtmain.db"))));
    }

    // When the folder cannot be made the user is told why, and nothing half-made stays for the next start.
    void firstStartFailureIsReported() {
        QTemporaryDir home;
        const QString blocker = QDir(home.path()).filePath(QStringLiteral("data"));
        // A file named "data" blocks making data/Quorva, whatever the account's rights.
        touch(blocker); // a file where a folder must go: fails even for an administrator
        const ProgramDirChoice choice{QDir(blocker).filePath(QStringLiteral("Quorva")),
                                      ProgramDirSource::UserData};
        test::ScriptedPrompter prompter;
        // Failure returns false and shows one Critical message naming the folder; no partial
        // folder is left behind.
        QVERIFY(!prepareProgramFolder(choice, prompter));
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Critical);
        QVERIFY(prompter.lastText().contains(QDir::toNativeSeparators(choice.dir)));
        QVERIFY(!QFileInfo::exists(choice.dir));
    }
};

// No application window is needed in this process; the GUI runs only in the started children.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
