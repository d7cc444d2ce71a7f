/*
 * Runs the command-line program as a child process and checks its exit code, standard output,
 * standard error and the database files it leaves behind. Each test starts from an empty
 * QTemporaryDir or from a test::Fixture whose tables it fills with SQL, then calls cli and
 * inspects the result. The helpers hash a file and read a table's column names through a
 * short-lived SQLite connection. Across the tests, exit code 0 means success, 1 means a refused
 * request or a data error, and 2 means a usage error that is reported before any file is touched.
 */
#include "data/schema.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace quorva;

namespace {

using Run = quorva::test::CliRun;

// Thin wrapper so the tests read as command lines; the returned Run carries the exit code and the
// captured out and err bytes.
Run cli(const QStringList& args) {
    return quorva::test::runCli(args);
}

// SHA-256 of the whole file, used to prove a command left a file byte-for-byte untouched; an empty
// array comes back when the file can't be opened.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Returns the table's column names in declared order, or an empty list when the query fails, for
// example because the table doesn't exist in that file.
QStringList columnsOf(const QString& file, const QString& table) {
    QStringList names;
    {
        // The connection gets its own name, so it never replaces the default connection; the
        // enclosing block destroys db and q before removeDatabase, which Qt requires to drop the
        // connection without a still-in-use warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        // The result of open is not checked: if it fails, exec fails too and the list stays empty.
        db.open();
        QSqlQuery q(db);
        // "where 1=0" returns no rows, but the record still describes every column, so only
        // metadata is read.
        if (q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"))) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                names << rec.fieldName(i);
        }
    }
    // Removing the named connection lets the next call add "check" again without a
    // duplicate-connection warning.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return names;
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows that its partner
// of the same name runs once per row.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initCreatesBothFilesWithEveryTable() {
        QTemporaryDir dir;
        const Run r = cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")});
        QCOMPARE(r.code, 0);
        // Pairs each file name with the schema part it must contain, so both files are checked
        // against the same table definitions.
        const std::pair<QString, DatabaseFile> files[] = {
            {QStringLiteral("kvtmain.db"), DatabaseFile::Main},
            {QStringLiteral("kvtreps.db"), DatabaseFile::Reports}};
        for (const auto& [name, kind] : files) {
            const QString path = QDir(dir.path()).filePath(name);
            // Every table the schema lists for this file must exist with exactly its columns;
            // columns marked serverOnly are left out of the expected list.
            for (const TableDef& table : schemaTables(kind)) {
                QStringList expected;
                for (const ColumnDef& c : table.columns)
                    if (!c.serverOnly)
                        expected << c.name;
                // Comparing QStringLists checks the order as well as the names, so a reordered
                // column fails here.
                QCOMPARE(columnsOf(path, table.name), expected);
            }
        }
        // The tables every later window reads are where they belong.
        QVERIFY(!columnsOf(QDir(dir.path()).filePath(QStringLiteral("kvtreps.db")),
                           QStringLiteral("Report_EstimationData"))
                     .isEmpty());
        // An empty list here means the reports table is absent from the main file, because
        // columnsOf returns nothing for a missing table.
        QVERIFY(columnsOf(QDir(dir.path()).filePath(QStringLiteral("kvtmain.db")),
                          QStringLiteral("Report_EstimationData"))
                    .isEmpty());
    }

