// The whole road of an estimate through quorva-cli alone, on a fresh folder, checked against what the
// windows' logic computes from the same databases.
#include "admin/projectstore.h"
#include "core/numbers.h"
#include "cost/coststore.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"
#include "reports/summarybuilder.h"
#include "schedule/schedulestore.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace quorva;

namespace {

using Run = test::CliRun;

// Runs the command-line tool with --data-dir set to the fixture's folder, so every call reads and
// writes that fixture's databases and nothing else.
Run cli(test::Fixture& f, const QStringList& args) {
    return test::runCli(QStringList{"--data-dir", f.dir()} + args);
}

// If standard output is not a JSON object, fromJson gives a null document and this returns an
// empty object, so later lookups yield zeros or empty strings and the comparisons fail.
QJsonObject object(const Run& r) {
    return QJsonDocument::fromJson(r.out).object();
}

// QVERIFY returns only from this helper. A failed open is recorded against the test, but the
// caller keeps running with no file written.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// pdftotext writes the text to standard output when the target is "-". If the tool is missing or
// runs past 30 seconds, the result is empty or partial, and the caller's contains check fails.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every row of the element table, as text, to see that nothing changed.
QStringList elementRows(test::Fixture& f) {
    // Reads seven columns in a fixed order, so two snapshots taken before and after an import
    // compare row by row as plain strings.
    QSqlQuery q(f.db());
    q.exec("select ssu_prjname, ssu_module, ssu_pe, ssu_nature, ssu_nde, ssu_ade, ssu_cde from ssu_dtls "
           "order by ssu_prjname, ssu_module, ssu_pe, ssu_nature");
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << q.value(i).toString();
        rows << cells.join('|');
    }
    return rows;
}

// The CSV mixes a quoted field holding a comma, a blank line, a CRLF ending and an empty ade
// field. The test expects four elements from it, with the quoted name kept whole and the blank
// line skipped.
const QByteArray kElements = "module,element,nature,nde,ade,cde\n"
                             "Billing,Invoice entry,Input,12,30,4\n"
                             "Billing,\"Invoice list, by month\",Output,20,10,2\n"
                             "\n"
                             "Customers,Customer file,Associated,8,25,0\r\n"
                             "Customers,Customer lookup,Input,3,,1\n";

} // namespace

