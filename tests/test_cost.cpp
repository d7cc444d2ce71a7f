/*
 * Unit and command-line tests for project costing. They cover the calculations that fill a
 * CostingSheet from a StoredCosting, the checks on catalogue items and cost lines, and the
 * operations on line slots. They also cover the two database stores, the report amount format, and
 * the "cost-items", "cost" and "report cost" commands. Helpers in the anonymous namespace build
 * stored costings and line slots from short lists, so each data-driven test states only its inputs
 * and the texts the sheet should show. Database tests each build a fresh Fixture, and every cli
 * run points at that fixture's data directory.
 */
#include "cost/costcalc.h"
#include "cost/costreport.h"
#include "cost/coststore.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace quorva;
using quorva::test::Fixture;

namespace {

using Stored = QList<std::tuple<QString, QVariant, QVariant>>; // description, quantity, rate

// Copies each tuple into the slot with the same index, so entry i becomes slot i. Slots past the
// list keep their defaults, which is why rows expect a trailing "0" amount.
StoredCosting stored(QVariant costPerPd, const Stored& lines) {
    StoredCosting c;
    c.costPerPd = costPerPd;
    for (int i = 0; i < lines.size(); ++i)
        std::tie(c.descriptions[i], c.quantities[i], c.unitRates[i]) = lines[i];
    return c;
}

// Gives every listed description, empty ones included, quantity "1" and rate "10", so a blank
// entry is still a filled line until a test resets it.
CostLines linesOf(const QStringList& descriptions) {
    CostLines lines;
    for (int i = 0; i < descriptions.size(); ++i)
        lines[i] = {descriptions[i], QStringLiteral("1"), QStringLiteral("10")};
    return lines;
}

// Drops only trailing blank descriptions, so comparisons ignore the unused tail of the slots while
// a blank between used lines stays visible as a gap.
QStringList descriptionsOf(const CostLines& lines) {
    QStringList list;
    for (const CostLine& l : lines)
        list << l.description;
    while (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    return list;
}

// A defaulted effort binds a null QVariant, leaving the project's estimate empty.
void addProject(Fixture& f, const QString& id, const QString& name, QVariant effort = {}) {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime) "
           "values (?, ?, 'SSU', ?)",
           {id, name, effort});
}

using Run = quorva::test::CliRun;

// Prepends the fixture's data directory so the command works on the same database the test then
// inspects.
Run cli(const Fixture& f, QStringList args) {
    return quorva::test::runCli(QStringList{"--data-dir", f.dir()} + args);
}

} // namespace