    // Each row names the files that still exist when init runs a second time; the others are
    // deleted first.
    void initRefusesWhenAFileExists_data() {
        QTest::addColumn<QStringList>("present");
        QTest::newRow("both") << QStringList{"kvtmain.db", "kvtreps.db"};
        QTest::newRow("main only") << QStringList{"kvtmain.db"};
        QTest::newRow("reports only") << QStringList{"kvtreps.db"};
    }
    void initRefusesWhenAFileExists() {
        QFETCH(QStringList, present);
        QTemporaryDir dir;
        // A first init makes real files, so the files left in place are genuine databases and not
        // empty placeholders.
        QCOMPARE(cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")}).code, 0);
        const QStringList all{QStringLiteral("kvtmain.db"), QStringLiteral("kvtreps.db")};
        for (const QString& name : all)
            if (!present.contains(name))
                QFile::remove(QDir(dir.path()).filePath(name));
        // Hashes taken before the second init show that a refused init does not rewrite the files
        // that are present.
        QHash<QString, QByteArray> before;
        for (const QString& name : present)
            before[name] = digest(QDir(dir.path()).filePath(name));

        const Run again = cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")});
        // Init must fail even when only one of the two files exists, and it must not create the
        // missing one, so the check for existing files runs before anything is written.
        QVERIFY(again.code != 0);
        QVERIFY(again.err.contains("already exists"));
        for (const QString& name : all) {
            const QString path = QDir(dir.path()).filePath(name);
            if (present.contains(name))
                QCOMPARE(digest(path), before[name]);
            else
                QVERIFY(!QFile::exists(path));
        }
    }

    // With --missing-only, init recreates the deleted reports file and leaves the existing main
    // file unchanged, as the matching digest before and after proves.
    void buildCreatesOnlyMissingFiles() {
        QTemporaryDir dir;
        QCOMPARE(cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")}).code, 0);
        const QString main = QDir(dir.path()).filePath(QStringLiteral("kvtmain.db"));
        const QString reports = QDir(dir.path()).filePath(QStringLiteral("kvtreps.db"));
        const QByteArray mainBefore = digest(main);
        QFile::remove(reports);
        QCOMPARE(cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init"),
                      QStringLiteral("--missing-only")})
                     .code,
                 0);
        QCOMPARE(digest(main), mainBefore);
        QVERIFY(QFile::exists(reports));
    }

    void projectsListsTheRegister() {
        test::Fixture f;
        // The second row's id uses SQL quote doubling, so the stored id is P' 1; it also has an
        // empty leader and null dates and estimate.
        f.exec(
            "insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_project_type, "
            "frq_vn_project_incharge, frq_vn_project_start_date, frq_vn_project_end_date, frq_vn_estime, "
            "frq_et_est_tech) values ('P2', 'Zeta', 'SDP', 'Ann', '2026-12-01', '2027-01-31', 120, 'SSU'), "
            "('P'' 1', 'Alpha', 'SDP', '', null, null, null, 'SSU')");
        const Run r = cli({"--data-dir", f.dir(), "projects", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
        // Alpha comes first even though it was inserted second; sorting by id ("P'" before "P2")
        // or by name gives the same order, so this test cannot tell which one is used.
        QCOMPARE(rows.size(), 2);
        const QJsonObject alpha = rows[0].toObject();
        QCOMPARE(alpha["id"].toString(), QStringLiteral("P' 1"));
        // A null date must come out as JSON null, not as an empty string.
        QVERIFY(alpha["start"].isNull());
        QCOMPARE(alpha["estimate"].toDouble(), 0.0);
        const QJsonObject zeta = rows[1].toObject();
        // QJsonObject keeps its keys sorted, so this checks the exact set of eight keys, not the
        // order in which they were printed.
        QCOMPARE(zeta.keys(),
                 (QStringList{"end", "estimate", "id", "leader", "name", "start", "technique", "type"}));
        QCOMPARE(zeta["start"].toString(), QStringLiteral("2026-12-01"));
        QCOMPARE(zeta["end"].toString(), QStringLiteral("2027-01-31"));
        QCOMPARE(zeta["leader"].toString(), QStringLiteral("Ann"));
        QCOMPARE(zeta["estimate"].toDouble(), 120.0);
        QCOMPARE(zeta["technique"].toString(), QStringLiteral("SSU"));
    }

    void ssuShowsTheEstimateAndSaves() {
        test::Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech) values ('P1', "
               "'Alpha', 'SSU')");
        // Module B is inserted before module A; the elements are listed by module, so A gets
        // serial number 1.
        f.exec("insert into ssu_dtls values ('Alpha', 'B', 'Big', 'Input', 80, 0, 0), "
               "('Alpha', 'A', 'Out', 'Output', 0, 0, 1)");
        const Run r = cli({"--data-dir", f.dir(), "ssu", "Alpha", "--json"});
        QCOMPARE(r.code, 0);
        // The elements are streamed; the text is still what QJsonDocument writes for the whole object.
        QCOMPARE(r.out, QJsonDocument::fromJson(r.out).toJson(QJsonDocument::Indented));
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o["project"].toString(), QStringLiteral("Alpha"));
        // The expected figures fit effort per phase = size × productivity (16.19 × 4 = 64.76), a
        // total of 323.8 over the four phases (16.19 × 20), and equivalent_fp = total_effort /
        // per_fp (323.8 / 10 = 32.38).
        QCOMPARE(o["size"].toDouble(), 16.19);
        QCOMPARE(o["time_unit"].toString(), QStringLiteral("PH per SSU"));
        QCOMPARE(o["weights"].toObject()["ade"].toDouble(), 0.35);
        QCOMPARE(o["weights"].toObject()["cde"].toDouble(), 1.25);
        const QJsonArray phases = o["phases"].toArray();
        QCOMPARE(phases.size(), 4);
        QCOMPARE(phases[0].toObject()["label"].toString(), QStringLiteral("Requirements Analysis"));
        QCOMPARE(phases[0].toObject()["productivity"].toDouble(), 4.0);
        QCOMPARE(phases[0].toObject()["effort"].toDouble(), 64.76);
        QCOMPARE(o["total_effort"].toDouble(), 323.8);
        QCOMPARE(o["per_fp"].toDouble(), 10.0);
        QCOMPARE(o["equivalent_fp"].toDouble(), 32.38);
        const QJsonArray elements = o["elements"].toArray();
        QCOMPARE(elements.size(), 2);
        const QJsonObject first = elements[0].toObject(); // by module
        QCOMPARE(first["sno"].toInt(), 1);
        QCOMPARE(first["module"].toString(), QStringLiteral("A"));
        // Element A has a count of 1 only in its last column, and 1 × the cde weight of 1.25 gives
        // the expected normalized value.
        QCOMPARE(first["normalized"].toDouble(), 1.25);
        QCOMPARE(first["ssu"].toDouble(), 0.19);
        QCOMPARE(f.count("ssu_summary"), 0); // nothing written without --save

        // With --save, one summary row is written and the project's estimate and equivalent FP are
        // updated to the shown totals.
        QCOMPARE(cli({"--data-dir", f.dir(), "ssu", "Alpha", "--save", "--json"}).code, 0);
        QCOMPARE(f.count("ssu_summary"), 1);
        QCOMPARE(f.scalar("select frq_vn_estime from project").toDouble(), 323.8);
        QCOMPARE(f.scalar("select frq_vn_equi_fp from project").toDouble(), 32.38);
    }

