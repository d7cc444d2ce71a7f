#include "data/schema.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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

Run cli(const QStringList& args) {
    return quorva::test::runCli(args);
}

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList columnsOf(const QString& file, const QString& table) {
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"))) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                names << rec.fieldName(i);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return names;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initCreatesBothFilesWithEveryTable() {
        QTemporaryDir dir;
        const Run r = cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")});
        QCOMPARE(r.code, 0);
        const std::pair<QString, DatabaseFile> files[] = {
            {QStringLiteral("kvtmain.db"), DatabaseFile::Main},
            {QStringLiteral("kvtreps.db"), DatabaseFile::Reports}};
        for (const auto& [name, kind] : files) {
            const QString path = QDir(dir.path()).filePath(name);
            for (const TableDef& table : schemaTables(kind)) {
                QStringList expected;
                for (const ColumnDef& c : table.columns)
                    if (!c.serverOnly)
                        expected << c.name;
                QCOMPARE(columnsOf(path, table.name), expected);
            }
        }
        // The tables every later window reads are where they belong.
        QVERIFY(!columnsOf(QDir(dir.path()).filePath(QStringLiteral("kvtreps.db")),
                           QStringLiteral("Report_EstimationData"))
                     .isEmpty());
        QVERIFY(columnsOf(QDir(dir.path()).filePath(QStringLiteral("kvtmain.db")),
                          QStringLiteral("Report_EstimationData"))
                    .isEmpty());
    }

    void initRefusesWhenAFileExists_data() {
        QTest::addColumn<QStringList>("present");
        QTest::newRow("both") << QStringList{"kvtmain.db", "kvtreps.db"};
        QTest::newRow("main only") << QStringList{"kvtmain.db"};
        QTest::newRow("reports only") << QStringList{"kvtreps.db"};
    }
    void initRefusesWhenAFileExists() {
        QFETCH(QStringList, present);
        QTemporaryDir dir;
        QCOMPARE(cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")}).code, 0);
        const QStringList all{QStringLiteral("kvtmain.db"), QStringLiteral("kvtreps.db")};
        for (const QString& name : all)
            if (!present.contains(name))
                QFile::remove(QDir(dir.path()).filePath(name));
        QHash<QString, QByteArray> before;
        for (const QString& name : present)
            before[name] = digest(QDir(dir.path()).filePath(name));

        const Run again = cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")});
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
        f.exec(
            "insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_project_type, "
            "frq_vn_project_incharge, frq_vn_project_start_date, frq_vn_project_end_date, frq_vn_estime, "
            "frq_et_est_tech) values ('P2', 'Zeta', 'SDP', 'Ann', '2026-12-01', '2027-01-31', 120, 'SSU'), "
            "('P'' 1', 'Alpha', 'SDP', '', null, null, null, 'SSU')");
        const Run r = cli({"--data-dir", f.dir(), "projects", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
        QCOMPARE(rows.size(), 2);
        const QJsonObject alpha = rows[0].toObject();
        QCOMPARE(alpha["id"].toString(), QStringLiteral("P' 1"));
        QVERIFY(alpha["start"].isNull());
        QCOMPARE(alpha["estimate"].toDouble(), 0.0);
        const QJsonObject zeta = rows[1].toObject();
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
        f.exec("insert into ssu_dtls values ('Alpha', 'B', 'Big', 'Input', 80, 0, 0), "
               "('Alpha', 'A', 'Out', 'Output', 0, 0, 1)");
        const Run r = cli({"--data-dir", f.dir(), "ssu", "Alpha", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o["project"].toString(), QStringLiteral("Alpha"));
        QCOMPARE(o["size"].toDouble(), 16.19);
        QCOMPARE(o["time_unit"].toString(), QStringLiteral("PH per SSU"));
        QCOMPARE(o["weights"].toObject()["ade"].toDouble(), 0.35);
        QCOMPARE(o["weights"].toObject()["cde"].toDouble(), 1.25);
        const QJsonArray phases = o["phases"].toArray();
        QCOMPARE(phases.size(), 4);
        QCOMPARE(phases[0].toObject()["label"].toString(), QStringLiteral("Requirements Analysis"));
        QCOMPARE(phases[0].toObject()["productivity"].toString(), QStringLiteral("4"));
        QCOMPARE(phases[0].toObject()["effort"].toDouble(), 64.76);
        QCOMPARE(o["total_effort"].toDouble(), 323.8);
        QCOMPARE(o["per_fp"].toDouble(), 10.0);
        QCOMPARE(o["equivalent_fp"].toDouble(), 32.38);
        const QJsonArray elements = o["elements"].toArray();
        QCOMPARE(elements.size(), 2);
        const QJsonObject first = elements[0].toObject(); // by module
        QCOMPARE(first["sno"].toInt(), 1);
        QCOMPARE(first["module"].toString(), QStringLiteral("A"));
        QCOMPARE(first["normalized"].toDouble(), 1.25);
        QCOMPARE(first["ssu"].toDouble(), 0.19);
        QCOMPARE(f.count("ssu_summary"), 0); // nothing written without --save

        QCOMPARE(cli({"--data-dir", f.dir(), "ssu", "Alpha", "--save", "--json"}).code, 0);
        QCOMPARE(f.count("ssu_summary"), 1);
        QCOMPARE(f.scalar("select frq_vn_estime from project").toDouble(), 323.8);
        QCOMPARE(f.scalar("select frq_vn_equi_fp from project").toDouble(), 32.38);
    }

    void ssuOfAnUnknownProjectFails() {
        test::Fixture f;
        const Run r = cli({"--data-dir", f.dir(), "ssu", "Nobody", "--json"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Nobody"));
        QVERIFY(r.out.isEmpty());
        QVERIFY(cli({"--data-dir", f.dir(), "ssu", "--json"}).code != 0);
    }

    void missingDatabaseIsReported() {
        QTemporaryDir dir;
        const Run r = cli({"--data-dir", dir.path(), "projects"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Database Server may not be Running"));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("kvtmain.db")));
    }

    void summaryRebuildsAndPrints() {
        test::Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime, "
               "frq_vn_equi_fp, frq_vn_productivity) values ('Z9', 'Zed''s', 'SSU', 12.5, 3, null), "
               "('A1', 'Able', 'LOC', 1, null, 50), ('N1', 'Plain', null, null, null, null)");
        f.exec("insert into ssu_summary (ssu_prjname, ssu_size) values ('Zed''s', 40)");
        f.exec("insert into Trqvn_loc (Projid, frq_vn_exp_loc) values ('A1', 1000)");
        const Run r = cli({"--data-dir", f.dir(), "summary", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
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
        QCOMPARE(able.value("effort_pd").toDouble(), 20.0);
        const QJsonObject plain = rows.at(2).toObject();
        QVERIFY(plain.contains("technique") && plain.value("technique").isNull());
        QVERIFY(plain.value("size").isNull() && plain.value("effort_pd").isNull());
        // The rebuild wrote the LOC effort back.
        QCOMPARE(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'A1'").toDouble(),
                 20.0);

        const Run text = cli({"--data-dir", f.dir(), "summary"});
        QCOMPARE(text.code, 0);
        QVERIFY(text.out.contains("A1\tAble\tLOC\t\t1000\t20"));
    }

    void reportWritesPdfOrRefuses_data() {
        QTest::addColumn<QStringList>("args"); // after the data folder; "OUT" is the PDF path
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text"); // in the PDF, or in stderr when it fails
        QTest::newRow("summary") << QStringList{"report", "summary", "--pdf", "OUT"} << 0 << "Zed's";
        QTest::newRow("ssu") << QStringList{"report", "ssu", "Zed's", "--pdf", "OUT"} << 0 << "Acme Ltd";
        QTest::newRow("not ssu") << QStringList{"report", "ssu", "Able", "--pdf", "OUT"} << 1 << "not SSU";
        QTest::newRow("no project") << QStringList{"report", "ssu", "Nobody", "--pdf", "OUT"} << 1
                                    << "Nobody";
        QTest::newRow("folder missing")
            << QStringList{"report", "summary", "--pdf", "no/dir/x.pdf"} << 1 << "x.pdf";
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
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        args.replaceInStrings(QRegularExpression("^no/dir"), QDir(f.dir()).filePath("no/dir"));
        const Run r = cli(QStringList{"--data-dir", f.dir()} + args);
        QCOMPARE(r.code, code);
        if (code == 0) {
            QProcess p;
            p.start("pdftotext", {out, "-"});
            QVERIFY(p.waitForFinished(30000));
            QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(text));
        } else {
            QVERIFY2(QString::fromUtf8(r.err).contains(text), r.err.constData());
            QVERIFY(!QFile::exists(out));
        }
    }

    void helpExitsZero() {
        for (const char* word : {"--help", "help"}) {
            const Run r = cli({QString::fromLatin1(word)});
            QCOMPARE(r.code, 0);
            QVERIFY(r.out.contains("report summary --pdf FILE"));
        }
    }

    void unknownCommandFails() { QVERIFY(cli({QStringLiteral("frobnicate")}).code != 0); }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