class TestRoad : public QObject {
    Q_OBJECT

private slots:
    // Drives one project through every command in turn. Each stage is checked against the store or
    // calculation classes run on the same databases.
    void scriptTakesAProjectFromNothingToItsFiles() {
        test::Fixture f(false);
        QVERIFY(
            QFile::copy(QUORVA_SOURCE_DIR "/resources/Export.xlsx", QDir(f.dir()).filePath("Export.xlsx")));
        // Export.xlsx is copied into the folder before init runs.
        QCOMPARE(cli(f, {"init"}).code, 0);

        // Register.
        const Run add = cli(f, {"projects", "add", "--id", "B-1", "--name", "Billing", "--type", "SDP",
                                "--start", "2027-01-04", "--end", "2099-12-31", "--leader", "Ann"});
        QVERIFY2(add.code == 0, add.err.constData());
        // Reusing the id B-1 is refused with exit code 1, even with a different name.
        QCOMPARE(cli(f, {"projects", "add", "--id", "B-1", "--name", "Other", "--type", "SDP"}).code, 1);
        // Only type and hours are given. The checks below show that name, leader and start survive
        // the edit, technique reads SSU, and the 120 hours land in the estimate.
        QCOMPARE(cli(f, {"projects", "edit", "B-1", "--type", "QMP", "--hours", "120"}).code, 0);
        const std::optional<ProjectHeader> header = ProjectStore::findById(f.db(), "B-1");
        QVERIFY(header);
        QCOMPARE(header->name, QStringLiteral("Billing"));
        QCOMPARE(header->type, QStringLiteral("QMP"));
        QCOMPARE(header->incharge, QStringLiteral("Ann"));
        QCOMPARE(header->start, QDate(2027, 1, 4));
        QCOMPARE(header->technique, QStringLiteral("SSU"));
        QCOMPARE(numberOf(header->estimate), 120.0);

        // Elements from a CSV, one more by hand, one removed by its number.
        const QString csv = QDir(f.dir()).filePath("elements.csv");
        writeFile(csv, kElements);
        // Imports the four CSV rows. The hand-added Aging element then makes five.
        const Run imported = cli(f, {"ssu", "Billing", "import", csv});
        QVERIFY2(imported.code == 0, imported.err.constData());
        QCOMPARE(cli(f, {"ssu", "Billing", "add", "--module", "Reports", "--element", "Aging", "--nature",
                         "Output", "--nde", "7"})
                     .code,
                 0);
        QJsonObject ssu = object(cli(f, {"ssu", "Billing", "--json"}));
        QJsonArray elements = ssu["elements"].toArray();
        // Element order follows the import. Index 1 is the quoted name with its comma kept, and
        // index 3 is Customer lookup.
        QCOMPARE(elements.size(), 5);
        QCOMPARE(elements[1].toObject()["name"].toString(), QStringLiteral("Invoice list, by month"));
        QCOMPARE(elements[3].toObject()["name"].toString(), QStringLiteral("Customer lookup"));
        // Element numbers start at 1, so "remove 4" drops Customer lookup. That leaves four, so
        // "remove 5" is out of range and exits with 1.
        QCOMPARE(cli(f, {"ssu", "Billing", "remove", "4"}).code, 0);
        QCOMPARE(cli(f, {"ssu", "Billing", "remove", "5"}).code, 1);

        // Size and effort, as the SSU window computes them from the stored elements, then saved.
        const Run saved = cli(f, {"ssu", "Billing", "--save", "--json"});
        QCOMPARE(saved.code, 0);
        ssu = object(saved);
        elements = ssu["elements"].toArray();
        QCOMPARE(elements.size(), 4);
        const SsuSheet sheet = SsuStore::storedSheet(f.db(), "Billing");
        QCOMPARE(ssu["size"].toDouble(), leadingNumber(sheet.size));
        QCOMPARE(ssu["size"].toDouble(),
                 computeSize(SsuStore::listElements(f.db(), "Billing"), kDefaultWeightAde, kDefaultWeightCde));
        QCOMPARE(ssu["total_effort"].toDouble(), leadingNumber(sheet.total));
        QVERIFY(ssu["phases"].toArray()[0].toObject()["productivity"].isDouble());
        // Saving the sheet overwrites the project's estimate. The 120 hours set earlier are
        // replaced by the sheet's total effort.
        QCOMPARE(numberOf(ProjectStore::findById(f.db(), "B-1")->estimate), leadingNumber(sheet.total));

        // Cost: the effort comes from the rebuilt summary, as in the cost window.
        QCOMPARE(cli(f, {"cost-items", "add", "Licences", "500"}).code, 0);
        const Run cost =
            cli(f, {"cost", "Billing", "--cost-per-pd", "300", "--add", "Licences=2", "--save", "--json"});
        QVERIFY2(cost.code == 0, cost.err.constData());
        const QJsonObject costing = object(cost);
        // The summary in the reports database is rebuilt before summaryEffort is read, so the
        // expected effort comes from the same source the cost window uses. With 300 per
        // person-day, for example, 10 pd gives a cost of effort of 3000 and a project cost of
        // 4000.
        estimationdata(f.db(), f.reportsDb());
        const double effortPd = numberOf(*CostingStore::summaryEffort(f.reportsDb(), "Billing"));
        QCOMPARE(costing["effort_pd"].toDouble(), effortPd);
        QVERIFY(effortPd > 0);
        QCOMPARE(costing["cost_of_effort"].toDouble(), costing["effort_pd"].toDouble() * 300);
        QCOMPARE(costing["project_cost"].toDouble(), costing["cost_of_effort"].toDouble() + 1000);
        // --save persists the per-person-day rate on the project row.
        QCOMPARE(numberOf(f.scalar("select frq_vn_pd_cost from project where frq_vn_project_id = 'B-1'")),
                 300.0);

        // Holidays and the schedule, checked against a schedule session on the same rows.
        QCOMPARE(cli(f, {"holidays", "add", "2027-01-06"}).code, 0);
        const QString out = QDir(f.dir()).filePath("out");
        QVERIFY(QDir().mkpath(out));
        const QString xml = QDir(out).filePath("billing.xml");
        const Run schedule =
            cli(f, {"schedule", "Billing", "--analysts", "2", "--programmers", "3", "--start", "2027-01-04",
                    "--save", "--export", out, "--export-mspdi", xml, "--json"});
        QVERIFY2(schedule.code == 0, schedule.err.constData());
        const QJsonObject plan = object(schedule);
        // A ScheduleSession on the rows just saved must reproduce the CLI's total, each phase's
        // effort, start and end dates, and the end of the last detailed activity.
        ScheduleSession session(f.db());
        QVERIFY(session.choose("Billing", QDate(2027, 1, 1)));
        QCOMPARE(plan["total_pd"].toDouble(), session.phases().total);
        const QJsonArray phases = plan["phases"].toArray();
        QCOMPARE(phases.size(), int(session.phases().rows.size()));
        for (int i = 0; i < phases.size(); ++i) {
            QCOMPARE(phases[i].toObject()["effort"].toDouble(), double(session.phases().rows[i].effort));
            QCOMPARE(phases[i].toObject()["start"].toString(),
                     session.phases().rows[i].start.toString(Qt::ISODate));
            QCOMPARE(phases[i].toObject()["end"].toString(),
                     session.phases().rows[i].end.toString(Qt::ISODate));
        }
        const std::vector<ActivityRow> detailed = session.detailed();
        QCOMPARE(plan["detailed"].toArray().last().toObject()["end"].toString(),
                 detailed.back().end.toString(Qt::ISODate));
        // The export path reported in the JSON and the MSPDI file must both exist and be
        // non-empty.
        QVERIFY(QFileInfo(plan["export"].toString()).size() > 0);
        QVERIFY(QFileInfo(xml).size() > 0);

        // Exports and reports, to files and to standard output.
        const Run ics = cli(f, {"holidays", "export", "-"});
        QCOMPARE(ics.code, 0);
        QVERIFY(ics.out.startsWith("BEGIN:VCALENDAR"));
        // The holiday shows up in the calendar in its compact date form.
        QVERIFY(ics.out.contains("20270106"));
        QVERIFY(!QFile::exists(QDir(f.dir()).filePath("-")));
        const Run pdf = cli(f, {"report", "schedule", "Billing", "--pdf", "-"});
        QCOMPARE(pdf.code, 0);
        QVERIFY(pdf.out.startsWith("%PDF-"));
        QVERIFY(pdf.out.trimmed().endsWith("%%EOF"));
        // The summary report takes no project argument, while ssu and cost need the project name.
        // Each PDF's extracted text must mention Billing.
        for (const char* kind : {"summary", "ssu", "cost"}) {
            const QString file = QDir(out).filePath(QString::fromLatin1(kind) + ".pdf");
            QStringList args{"report", QString::fromLatin1(kind)};
            if (QByteArray(kind) != "summary")
                args << "Billing";
            QCOMPARE(cli(f, args + QStringList{"--pdf", file}).code, 0);
            QVERIFY2(pdfText(file).contains("Billing"), kind);
        }

        // Copy into a second project registered by the script.
        QCOMPARE(cli(f, {"projects", "add", "--id", "B-2", "--name", "Billing II", "--type", "SDP", "--end",
                         "2099-12-31"})
                     .code,
                 0);
        // The copy must carry the four remaining elements and the same size into Billing II.
        QCOMPARE(cli(f, {"copy", "--from", "Billing", "--to", "Billing II"}).code, 0);
        const QJsonObject copy = object(cli(f, {"ssu", "Billing II", "--json"}));
        QCOMPARE(copy["size"].toDouble(), ssu["size"].toDouble());
        QCOMPARE(copy["elements"].toArray().size(), 4);
    }