    void ssuOfAnUnknownProjectFails() {
        test::Fixture f;
        const Run r = cli({"--data-dir", f.dir(), "ssu", "Nobody", "--json"});
        // An unknown name exits with 1, names the project on stderr and prints nothing on stdout,
        // so a script can't mistake a partial document for a result.
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Nobody"));
        QVERIFY(r.out.isEmpty());
        // Leaving out the project name must fail too.
        QVERIFY(cli({"--data-dir", f.dir(), "ssu", "--json"}).code != 0);
    }

    void missingDatabaseIsReported() {
        QTemporaryDir dir;
        const Run r = cli({"--data-dir", dir.path(), "projects"});
        QCOMPARE(r.code, 1);
        // With no database in the folder, the command reports the connection message and must not
        // create kvtmain.db as a side effect of trying to open it.
        QVERIFY(r.err.contains("Database Server may not be Running"));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("kvtmain.db")));
    }

    void summaryRebuildsAndPrints() {
        test::Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime, "
               "frq_vn_equi_fp, frq_vn_productivity) values ('Z9', 'Zed''s', 'SSU', 12.5, 3, null), "
               "('A1', 'Able', 'LOC', 1, null, 50), ('N1', 'Plain', null, null, null, null)");
        // The summary size is looked up by project name, which again uses a doubled quote, not by
        // id.
        f.exec("insert into ssu_summary (ssu_prjname, ssu_size) values ('Zed''s', 40)");
        f.exec("insert into Trqvn_loc (Projid, frq_vn_exp_loc) values ('A1', 1000)");
        const Run r = cli({"--data-dir", f.dir(), "summary", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
        // The expected order is Z9, A1, N1, the insertion order; it is neither id order nor name
        // order.
        QCOMPARE(rows.size(), 3);
        const QJsonObject zed = rows.at(0).toObject();
        QCOMPARE(zed.value("id").toString(), QString("Z9"));
        QCOMPARE(zed.value("name").toString(), QString("Zed's"));
        QCOMPARE(zed.value("technique").toString(), QString("SSU"));
        QCOMPARE(zed.value("equivalent_fp").toDouble(), 3.0);
        QCOMPARE(zed.value("size").toDouble(), 40.0);
        QCOMPARE(zed.value("effort_pd").toDouble(), 12.5);
        const QJsonObject able = rows.at(1).toObject();
        QVERIFY(able.value("equivalent_fp").isNull());
        // The LOC effort is rebuilt as the expected LOC divided by the productivity, 1000 / 50 =
        // 20, which replaces the stored 1.
        QCOMPARE(able.value("effort_pd").toDouble(), 20.0);
        const QJsonObject plain = rows.at(2).toObject();
        // A missing technique is kept as an explicit null key rather than dropped from the object.
        QVERIFY(plain.contains("technique") && plain.value("technique").isNull());
        QVERIFY(plain.value("size").isNull() && plain.value("effort_pd").isNull());
        // The rebuild wrote the LOC effort back.
        QCOMPARE(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'A1'").toDouble(),
                 20.0);

        const Run text = cli({"--data-dir", f.dir(), "summary"});
        QCOMPARE(text.code, 0);
        // The text form is tab-separated: id, name, technique, an empty equivalent FP, the size
        // (here the LOC count 1000) and the effort.
        QVERIFY(text.out.contains("A1\tAble\tLOC\t\t1000\t20"));
    }

    void reportWritesPdfOrRefuses_data() {
        // Each row gives the command words, the expected exit code, and text to find in the PDF on
        // success or on stderr on failure.
        QTest::addColumn<QStringList>("args"); // after the data folder; "OUT" is the PDF path
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text"); // in the PDF, or in stderr when it fails
        QTest::newRow("summary") << QStringList{"report", "summary", "--pdf", "OUT"} << 0 << "Zed's";
        // The SSU report must carry the company name stored in trqvn_companydetails by the
        // fixture.
        QTest::newRow("ssu") << QStringList{"report", "ssu", "Zed's", "--pdf", "OUT"} << 0 << "Acme Ltd";
        QTest::newRow("not ssu") << QStringList{"report", "ssu", "Able", "--pdf", "OUT"} << 1 << "not SSU";
        QTest::newRow("no project") << QStringList{"report", "ssu", "Nobody", "--pdf", "OUT"} << 1
                                    << "Nobody";
        // The parent folder does not exist, so writing fails with exit 1 and the message names the
        // file.
        QTest::newRow("folder missing")
            << QStringList{"report", "summary", "--pdf", "no/dir/x.pdf"} << 1 << "x.pdf";
        // Leaving out --pdf or giving an unknown report kind is a usage error (2), not a data
        // error (1).
        QTest::newRow("no --pdf") << QStringList{"report", "summary"} << 2 << "--pdf";
        QTest::newRow("unknown kind") << QStringList{"report", "weekly", "--pdf", "OUT"} << 2 << "weekly";
    }
    void reportWritesPdfOrRefuses() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, text);
        test::Fixture f;
        f.exec("insert into trqvn_companydetails (frq_vn_companyname) values ('Acme Ltd')");
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech) values "
               "('Z9', 'Zed''s', 'SSU'), ('A1', 'Able', 'LOC')");
        f.exec("insert into ssu_dtls values ('Zed''s', 'Core', 'Login', 'Input', 5, 1, 1)");
        const QString out = QDir(f.dir()).filePath("out.pdf");
        // Only the exact word OUT is replaced, so the PDF lands inside the fixture folder.
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        // The missing folder is placed inside the fixture folder, so the test never depends on the
        // working directory.
        args.replaceInStrings(QRegularExpression("^no/dir"), QDir(f.dir()).filePath("no/dir"));
        const Run r = cli(QStringList{"--data-dir", f.dir()} + args);
        QCOMPARE(r.code, code);
        if (code == 0) {
            QProcess p;
            // The PDF's text is extracted with the external pdftotext tool, which must be on PATH;
            // "-" sends its output to stdout.
            p.start("pdftotext", {out, "-"});
            QVERIFY(p.waitForFinished(30000));
            QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(text));
        } else {
            QVERIFY2(QString::fromUtf8(r.err).contains(text), r.err.constData());
            // A refused report must not leave a file at the output path.
            QVERIFY(!QFile::exists(out));
        }
    }

    void helpExitsZero() {
        // The word help and the option --help must both print the general usage and exit with 0.
        for (const char* word : {"--help", "help"}) {
            const Run r = cli({QString::fromLatin1(word)});
            QCOMPARE(r.code, 0);
            QVERIFY(r.out.contains("report summary --pdf FILE"));
        }
    }

    void unknownCommandFails() { QVERIFY(cli({QStringLiteral("frobnicate")}).code != 0); }

    void versionIsOneLine() {
        const Run r = cli({"--version"});
        QCOMPARE(r.code, 0);
        // Version output is exactly one line with a three-part number and nothing else, so scripts
        // can parse it.
        QVERIFY2(QRegularExpression("^quorva-cli \\d+\\.\\d+\\.\\d+\n$")
                     .match(QString::fromUtf8(r.out))
                     .hasMatch(),
                 r.out.constData());
        QVERIFY(r.err.isEmpty());
        // An extra word after --version is a usage error.
        QCOMPARE(cli({"--version", "extra"}).code, 2);

        // The window program answers without a display, before it builds its application.
        const QString gui = QFileInfo(qEnvironmentVariable("QUORVA_CLI")).dir().filePath("quorva");
        for (const char* option : {"--version", "--help"}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // With every display variable removed, the window program can only succeed if it
            // answers --version and --help before creating its GUI application.
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(QString::fromLatin1(name));
            p.setProcessEnvironment(env);
            p.start(gui, {QString::fromLatin1(option)});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            if (QByteArray(option) == "--version")
                QVERIFY2(QRegularExpression("^quorva \\d+\\.\\d+\\.\\d+\n$").match(text).hasMatch(),
                         qPrintable(text));
            else
                QVERIFY(text.startsWith("usage: quorva"));
        }
    }

    // Every command answers --help with its own usage and touches nothing: the folder stays empty.
    void commandHelpDoesNothingElse_data() {
        // Each row gives the command line, ending in a help option, and a usage line that its help
        // must contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");
        QTest::newRow("init") << QStringList{"init", "--help"} << "init [--missing-only]";
        // Options given before --help are not checked or used; help wins.
        QTest::newRow("projects add")
            << QStringList{"projects", "add", "--id", "P", "--help"} << "projects add --id ID";
        // The short -h works too, and help for one ssu action prints the usage of all ssu actions,
        // including import.
        QTest::newRow("ssu add") << QStringList{"ssu", "X", "add", "-h"} << "ssu NAME import FILE.csv";
        QTest::newRow("migrate") << QStringList{"migrate", "--help"} << "migrate --to-ini FILE";
        // Report help covers every report kind, including schedule, not only the one named.
        QTest::newRow("report") << QStringList{"report", "summary", "--pdf", "x.pdf", "--help"}
                                << "report schedule NAME";
        QTest::newRow("holidays") << QStringList{"holidays", "export", "x.ics", "--help"}
                                  << "holidays export FILE.ics";
        QTest::newRow("schedule") << QStringList{"schedule", "--help"} << "schedule NAME [--analysts N]";
    }
    // An empty folder afterwards shows that asking for help neither opens nor creates a database.
    void commandHelpDoesNothingElse() {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        QTemporaryDir dir;
        const Run r = cli(QStringList{"--data-dir", dir.path()} + args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(usage.toUtf8()), r.out.constData());
        // A line from another command's usage shows that the general usage was printed instead of
        // this command's own.
        QVERIFY(!r.out.contains("cost-items add")); // its own usage, not everyone's
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void unknownArgumentsAreRefused_data() {
        // Each row must fail during argument parsing, before any database is opened.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("init option") << QStringList{"init", "--force"};
        QTest::newRow("init word") << QStringList{"init", "now"};
        QTest::newRow("projects word") << QStringList{"projects", "all"};
        QTest::newRow("projects option") << QStringList{"projects", "--csv"};
        QTest::newRow("projects add option")
            << QStringList{"projects", "add", "--id", "P", "--name", "N", "--type", "SDP", "--colour", "red"};
        QTest::newRow("projects add value missing")
            << QStringList{"projects", "add", "--id", "P", "--name", "N", "--type"};
        QTest::newRow("projects add word")
            << QStringList{"projects", "add", "--id", "P", "--name", "N", "--type", "SDP", "extra"};
        QTest::newRow("projects edit --id") << QStringList{"projects", "edit", "P", "--id", "Q"};
        // A date that is not in ISO form is a usage error, while well-formed dates in the wrong
        // order are data errors (exit 1) in projectEntryIsCheckedAsInTheRegister.
        QTest::newRow("projects add bad date") << QStringList{
            "projects", "add", "--id", "P", "--name", "N", "--type", "SDP", "--end", "31.12.2099"};
        QTest::newRow("projects add hours") << QStringList{"projects", "add",    "--id", "P",       "--name",
                                                           "N",        "--type", "SDP",  "--hours", "40000"};
        // The completion test offers --technique for projects add, so here the value LOC is what
        // is refused.
        QTest::newRow("projects add technique") << QStringList{
            "projects", "add", "--id", "P", "--name", "N", "--type", "SDP", "--technique", "LOC"};
        QTest::newRow("ssu option") << QStringList{"ssu", "X", "--xml"};
        QTest::newRow("ssu add count") << QStringList{
            "ssu", "X", "add", "--module", "M", "--element", "E", "--nature", "Input", "--nde", "1e3"};
        QTest::newRow("ssu add nature") << QStringList{
            "ssu", "X", "add", "--module", "M", "--element", "E", "--nature", "input", "--nde", "1"};
        QTest::newRow("ssu remove number") << QStringList{"ssu", "X", "remove", "first"};
        QTest::newRow("ssu import two files") << QStringList{"ssu", "X", "import", "a.csv", "b.csv"};
        QTest::newRow("ssu element option without add") << QStringList{"ssu", "X", "--module", "M"};
        QTest::newRow("summary") << QStringList{"summary", "--all"};
        QTest::newRow("report") << QStringList{"report", "summary", "--pdf", "x.pdf", "--landscape"};
        QTest::newRow("cost-items") << QStringList{"cost-items", "--csv"};
        QTest::newRow("cost") << QStringList{"cost", "X", "--discount", "5"};
        QTest::newRow("holidays") << QStringList{"holidays", "--year", "2027"};
        QTest::newRow("schedule") << QStringList{"schedule", "X", "--testers", "2"};
        QTest::newRow("copy") << QStringList{"copy", "--from", "A", "--to", "B", "C"};
        QTest::newRow("migrate") << QStringList{"migrate", "--to-ini", "x.ini", "--dry-run"};
        QTest::newRow("help") << QStringList{"help", "projects"};
        // "-5" is read as an unknown option rather than a negative number, so it is a usage error.
        QTest::newRow("negative number") << QStringList{"cost-items", "add", "Licences", "-5"};
    }
    void unknownArgumentsAreRefused() {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const Run r = cli(QStringList{"--data-dir", dir.path()} + args);
        // Exit 2 with the usage on stderr, nothing on stdout and an empty folder: the arguments
        // are rejected before the missing-database error (exit 1) could be reached.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("usage:"));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // The register's rules and messages hold for a script as for the window; nothing is stored.
    void projectEntryIsCheckedAsInTheRegister_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Yesterday in ISO form, so the end-date row fails on any day the test runs.
        const QString past = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        QTest::newRow("blank name") << QStringList{"add", "--id", "P9", "--name", " ", "--type", "SDP"}
                                    << "Enter the Project Name";
        QTest::newRow("blank id") << QStringList{"add", "--id", " ", "--name", "N", "--type", "SDP"}
                                  << "Enter the Project ID";
        QTest::newRow("blank type") << QStringList{"add", "--id", "P9", "--name", "N", "--type", ""}
                                    << "Select the Project Type";
        // 51 characters is one more than the 50-character limit in the message.
        QTest::newRow("long id") << QStringList{"add",    "--id", QString(51, 'x'), "--name", "N",
                                                "--type", "SDP"}
                                 << "Maximum You can Enter 50 Characters only...!";
        QTest::newRow("start after end")
            << QStringList{"add", "--id",    "P9",         "--name", "N",         "--type",
                           "SDP", "--start", "2099-02-01", "--end",  "2099-01-31"}
            << "Start date should be less than the end date";
        QTest::newRow("end passed") << QStringList{"add", "--id",    "P9",         "--name", "N", "--type",
                                                   "SDP", "--start", "2020-01-01", "--end",  past}
                                    << "End date should be greater than or equal to system date";
        // P1 is the fixture's existing project, so adding it again is a duplicate.
        QTest::newRow("duplicate id")
            << QStringList{"add", "--id", "P1", "--name", "N", "--type", "SDP"} << "registered already";
        QTest::newRow("edit unknown") << QStringList{"edit", "P9", "--name", "N"} << "P9";
        // Editing only the name still fails, because the stored end date 2020-06-30 has passed; an
        // edit checks the whole record, not just the changed fields.
        QTest::newRow("edit keeps a passed end") << QStringList{"edit", "P1", "--name", "N"}
                                                 << "End date should be greater than or equal to system date";
    }
    // Every row must exit with 1, print its message on stderr, and leave the single Alpha row
    // unchanged.
    void projectEntryIsCheckedAsInTheRegister() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        test::Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_project_type, "
               "frq_vn_project_start_date, frq_vn_project_end_date, frq_et_est_tech) values "
               "('P1', 'Alpha', 'SDP', '2020-01-01', '2020-06-30', 'SSU')");
        const Run r = cli(QStringList{"--data-dir", f.dir(), "projects"} + args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QCOMPARE(f.count("project"), 1);
        QCOMPARE(f.scalar("select frq_vn_project_name from project").toString(), QStringLiteral("Alpha"));
    }

    // The completion script is bash, and offers what the command table names.
    void bashCompletionCompletes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("offered");
        // Each row is a partial command line and one word the completion must offer for its last
        // word.
        QTest::newRow("commands") << "quorva-cli pro"
                                  << "projects";
        QTest::newRow("after the folder") << "quorva-cli --data-dir /tmp hol"
                                          << "holidays";
        QTest::newRow("actions") << "quorva-cli ssu Billing im"
                                 << "import";
        QTest::newRow("options") << "quorva-cli projects add --tech"
                                 << "--technique";
        QTest::newRow("choices") << "quorva-cli ssu Billing add --nature O"
                                 << "Output";
    }
    void bashCompletionCompletes() {
        QFETCH(QString, line);
        QFETCH(QString, offered);
        // The completion script is what "help --bash-completion" prints; it is saved to a file so
        // bash can source it.
        const Run script = cli({"help", "--bash-completion"});
        QCOMPARE(script.code, 0);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("quorva-cli");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script.out);
        file.close();
        // The driver sources the script, splits the line into COMP_WORDS, points COMP_CWORD at the
        // last word, calls _quorva_cli and prints COMPREPLY one word per line; read -ra drops a
        // trailing space, so every row ends in a partial word.
        const QString driver = QStringLiteral(
            "source \"$1\"; read -ra COMP_WORDS <<< \"$2\"; COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
            "_quorva_cli; printf '%s\\n' \"${COMPREPLY[@]}\"");
        QProcess bash;
        // With bash -c, the word "bash" becomes $0, so the script path is $1 and the command line
        // is $2, as the driver expects.
        bash.start("bash", {"-c", driver, "bash", path, line});
        QVERIFY(bash.waitForFinished(30000));
        QCOMPARE(bash.exitCode(), 0);
        const QStringList words =
            QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The offered word only has to be among the candidates, so other matches may appear as
        // well.
        QVERIFY2(words.contains(offered), qPrintable(words.join(' ')));
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so the suite runs without a display; the moc
// include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
