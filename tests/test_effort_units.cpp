/*
 * Checks that an SSU estimate stored in person hours reaches every reader as person days: the
 * library call, the CLI's summary, cost and schedule commands, and the costing report row. The
 * project's stored figure stays unchanged. The hours of a day come from estimation/hours_per_day
 * in quorva.ini. A second test runs the CLI's delete subcommands and checks exit codes and rows.
 * Both tests drive the CLI through test::runCli pointed at the fixture's directory and read its
 * standard output as JSON.
 */
#include "core/effortunits.h"
#include "cost/coststore.h"
#include "estimation/projecteffort.h"
#include "schedule/phaseschedule.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

using namespace quorva;
using quorva::test::CliRun;
using quorva::test::Fixture;

namespace {

CliRun cli(const Fixture& f, const QStringList& args) {
    // Every run gets --data-dir so the command works on this fixture's files.
    return quorva::test::runCli(QStringList{"--data-dir", f.dir()} + args);
}

QJsonValue json(const CliRun& r) {
    const QJsonDocument d = QJsonDocument::fromJson(r.out);
    // Gives the top-level array or object. Output that is not JSON gives a null document, whose
    // object() is empty, so later lookups read 0.
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

} // namespace

// An SSU estimate saved under "PH per SSU" holds person hours: every reader of person days divides by
// the hours of a day, and the stored figure stays as "Save Project" wrote it.
class TestEffortUnits : public QObject {
    Q_OBJECT

private slots:
    void personDaysEverywhere_data() {
        QTest::addColumn<QString>("timeUnit");
        QTest::addColumn<QString>("hoursPerDay"); // empty: not set in quorva.ini
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("personDays");
        // 4600 hours / 8 = 575 days when the ini has no setting.
        QTest::newRow("hours, 8 a day by default") << "PH per SSU"
                                                   << "" << 4600.0 << 575.0;
        // 4600 / 7.5 = 613.333…. QCOMPARE on doubles is fuzzy only far past two decimals, so
        // 613.33 means the figure is rounded to two places.
        QTest::newRow("hours, 7.5 a day") << "PH per SSU"
                                          << "7.5" << 4600.0 << 613.33;
        // A setting that is not a number falls back to 8: 12 / 8 = 1.5.
        QTest::newRow("hours, a setting that is no number") << "PH per SSU"
                                                            << "many" << 12.0 << 1.5;
        // Days are never divided, whatever the hours setting.
        QTest::newRow("days stay days") << "SSU per PD"
                                        << "7.5" << 575.0 << 575.0;
    }