class TestCost : public QObject {
    Q_OBJECT

private slots:
    // Loading a stored costing: effort display, default cost per PD, amounts in general form.
    void loadFigures_data() {
        // summaryPd is the raw effort value; effortText turns it into the text the sheet shows.
        QTest::addColumn<QVariant>("summaryPd");
        QTest::addColumn<QVariant>("costPerPd");
        QTest::addColumn<Stored>("lines");
        QTest::addColumn<QString>("effort");
        QTest::addColumn<QString>("shownCostPerPd");
        QTest::addColumn<QString>("costOfEffort");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("projectCost");
        // Two lines worth 2 × 150 = 300 and 1 × 40 = 40.
        const Stored two{{"Laptop", 2.0, 150.0}, {"Travel", 1.0, 40.0}};
        // Effort 10 × 2500 per PD gives 25000, and the lines add 300 + 40, so the project cost is
        // 25340; the third amount is an unused slot shown as 0.
        QTest::newRow("worked figures") << QVariant(10.0) << QVariant(2500.0) << two << "10"
                                        << "2500"
                                        << "25000" << QStringList{"300", "40", "0"} << "25340";
        // A stored cost per PD of 0 is shown as 2500 and used as such: 10 × 2500 = 25000.
        QTest::newRow("stored 0 cost per PD shows 2500")
            << QVariant(10.0) << QVariant(0.0) << Stored{} << "10"
            << "2500"
            << "25000" << QStringList{"0"} << "25000";
        // A null cost per PD falls back the same way: 2 × 2500 = 5000.
        QTest::newRow("empty cost per PD shows 2500") << QVariant(2.0) << QVariant() << Stored{} << "2"
                                                      << "2500"
                                                      << "5000" << QStringList{"0"} << "5000";
        // 0.125 rounds to 0.12, not 0.13, and the cost of effort uses the rounded text: 0.12 ×
        // 1000 = 120.
        QTest::newRow("effort rounds half to even")
            << QVariant(0.125) << QVariant(1000.0) << Stored{} << "0.12"
            << "1000"
            << "120" << QStringList{"0"} << "120";
        // With no effort the effort cost is 0, and the project cost is the lines alone, 300 + 40 =
        // 340.
        QTest::newRow("no effort in the summary") << QVariant() << QVariant(100.0) << two << "0"
                                                  << "100"
                                                  << "0" << QStringList{"300", "40"} << "340";
        // A zero rate and a null quantity both give amount 0, so only the effort cost 1 × 10
        // counts.
        QTest::newRow("a line without rate counts nothing")
            << QVariant(1.0) << QVariant(10.0) << Stored{{"Laptop", 2.0, 0.0}, {"Desk", QVariant(), 5.0}}
            << "1"
            << "10"
            << "10" << QStringList{"0", "0"} << "10";
    }
    // The effort text goes on the sheet before loading, because the expected cost of effort is
    // worked out from the sheet's effortPd and the loaded cost per PD.
    void loadFigures() {
        QFETCH(QVariant, summaryPd);
        QFETCH(QVariant, costPerPd);
        QFETCH(Stored, lines);
        CostingSheet sheet;
        sheet.effortPd = effortText(summaryPd);
        loadCosting(sheet, stored(costPerPd, lines));
        QTEST(sheet.effortPd, "effort");
        QTEST(sheet.costPerPd, "shownCostPerPd");
        QTEST(sheet.costOfEffort, "costOfEffort");
        QFETCH(QStringList, amounts);
        // Only as many amounts as the row lists are compared; later slots go unchecked.
        for (int i = 0; i < amounts.size(); ++i)
            QCOMPARE(sheet.amounts[i], amounts[i]);
        QTEST(sheet.projectCost, "projectCost");
    }

    // After loading, amounts are in general form ("300"). After a line command and showCostLines
    // they carry two decimals, with an empty slot showing ".00".
    void lineCommandsShowTwoDecimals() {
        CostingSheet sheet;
        sheet.effortPd = "10";
        loadCosting(sheet, stored(2500.0, {{"Laptop", 2.0, 150.0}, {"Desk", 0.0, 5.0}}));
        QCOMPARE(sheet.amounts[0], "300");
        // A stored zero shows blank.
        QCOMPARE(sheet.lines[1], (CostLine{"Desk", "", "5"}));
        // Clearing slot 1 frees it, so saveCostLine puts Travel there as the first free slot.
        sheet.lines[1] = {};
        saveCostLine(sheet.lines, "Travel", "1", "40");
        showCostLines(sheet);
        QCOMPARE(sheet.amounts[0], "300.00");
        QCOMPARE(sheet.amounts[1], "40.00");
        QCOMPARE(sheet.amounts[2], ".00");
        // 25000 + 300 + 40 = 25340; the project cost stays in general form while the amounts
        // switch to two decimals.
        QCOMPARE(sheet.projectCost, "25340");
    }

    void leavingCostPerPdKeepsOtherCosts() {
        CostingSheet sheet;
        sheet.effortPd = "10";
        loadCosting(sheet, stored(2500.0, {{"Laptop", 2.0, 150.0}, {"Travel", 1.0, 40.0}}));
        sheet.costPerPd = "3000";
        // 10 × 3000 = 30000, plus the lines' 340, gives 30340.
        recomputeEffortCost(sheet);
        QCOMPARE(sheet.costOfEffort, "30000");
        QCOMPARE(sheet.projectCost, "30340");
        // A blank cost per PD counts as 0 here, unlike loading, where an empty stored value shows
        // 2500.
        sheet.costPerPd = "";
        recomputeEffortCost(sheet);
        QCOMPARE(sheet.costOfEffort, "0");
        QCOMPARE(sheet.projectCost, "340");
    }

