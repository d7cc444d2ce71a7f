/*
 * Tests the command-line program by running it as a separate process against a fresh data folder
 * from each Fixture, then checking its exit code, standard output, standard error and the database
 * rows it leaves behind. The holidays case covers adding, listing, exporting to an iCalendar file
 * and importing into a second folder. The schedule case covers phase overrides, --save, --export
 * and --export-mspdi. The report case reads the PDF back through pdftotext and pdfimages. In these
 * runs, exit code 0 means success, 1 a refused value and 2 an argument that cannot be parsed.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QTest>

using namespace quorva;
using quorva::test::Fixture;

namespace {

using Run = quorva::test::CliRun;

// Putting --data-dir first makes every run read and write only the fixture's folder, so cases
// cannot see each other's data.
Run cli(const Fixture& f, QStringList args) {
    return quorva::test::runCli(QStringList{"--data-dir", f.dir()} + args);
}

} // namespace

class TestScheduleCli : public QObject {
    Q_OBJECT

private slots:
    void holidaysListAndAdd() {
        Fixture f;
        // 8 January is added before 3 January; the JSON list later shows them in that order with
        // sno 1 for the 8th, so the listing follows insertion and not date order.
        QCOMPARE(cli(f, {"holidays", "add", "2004-01-08"}).code, 0);
        QCOMPARE(cli(f, {"holidays", "add", "2004-01-03"}).code, 0);
        // A repeated date exits 1 with the message on standard error and stores no second row, so
        // the table still holds 2.
        const Run dup = cli(f, {"holidays", "add", "2004-01-08"});
        QCOMPARE(dup.code, 1);
        QCOMPARE(dup.err.trimmed(), QByteArray("Already a holiday"));
        QCOMPARE(f.count("trqvn_holidays"), 2);
        // A date not written as yyyy-MM-dd exits 2, apart from the 1 given for a value that parses
        // but is refused.
        QCOMPARE(cli(f, {"holidays", "add", "8 Jan"}).code, 2);

        const Run list = cli(f, {"holidays", "--json"});
        QCOMPARE(list.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(list.out).array();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toObject()["sno"].toInt(), 1);
        QCOMPARE(rows[0].toObject()["date"].toString(), QStringLiteral("2004-01-08"));
        QCOMPARE(rows[1].toObject()["date"].toString(), QStringLiteral("2004-01-03"));

        // Out to a calendar file and into another program folder.
        const QString ics = f.dir() + "/h.ics";
        // The export goes to a file in the first folder, and a second Fixture with its own data
        // folder imports it.
        QCOMPARE(cli(f, {"holidays", "export", ics}).code, 0);
        Fixture other;
        // --from and --to bound the years taken from the file; both are 2004 here, so both
        // exported days qualify.
        const Run in = cli(other, {"holidays", "import", ics, "--from", "2004", "--to", "2004"});
        QCOMPARE(in.code, 0);
        QVERIFY(in.out.contains("2 holidays added, 0 duplicates skipped"));
        // Importing the same file again counts every day as a duplicate and adds nothing.
        QCOMPARE(cli(other, {"holidays", "import", ics, "--from", "2004", "--to", "2004"}).out.trimmed(),
                 QByteArray("0 holidays added, 2 duplicates skipped"));
        // Without years, this year and the next: the 2004 days are not imported at all.
        QCOMPARE(cli(other, {"holidays", "import", ics}).out.trimmed(),
                 QByteArray("0 holidays added, 0 duplicates skipped"));
        // The file's text is not a calendar, so the importer must refuse it by its content and not
        // by its name.
        const QString notCalendar = f.dir() + "/notes.txt";
        {
            QFile junk(notCalendar);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("SQLite format 3\0 and no calendar at all");
        }
        // The refusal exits 1 and explains itself on standard error.
        const Run bad = cli(other, {"holidays", "import", notCalendar});
        QCOMPARE(bad.code, 1);
        QVERIFY(bad.err.contains("not an iCalendar file"));
    }

    void scheduleRunsTheWindowSteps() {
        Fixture f;
        // The project name holds "/../" so the test can check that it is reported as given and
        // that the exported file still lands in the chosen folder.
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_estime) values (?, ?, ?)",
               {"P1", "Pay/../roll", 100});
        // 15 January 2004 is a Thursday made a holiday, so no scheduled item may start or end on
        // it.
        f.exec("insert into trqvn_holidays values (?)", {"2004-01-15"});
        // The workbook template used by --export is placed in the data folder before any run needs
        // it.
        QVERIFY(QFile::copy(QUORVA_SOURCE_DIR "/resources/Export.xlsx", f.ctx.path("Export.xlsx")));

        // Both an unknown project and an unknown phase name exit 1 with the bad value named, and
        // neither run creates a schedule row.
        const Run unknown = cli(f, {"schedule", "Nobody", "--json"});
        QCOMPARE(unknown.code, 1);
        QVERIFY(unknown.err.contains("Nobody"));
        const Run badPhase = cli(f, {"schedule", "Pay/../roll", "--phase", "Testing=4", "--json"});
        QCOMPARE(badPhase.code, 1);
        QVERIFY(badPhase.err.contains("Testing"));
        QCOMPARE(f.count("schedule"), 0);

        // Without --save only the schedule row with its efforts is stored.
        QCOMPARE(cli(f, {"schedule", "Pay/../roll", "--start", "2004-01-02", "--json"}).code, 0);
        QCOMPARE(f.count("schedule"), 1);
        QVERIFY(f.scalar("select frq_vn_prj_stdt from schedule").isNull());

        const QString folder = f.dir() + "/out";
        QVERIFY(QDir().mkpath(folder));
        // Construction is raised from its default 35 to 40 and Documentation cut from 5 to 0;
        // --save stores the start and resources, and --export writes the workbook into the folder.
        const Run run = cli(f, {"schedule", "Pay/../roll", "--analysts", "2", "--programmers", "3", "--start",
                                "2004-01-02", "--phase", "Construction=40", "--phase", "Documentation=0",
                                "--save", "--export", folder, "--json"});
        QCOMPARE(run.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o["project"].toString(), QStringLiteral("Pay/../roll"));
        QCOMPARE(o["id"].toString(), QStringLiteral("P1"));
        QCOMPARE(o["estimated_effort_pd"].toDouble(), 100.0);
        QCOMPARE(o["analysts"].toInt(), 2);
        QCOMPARE(o["start"].toString(), QStringLiteral("2004-01-02"));
        // The default total for an estimate of 100 is 113 (it returns after --reschedule below),
        // and +5 and -5 cancel, leaving 113.
        QCOMPARE(o["total_pd"].toDouble(), 113.0); // Construction +5, Documentation -5
        const QJsonArray phases = o["phases"].toArray();
        // There are eight phases; index 3 is Construction and index 5 is Documentation.
        QCOMPARE(phases.size(), 8);
        QCOMPARE(phases[3].toObject()["effort"].toDouble(), 40.0);
        // 40 PD over 3 programmers is 13.3 days, reported as 13.
        QCOMPARE(phases[3].toObject()["duration"].toDouble(), 13.0);
        QCOMPARE(phases[5].toObject()["effort"].toDouble(), 0.0);
        // The start given is Friday 2 January, yet the first phase starts on Monday 5 January.
        QCOMPARE(phases[0].toObject()["start"].toString(), QStringLiteral("2004-01-05"));
        const QJsonArray detailed = o["detailed"].toArray();
        QCOMPARE(detailed.size(), 54);
        // Every item that takes days starts and ends on a working day (15 January is a holiday) and
        // never ends before it starts; an item of no days starts and ends on one day.
        for (const QJsonArray& items : {phases, detailed})
            for (const QJsonValue& v : items) {
                const QJsonObject item = v.toObject();
                const QDate start = QDate::fromString(item["start"].toString(), Qt::ISODate);
                const QDate end = QDate::fromString(item["end"].toString(), Qt::ISODate);
                const QString what = item.contains("phase") ? item["phase"].toString() : item["activity"].toString();
                QVERIFY2(start.isValid() && end.isValid(), qPrintable(what));
                // An item of zero duration only has to start and end on the same day, and the
                // working-day check below is skipped for it.
                if (item["duration"].toDouble() == 0) {
                    QCOMPARE(end, start);
                    continue;
                }
                QVERIFY2(end >= start, qPrintable(what));
                // QDate::dayOfWeek numbers Monday as 1, so values under 6 are Monday to Friday.
                for (const QDate& d : {start, end})
                    QVERIFY2(d.dayOfWeek() < 6 && d != QDate(2004, 1, 15), qPrintable(what));
            }
        QCOMPARE(phases[5].toObject()["start"], phases[5].toObject()["end"]); // Documentation of 0 PD
        QCOMPARE(detailed[53].toObject()["activity"].toString(), QStringLiteral("Project Close Out"));
        // The resource text carries the analyst count passed with --analysts.
        QCOMPARE(detailed[1].toObject()["resources"].toString(), QStringLiteral("Analysts -2"));
        const QString exported = o["export"].toString();
        // The exported file sits directly in the given folder even though the project name
        // contains "/../".
        QCOMPARE(QFileInfo(exported).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(QFile::exists(exported));

        QCOMPARE(f.scalar("select frq_vn_prj_stdt from schedule").toString(), QStringLiteral("2004-01-02"));
        QCOMPARE(f.scalar("select frq_vn_const from schedule").toDouble(), 40.0);
        // The stored total effort reads back as the text "113".
        QCOMPARE(f.scalar("select frq_vn_eff_pd from schedule").toString(), QStringLiteral("113"));

        // The stored start and resources come back; Re-Schedule restores the default efforts.
        const QJsonObject again =
            QJsonDocument::fromJson(cli(f, {"schedule", "Pay/../roll", "--reschedule", "--json"}).out)
                .object();
        QCOMPARE(again["start"].toString(), QStringLiteral("2004-01-02"));
        QCOMPARE(again["programmers"].toInt(), 3);
        // --reschedule keeps the stored start and programmers but puts Construction back to its
        // default 35; with no --export asked, the "export" key is absent and reads as an undefined
        // value.
        QCOMPARE(again["phases"].toArray()[3].toObject()["effort"].toDouble(), 35.0);
        QCOMPARE(again["export"], QJsonValue());

        // A schedule past 31 December 9999 is refused at once and stores nothing.
        QElapsedTimer timer;
        // The timer shows the late start is refused quickly, within 5 seconds.
        timer.start();
        const Run late = cli(f, {"schedule", "Pay/../roll", "--start", "9999-11-01", "--save", "--json"});
        QCOMPARE(late.code, 1);
        QVERIFY(late.err.contains("9999"));
        QVERIFY(late.out.isEmpty());
        // The refused run leaves the stored start from the earlier --save unchanged.
        QCOMPARE(f.scalar("select frq_vn_prj_stdt from schedule").toString(), QStringLiteral("2004-01-02"));
        QVERIFY(timer.elapsed() < 5000);

        // The Project XML file exports what the JSON shows.
        const QString xml = f.dir() + "/plan.xml";
        const Run plan = cli(f, {"schedule", "Pay/../roll", "--export-mspdi", xml, "--json"});
        QCOMPARE(plan.code, 0);
        QFile file(xml);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<Title>Pay/../roll</Title>"));
        // The plan's start matches the first phase's start of 5 January at 08:00.
        QVERIFY(text.contains("<Start>2004-01-05T08:00:00</Start>"));
        // The Project XML file holds 65 Task elements.
        QCOMPARE(text.count("<Task>"), 65);
    }

    // The schedule report: the phases, the chart and the 54 activities on paper, for the chosen project only.
    void scheduleReportAsPdf() {
        Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_estime) values (?, ?, ?)",
               {"P1", "Payroll", 100});
        const QString pdf = f.dir() + "/schedule.pdf";
        // A report for an unknown project exits 1 and writes no PDF file.
        const Run unknown = cli(f, {"report", "schedule", "Nobody", "--pdf", pdf});
        QCOMPARE(unknown.code, 1);
        QVERIFY(unknown.err.contains("Nobody"));
        QVERIFY(!QFile::exists(pdf));

        const Run run = cli(f, {"report", "schedule", "Payroll", "--pdf", pdf});
        QCOMPARE(run.code, 0);
        QProcess text;
        // pdftotext must be installed; -layout keeps the columns and "-" sends the text to
        // standard output.
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(60000));
        const QString pages = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* expected :
             {"Project Schedule", "Payroll", "Requirements Analysis", "Project Close Out", "Total scheduled",
              "Detailed schedule", "Page 1 of"})
            QVERIFY2(pages.contains(QLatin1String(expected)), expected);

        // The chart is drawn, not pasted as a picture: its month labels are text of a readable size.
        QProcess boxes;
        // -bbox limited to page 1 prints an XHTML page with one word element per word and its yMin
        // and yMax coordinates.
        boxes.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
        QVERIFY(boxes.waitForFinished(60000));
        QDomDocument words;
        QVERIFY(words.setContent(boxes.readAllStandardOutput()));
        QStringList months;
        for (int m = 1; m <= 12; ++m)
            months << QLocale::system().toString(QDate(2027, m, 1), QStringLiteral("MMM"));
        const QDomNodeList list = words.elementsByTagName("word");
        int chartLabels = 0;
        // A word counts as a chart label only when it is a month abbreviation and the next word is
        // 2026 or 2027.
        for (int i = 0; i + 1 < list.size(); ++i) {
            const QDomElement w = list.item(i).toElement();
            const QString year = list.item(i + 1).toElement().text();
            if (!months.contains(w.text()) || (year != "2026" && year != "2027"))
                continue;
            ++chartLabels;
            const double height = w.attribute("yMax").toDouble() - w.attribute("yMin").toDouble();
            // A label's box must be at least 8 units tall, so it is readable text.
            QVERIFY2(height >= 8, qPrintable(QString::number(height)));
        }
        QVERIFY(chartLabels >= 1);
        // pdfimages -list prints two header lines, which tail skips; grep -q . then exits 1 when
        // nothing is left, so 1 means the PDF embeds no images.
        QCOMPARE(QProcess::execute("sh", {"-c", QStringLiteral("pdfimages -list '%1' | tail -n +3 | grep -q .").arg(pdf)}), 1);
    }
};

QTEST_GUILESS_MAIN(TestScheduleCli)
#include "test_schedule_cli.moc"