    void personDaysEverywhere() {
        QFETCH(QString, timeUnit);
        QFETCH(QString, hoursPerDay);
        QFETCH(double, stored);
        QFETCH(double, personDays);
        Fixture f;
        // An empty value leaves the ini untouched, so the default of 8 applies.
        if (!hoursPerDay.isEmpty()) {
            QSettings ini(f.ctx.path("quorva.ini"), QSettings::IniFormat);
            ini.setValue("estimation/hours_per_day", hoursPerDay);
        }
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime) "
               "values ('P1', 'Alpha', 'SSU', ?)",
               {stored});
        // The last summary row decides the unit.
        f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_time_unit) values ('Alpha', 1, ?)",
               {timeUnit == "PH per SSU" ? "SSU per PD" : "PH per SSU"});
        f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_time_unit) values ('Alpha', 230, ?)",
               {timeUnit});

        const std::optional<double> pd = estimatedEffortPersonDays(f.db(), "P1", quorva::hoursPerDay(f.ctx));
        QVERIFY(pd);
        QCOMPARE(*pd, personDays);
        // An unknown project id gives no value, not zero.
        QVERIFY(!estimatedEffortPersonDays(f.db(), "P9", 8));

        CliRun r = cli(f, {"summary", "--json"});
        QCOMPARE(r.code, 0);
        QCOMPARE(json(r).toArray().at(0).toObject().value("effort_pd").toDouble(), personDays);

        r = cli(f, {"cost", "Alpha", "--cost-per-pd", "100", "--json"});
        QCOMPARE(r.code, 0);
        QCOMPARE(json(r).toObject().value("effort_pd").toDouble(), personDays);
        // For the 8-hour row, 575 × 100 = 57500.
        QCOMPARE(json(r).toObject().value("cost_of_effort").toDouble(), personDays * 100);

        r = cli(f, {"schedule", "Alpha", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonObject schedule = json(r).toObject();
        QCOMPARE(schedule.value("estimated_effort_pd").toDouble(), personDays);
        // The schedule splits the converted days by the default phase shares, so each phase must
        // match default_phase_efforts of the same figure.
        const PhaseEfforts defaults = default_phase_efforts(personDays);
        const QJsonArray phases = schedule.value("phases").toArray();
        QCOMPARE(phases.size(), int(defaults.size()));
        for (int i = 0; i < phases.size(); ++i)
            QCOMPARE(phases.at(i).toObject().value("effort").toDouble(), double(defaults[i]));

        // The cost report prices person days too.
        QCOMPARE(CostingStore::writeReportRow(f.db(), "Alpha", quorva::hoursPerDay(f.ctx)), QString("P1"));
        QCOMPARE(f.scalar("select frq_vn_estime from Report_costing").toDouble(), personDays);

        // What "Save Project" stored is left as it was, for the other tools.
        QCOMPARE(f.scalar("select frq_vn_estime from project").toDouble(), stored);
    }

    // Deletes from the command line: exit 0 and the rows gone; unknown is exit 1 with nothing changed.
    void cliDeletes() {
        // Two projects, and rows tied to P1 by id (schedule) and by name (ssu_dtls), so a delete
        // must reach both.
        Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech) values "
               "('P1', 'Alpha', 'SSU'), ('P2', 'Beta', 'SSU')");
        f.exec("insert into schedule (frq_vn_project_id) values ('P1')");
        f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe) values ('Alpha', 'M', 'E')");
        f.exec(
            "insert into trqvn_cost_items (frq_vn_cst_itm_desc, frq_vn_cst_itm_utrt) values ('Laptop', 150), "
            "('Travel', 40)");
        // Holidays are added in ISO date form.
        QCOMPARE(cli(f, {"holidays", "add", "2027-01-01"}).code, 0);
        QCOMPARE(cli(f, {"holidays", "add", "2027-12-25"}).code, 0);

        // An unknown id gives exit 1 and leaves both projects.
        QCOMPARE(cli(f, {"projects", "delete", "P9"}).code, 1);
        QCOMPARE(f.count("project"), 2);
        QCOMPARE(cli(f, {"projects", "delete", "P1"}).code, 0);
        QCOMPARE(f.count("project"), 1);
        // Deleting P1 also removes its schedule row and its SSU detail rows.
        QCOMPARE(f.count("schedule"), 0);
        QCOMPARE(f.count("ssu_dtls"), 0);

        QCOMPARE(cli(f, {"cost-items", "delete", "Desk"}).code, 1);
        QCOMPARE(f.count("trqvn_cost_items"), 2);
        QCOMPARE(cli(f, {"cost-items", "delete", "Laptop"}).code, 0);
        // Only the named cost item goes; Travel stays.
        QCOMPARE(f.scalar("select frq_vn_cst_itm_desc from trqvn_cost_items").toString(), QString("Travel"));

        // A well-formed date that is not a holiday gives exit 1 with both rows kept.
        QCOMPARE(cli(f, {"holidays", "delete", "2027-01-02"}).code, 1);
        QCOMPARE(f.count("trqvn_holidays"), 2);
        QCOMPARE(cli(f, {"holidays", "delete", "2027-01-01"}).code, 0);
        QCOMPARE(f.count("trqvn_holidays"), 1);
        // A date that is not in ISO form gives exit 2, apart from the 1 for an unknown date.
        QCOMPARE(cli(f, {"holidays", "delete", "1 Jan"}).code, 2);

        const CliRun help = cli(f, {"help"});
        // The help text must list each delete usage.
        for (const char* usage : {"projects delete ID", "cost-items delete DESC", "holidays delete DATE"})
            QVERIFY2(help.out.contains(usage), usage);
    }
};

QTEST_GUILESS_MAIN(TestEffortUnits)
#include "test_effort_units.moc"