    void csvWithABadRowChangesNothing_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const QByteArray header = "module,element,nature,nde,ade,cde\n";
        const QByteArray good = "Billing,Invoice entry,Input,12,30,4\n";
        QTest::newRow("nature") << header + good + "Billing,Refund,Outbound,1,2,3\n" << 3 << "Nature";
        QTest::newRow("letters in a count") << header + good + "Billing,Refund,Input,1,2x,3\n" << 3 << "ADE";
        QTest::newRow("four digits") << header + good + good + "Billing,Refund,Input,1000,2,3\n"
                                     << 4 << "NDE";
        QTest::newRow("negative") << header + "Billing,Refund,Input,-1,2,3\n" << 2 << "NDE";
        QTest::newRow("no counts") << header + good + "Billing,Refund,Input,,,\n" << 3 << "atleast one";
        QTest::newRow("blank element") << header + "Billing,  ,Input,1,2,3\n"
                                       << 2 << "Process Element Name is blank";
        QTest::newRow("blank module") << header + "\n\n,Refund,Input,1,2,3\n" << 4 << "Module Name is blank";
        QTest::newRow("short row") << header + good + "Billing,Refund,Input,1,2\n" << 3 << "5 fields";
        QTest::newRow("open quote") << header + "Billing,\"Refund,Input,1,2,3\n" << 2 << "quoted";
        QTest::newRow("long element") << header + "Billing," + QByteArray(51, 'x') + ",Input,1,2,3\n"
                                      << 2 << "50";
        QTest::newRow("header") << QByteArray("module,name,nature,nde,ade,cde\n") + good << 1 << "header";
    }
    // One element row is seeded before the import. Even when a good row precedes the bad one, the
    // import must exit with 1, name the line and message, and leave the element table exactly as
    // it was.
    void csvWithABadRowChangesNothing() {
        QFETCH(QByteArray, csv);
        QFETCH(int, line);
        QFETCH(QString, message);
        test::Fixture f;
        f.exec(
            "insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech) values (?, ?, ?)",
            {"B-1", "Billing", "SSU"});
        // The insert is positional: project, module, element, nature, then the three counts.
        f.exec("insert into ssu_dtls values (?, ?, ?, ?, ?, ?, ?)",
               {"Billing", "Billing", "Invoice entry", "Input", 1, 1, 1});
        const QStringList before = elementRows(f);
        const QString path = QDir(f.dir()).filePath("bad.csv");
        writeFile(path, csv);
        const Run r = cli(f, {"ssu", "Billing", "import", path});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("line %1:").arg(line).toUtf8()), r.err.constData());
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QCOMPARE(elementRows(f), before);
    }
};

// Runs the tests without a GUI application object, so the suite needs no display.
QTEST_GUILESS_MAIN(TestRoad)
#include "test_road.moc"