    void catalogueChecksInOrder_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // The expected focus is the int value of the CostField that the refusal points to.
        const int desc = int(CostField::Description), rate = int(CostField::UnitCost);
        // The description is checked first, so its message wins even when the rate is also blank.
        QTest::newRow("both blank") << ""
                                    << ""
                                    << "Cost item Description is blank" << desc;
        // A description of spaces only counts as blank.
        QTest::newRow("blanks only") << "   "
                                     << "5"
                                     << "Cost item Description is blank" << desc;
        QTest::newRow("rate blank") << "Laptop"
                                    << ""
                                    << "Unit Rate is blank" << rate;
        // Both a letter and a second point make the rate non-numeric.
        QTest::newRow("pasted letters") << "Laptop"
                                        << "12a"
                                        << "Unit Rate should be numeric only" << rate;
        QTest::newRow("two points") << "Laptop"
                                    << "1.2.3"
                                    << "Unit Rate should be numeric only" << rate;
        // 99999.01 is refused while 99999 itself passes, so the bound includes 99999.
        QTest::newRow("over the limit") << "Laptop"
                                        << "99999.01"
                                        << "Unit Rate should be less than 99,999" << rate;
        // An accepted item gives no refusal, compared as an empty message, and its focus column is
        // not read.
        QTest::newRow("the limit itself") << "Laptop"
                                          << "99999"
                                          << "" << 0;
        QTest::newRow("decimal") << "Laptop"
                                 << "12.5"
                                 << "" << 0;
    }
    void catalogueChecksInOrder() {
        QFETCH(QString, description);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        const std::optional<Refusal> r = checkCostItem(description, rate);
        // A missing refusal is compared as an empty message, so accepting rows need no separate
        // branch.
        QCOMPARE(r ? r->message : QString(), message);
        if (r)
            QTEST(int(r->focus), "focus");
    }

    void lineChecksInOrder_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("used");
        QTest::addColumn<QString>("message");
        // Ten lines are used yet the blank description is reported, so the ten-line limit is
        // checked after the field checks.
        QTest::newRow("no item") << ""
                                 << ""
                                 << "" << 10 << "Cost item Description is blank";
        // Both quantity checks come before the rate check, since the rate is blank in these rows.
        QTest::newRow("no quantity") << "Laptop"
                                     << ""
                                     << "" << 0 << "Quantity is blank";
        QTest::newRow("pasted quantity") << "Laptop"
                                         << "2x"
                                         << "" << 0 << "Quantity should be numeric only";
        // The line check says "Unit cost", where the catalogue check says "Unit Rate".
        QTest::newRow("no rate") << "Laptop"
                                 << "2"
                                 << "" << 0 << "Unit cost is blank";
        QTest::newRow("ten lines") << "Laptop"
                                   << "2"
                                   << "150" << 10
                                   << "You can enter maximum of only ten materials per Category Item";
        // Even an item already among the ten cannot be changed then.
        QTest::newRow("ten lines, listed item")
            << "I3"
            << "2"
            << "150" << 10 << "You can enter maximum of only ten materials per Category Item";
        // Nine used lines leave one free slot, so the line is accepted.
        QTest::newRow("nine lines") << "Laptop"
                                    << "2"
                                    << "150" << 9 << "";
    }
    void lineChecksInOrder() {
        QFETCH(QString, item);
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(int, used);
        QStringList names;
        // Fills the first used slots with I1, I2 and so on, which linesOf gives quantity 1 and
        // rate 10.
        for (int i = 1; i <= used; ++i)
            names << QStringLiteral("I%1").arg(i);
        const std::optional<Refusal> r = checkCostLine(item, quantity, rate, linesOf(names));
        QTEST(r ? r->message : QString(), "message");
    }

    void lineSaveReplacesOrFillsFirstFree() {
        CostLines lines = linesOf({"Laptop", "", "Travel"});
        // Travel already sits in slot 2, so it is replaced there and the blank slot 1 stays free.
        saveCostLine(lines, "Travel", "3", "45");
        QCOMPARE(lines[2], (CostLine{"Travel", "3", "45"}));
        QCOMPARE(descriptionsOf(lines), (QStringList{"Laptop", "", "Travel"}));
        // Desk is new and takes the first free slot, slot 1.
        saveCostLine(lines, "Desk", "1", "200");
        QCOMPARE(descriptionsOf(lines), (QStringList{"Laptop", "Desk", "Travel"}));
        // A line reading "0" counts as free.
        lines[0].description = " 0 ";
        saveCostLine(lines, "Chair", "4", "20");
        QCOMPARE(lines[0], (CostLine{"Chair", "4", "20"}));
    }

    void lineDeleteClosesUp_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("middle of three")
            << QStringList{"A", "B", "C"} << "B" << true << QStringList{"A", "C"};
        // The delete is not confirmed, yet the gap after A is still closed.
        QTest::newRow("cancel still closes up")
            << QStringList{"A", "", "C"} << "A" << false << QStringList{"A", "C"};
        // One call closes only one gap: X is absent, and the two blanks between A and D become
        // one.
        QTest::newRow("one pass only")
            << QStringList{"A", "", "", "D"} << "X" << true << QStringList{"A", "", "D"};
        // Every line of the deleted item goes, not only the first.
        QTest::newRow("every line of that item")
            << QStringList{"A", "B", "A"} << "A" << true << QStringList{"B"};
        // Deleting the last of ten slots leaves the other nine in place.
        QTest::newRow("the tenth") << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"} << "10"
                                   << true << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    }
    void lineDeleteClosesUp() {
        QFETCH(QStringList, before);
        QFETCH(QString, deleted);
        QFETCH(bool, confirmed);
        CostLines lines = linesOf(before);
        // Blank entries from linesOf carry quantity and rate, so they are reset to empty lines to
        // make them free before the delete.
        for (CostLine& l : lines)
            if (l.description.isEmpty())
                l = {};
        deleteCostLine(lines, deleted, confirmed);
        QTEST(descriptionsOf(lines), "after");
        // Freed slots must come back fully empty, not just with a blank description.
        for (const CostLine& l : lines)
            if (l.description.isEmpty())
                QCOMPARE(l, CostLine{});
    }

    void catalogueStore() {
        Fixture f;
        QSqlDatabase db = f.db();
        // A description containing an apostrophe must be stored and read back as given.
        QVERIFY(CostItemStore::save(db, "Laptop", "150"));
        QVERIFY(CostItemStore::save(db, "Driver's fee", "40.5"));
        // Saving an existing description returns false, yet it updates the rate (175 below) and
        // adds no row.
        QVERIFY(!CostItemStore::save(db, "Laptop", "175"));
        QCOMPARE(f.count("trqvn_cost_items"), 2);
        // Descriptions come back in insertion order.
        QCOMPARE(CostItemStore::descriptions(db), (QStringList{"Laptop", "Driver's fee"}));
        QCOMPARE(CostItemStore::unitCostText(db, "Laptop"), QString("175"));
        QCOMPARE(CostItemStore::unitCostText(db, "Driver's fee"), QString("40.5"));
        // Lookup is case-sensitive: "laptop" finds nothing.
        QVERIFY(!CostItemStore::unitCostText(db, "laptop"));
        QVERIFY(CostItemStore::remove(db, "Laptop"));
        // Removing an item that is already gone returns false.
        QVERIFY(!CostItemStore::remove(db, "Laptop"));
        QCOMPARE(CostItemStore::descriptions(db), QStringList{"Driver's fee"});
    }

    void costingSaveAndLoad() {
        Fixture f;
        QSqlDatabase db = f.db();
        addProject(f, "P1", "O'Neil works", 10.0);
        CostLines lines = linesOf({"Laptop"});
        lines[0] = {"Laptop", "2", "150"};
        QVERIFY(CostingStore::save(db, "O'Neil works", "2600", lines));
        // Saving is keyed by project name; an unknown name stores nothing and returns false.
        QVERIFY(!CostingStore::save(db, "Nobody", "2600", lines));
        const std::optional<StoredCosting> c = CostingStore::load(db, "O'Neil works");
        QVERIFY(c);
        QCOMPARE(c->costPerPd.toDouble(), 2600.0);
        QCOMPARE(c->descriptions[0], "Laptop");
        QCOMPARE(c->quantities[0].toDouble(), 2.0);
        QCOMPARE(c->unitRates[0].toDouble(), 150.0);
        // Empty cells are stored as empty text and 0.
        QCOMPARE(c->descriptions[9], "");
        QCOMPARE(c->quantities[9].toDouble(), 0.0);
        QVERIFY(!c->quantities[9].isNull());
        // An empty line's description is the empty text in the table, not null.
        QCOMPARE(f.scalar("select count(*) from project where frq_vn_cost10 = ''").toInt(), 1);
        QVERIFY(!f.scalar("select frq_vn_cost10 from project").isNull());
    }

    void reportRow() {
        Fixture f;
        QSqlDatabase db = f.db();
        addProject(f, "P1", "Alpha", 10.0);
        addProject(f, "P2", "Beta", 4.0);
        CostLines lines;
        lines[0] = {"Laptop", "2", "150"};
        QVERIFY(CostingStore::save(db, "Alpha", "2500", lines));
        // Unsaved changes never reach the report: it reads the stored costing.
        QCOMPARE(CostingStore::writeReportRow(db, "Alpha"), QString("P1"));
        auto value = [&](const char* column, const QString& id) {
            return f.scalar(QStringLiteral("select %1 from Report_costing where frq_vn_project_id = ?")
                                .arg(QLatin1String(column)),
                            {id});
        };
        // Slot 1 amount is 2 × 150 = 300; the unused slot 2 stores 0.
        QCOMPARE(value("frq_vn_amt1", "P1").toDouble(), 300.0);
        QCOMPARE(value("frq_vn_amt2", "P1").toDouble(), 0.0);
        QCOMPARE(value("frq_vn_eff_cost", "P1").toDouble(), 25000.0);
        // 25000 effort cost + 300 = 25300.
        QCOMPARE(value("frq_vn_tot_cost", "P1").toDouble(), 25300.0);
        QCOMPARE(value("frq_vn_estime", "P1").toDouble(), 10.0);
        QCOMPARE(value("frq_vn_cost1", "P1").toString(), "Laptop");

        // A project never costed: empty amounts and total.
        QCOMPARE(CostingStore::writeReportRow(db, "Beta"), QString("P2"));
        // Beta was never costed, so its amounts and totals are null while its effort still comes
        // from the project.
        QVERIFY(value("frq_vn_amt1", "P2").isNull());
        QVERIFY(value("frq_vn_eff_cost", "P2").isNull());
        QVERIFY(value("frq_vn_tot_cost", "P2").isNull());
        QCOMPARE(value("frq_vn_estime", "P2").toDouble(), 4.0);

        // Printing again updates the one row.
        lines[0] = {"Laptop", "3", "150"};
        QVERIFY(CostingStore::save(db, "Alpha", "2500", lines));
        CostingStore::writeReportRow(db, "Alpha");
        // One row per project written, so rewriting Alpha replaced its row.
        QCOMPARE(f.count("Report_costing"), 2);
        QCOMPARE(value("frq_vn_tot_cost", "P1").toDouble(), 25450.0);
        // An unknown project writes nothing and yields no id.
        QVERIFY(!CostingStore::writeReportRow(db, "Nobody"));
    }

    void reportAmounts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // A null value prints as empty text; numbers get two decimals and commas grouping
        // thousands.
        QTest::newRow("empty") << QVariant() << "";
        QTest::newRow("zero") << QVariant(0.0) << "0.00";
        QTest::newRow("grouped") << QVariant(1234567.5) << "1,234,567.50";
    }
    void reportAmounts() {
        QFETCH(QVariant, value);
        QTEST(CostReport::amountText(value), "text");
    }

    void cliCatalogue() {
        Fixture f;
        Run r = cli(f, {"cost-items", "add", "Laptop", "150"});
        QCOMPARE(r.code, 0);
        // 100000 is over the limit; the command exits with 1 and prints the check's message on
        // standard error.
        r = cli(f, {"cost-items", "add", "Driver's fee", "100000"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), "Unit Rate should be less than 99,999");
        // The description is checked before the rate, so "abc" is never judged.
        r = cli(f, {"cost-items", "add", "", "abc"});
        QCOMPARE(r.err.trimmed(), "Cost item Description is blank");
        // Adding an existing description changes its rate, so the list still holds one item, now
        // 175.5.
        cli(f, {"cost-items", "add", "Laptop", "175.5"});
        r = cli(f, {"cost-items", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonArray items = QJsonDocument::fromJson(r.out).array();
        QCOMPARE(items.size(), 1);
        // sno numbers the items from 1.
        QCOMPARE(items[0].toObject().value("sno").toInt(), 1);
        QCOMPARE(items[0].toObject().value("description").toString(), "Laptop");
        QCOMPARE(items[0].toObject().value("unit_cost").toDouble(), 175.5);
    }

    void cliCostAndReport() {
        Fixture f;
        addProject(f, "P1", "Alpha", 10.0);
        f.exec("insert into ssu_summary (ssu_prjname, ssu_size) values ('Alpha', 1)");
        f.exec(
            "insert into trqvn_cost_items (frq_vn_cst_itm_desc, frq_vn_cst_itm_utrt) values ('Laptop', 150), "
            "('Travel', 40)");
        // An unknown project name exits with 1.
        Run r = cli(f, {"cost", "Nobody", "--json"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), "Wrong Project Name");
        // A quantity that is no number is wrong usage of the command.
        r = cli(f, {"cost", "Alpha", "--add", "Laptop=2", "--add", "Travel=x", "--save", "--json"});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("The quantity of Travel must be a number."));
        QCOMPARE(f.scalar("select frq_vn_pd_cost from project").isNull(), true);

        // The rates come from the catalogue: 10 × 2500 = 25000, plus Laptop 2 × 150 = 300 and
        // Travel 1 × 40 = 40, gives 25340.
        r = cli(f, {"cost", "Alpha", "--cost-per-pd", "2500", "--add", "Laptop=2", "--add", "Travel=1",
                    "--save", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value("effort_pd").toDouble(), 10.0);
        QCOMPARE(o.value("cost_of_effort").toDouble(), 25000.0);
        QCOMPARE(o.value("project_cost").toDouble(), 25340.0);
        const QJsonArray lines = o.value("lines").toArray();
        // All ten slots are listed; an unused one has a null quantity and amount 0.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[1].toObject().value("amount").toDouble(), 40.0);
        QVERIFY(lines[2].toObject().value("quantity").isNull());
        QCOMPARE(lines[2].toObject().value("amount").toDouble(), 0.0);
        // Lines are saved in the order given, so Travel lands in slot 2.
        QCOMPARE(f.scalar("select frq_vn_cost2 from project").toString(), "Travel");

        // The report reads its HTML template from the data directory, so the template is copied
        // there first.
        QVERIFY(QFile::copy(QDir(QUORVA_REPORT_TEMPLATES).filePath("rpt_costing.html"),
                            f.ctx.path("rpt_costing.html")));
        const QString pdf = f.ctx.path("cost.pdf");
        r = cli(f, {"report", "cost", "Alpha", "--pdf", pdf});
        QCOMPARE(r.code, 0);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file begins with "%PDF-".
        QVERIFY(file.read(5) == "%PDF-");
        // Printing also writes the report row with the saved total.
        QCOMPARE(f.scalar("select frq_vn_tot_cost from Report_costing").toDouble(), 25340.0);
        r = cli(f, {"report", "cost", "Nobody", "--pdf", pdf});
        QCOMPARE(r.code, 1);
    }
};

QTEST_GUILESS_MAIN(TestCost)
#include "test_cost.moc"
