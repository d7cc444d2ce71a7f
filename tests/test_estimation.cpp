/*
 * Checks the estimation chain: per-element figures, the project size, the effort sheet, and how
 * the sheet is refreshed from saved summaries and stored to the database. SsuElement rows reach
 * computeSize directly or through SsuStore. effortStep turns a sheet's text fields into efforts, a
 * total and equivalent function points. loadSheet and summaryRefresh fill a sheet from an optional
 * SsuSummary. The database cases use a Fixture: write elements or project rows, then compare what
 * SsuStore reads back with the in-memory calculation.
 */
#include "core/numbers.h"
#include "data/engine.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"
#include "support/testsupport.h"

#include <QTest>

using namespace quorva;
using quorva::test::Fixture;

namespace {

// Builds an element whose ADE and CDE default to 0 and whose module and name stay "M" and "E", so
// data rows differ only in nature and counts.
SsuElement element(const QString& nature, QVariant nde, QVariant ade = 0, QVariant cde = 0,
                   const QString& module = "M", const QString& name = "E") {
    // Brace order follows SsuElement: module, name, nature, then the three counts.
    return {module, name, nature, nde, ade, cde};
}

} // namespace

class TestEstimation : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the normalized count and the SSU one element yields under the default weights
    // of 0.35 per ADE and 1.25 per CDE.
    void elementFigures_data() {
        QTest::addColumn<QString>("nature");
        QTest::addColumn<QVariant>("nde");
        QTest::addColumn<QVariant>("ade");
        QTest::addColumn<QVariant>("cde");
        QTest::addColumn<double>("normalized");
        QTest::addColumn<double>("ssu");
        // 3 + 4 x 0.35 + 2 x 1.25 = 6.9 normalized, and the Input factor 0.2 gives 1.38.
        QTest::newRow("input 3/4/2") << "Input" << QVariant(3) << QVariant(4) << QVariant(2) << 6.9 << 1.38;
        // An Associated element takes a factor of 0.25: 10 x 0.25 = 2.5.
        QTest::newRow("associated 10 NDE")
            << "Associated" << QVariant(10) << QVariant(0) << QVariant(0) << 10.0 << 2.5;
        QTest::newRow("input 10 NDE") << "Input" << QVariant(10) << QVariant(0) << QVariant(0) << 10.0 << 2.0;
        // An Output element takes a factor of 0.15: 10 x 0.15 = 1.5.
        QTest::newRow("output 10 NDE")
            << "Output" << QVariant(10) << QVariant(0) << QVariant(0) << 10.0 << 1.5;
        // 1.25 x 0.15 = 0.1875, which the list shows rounded to two places as 0.19.
        QTest::newRow("output one CDE")
            << "Output" << QVariant(0) << QVariant(0) << QVariant(1) << 1.25 << 0.19;
        // The nature is matched with its case, so "input" earns no SSU even though its counts
        // still normalize to 10.
        QTest::newRow("nature in other case counts 0")
            << "input" << QVariant(10) << QVariant() << QVariant() << 10.0 << 0.0;
        // An empty QVariant reads as 0: only the single ADE counts, 0.35 x 0.2 = 0.07.
        QTest::newRow("missing counts are 0")
            << "Input" << QVariant() << QVariant(1) << QVariant() << 0.35 << 0.07;
    }
    // The normalized figure is passed on to listSsu, so the two steps are checked in the order a
    // caller uses them.
    void elementFigures() {
        QFETCH(QString, nature);
        QFETCH(QVariant, nde);
        QFETCH(QVariant, ade);
        QFETCH(QVariant, cde);
        QFETCH(double, normalized);
        QFETCH(double, ssu);
        const SsuElement e = element(nature, nde, ade, cde);
        const double n = listNormalized(e, kDefaultWeightAde, kDefaultWeightCde);
        QCOMPARE(n, normalized);
        QCOMPARE(listSsu(e, n), ssu);
    }

    // Sizes are totals over a list under the default weights, rounded only once at the end.
    void size_data() {
        QTest::addColumn<QList<SsuElement>>("elements");
        QTest::addColumn<double>("size");
        QTest::newRow("none") << QList<SsuElement>{} << 0.0;
        // 2.5 + 2.0 + 1.5 = 6.0.
        QTest::newRow("three natures of 10 NDE")
            << QList<SsuElement>{element("Associated", 10), element("Input", 10), element("Output", 10)}
            << 6.0;
        QTest::newRow("output one CDE alone") << QList<SsuElement>{element("Output", 0, 0, 1)} << 0.19;
        // The total does not round per element: three of them are 0.5625, not 3 x 0.19.
        QTest::newRow("three output CDEs")
            << QList<SsuElement>{element("Output", 0, 0, 1), element("Output", 0, 0, 1),
                                 element("Output", 0, 0, 1)}
            << 0.56;
        // 0.525 held in single precision lies below the tie; the list (0.53) and the total differ.
        QTest::newRow("single precision total") << QList<SsuElement>{element("Output", 1, 0, 2)} << 0.52;
        // An unknown nature adds nothing, however large its count; Input 5 gives 5 x 0.2 = 1.0.
        QTest::newRow("unknown nature adds nothing")
            << QList<SsuElement>{element("Other", 100), element("Input", 5)} << 1.0;
    }
    void size() {
        QFETCH(QList<SsuElement>, elements);
        QFETCH(double, size);
        QCOMPARE(computeSize(elements, kDefaultWeightAde, kDefaultWeightCde), size);
    }

    // The per-element figure for Output 1/0/2 is 3.5 x 0.15 = 0.525, which rounds up here, while
    // computeSize gives 0.52 for the same element.
    void listAndTotalMayDiffer() {
        const SsuElement e = element("Output", 1, 0, 2);
        QCOMPARE(listSsu(e, listNormalized(e, kDefaultWeightAde, kDefaultWeightCde)), 0.53);
    }

    void effort_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("productivities");
        QTest::addColumn<QString>("perFp");
        QTest::addColumn<QStringList>("efforts");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("perFpAfter");
        QTest::addColumn<QString>("equivalentFp");
        QTest::addColumn<QString>("totalLabel");
        // Default productivities for the four phases, in order.
        const QStringList defaults{"4", "6", "7", "3"};
        // Under hours each effort is size x productivity: 20 x 4 = 80 and so on, totalling 400.
        // The empty per-FP value becomes 10, giving 400 / 10 = 40 equivalent FP.
        QTest::newRow("hours") << "20"
                               << "PH per SSU" << defaults << "" << QStringList{"80", "120", "140", "60"}
                               << "400"
                               << "10"
                               << "40"
                               << "Total Effort in Person Hours";
        // Under days each effort is size / productivity: 20 / 7 = 2.857 shows as 2.86. The total
        // 17.86 comes from the unrounded efforts, the empty per-FP value becomes 0.6, and 17.86 /
        // 0.6 = 29.77.
        QTest::newRow("days") << "20"
                              << "SSU per PD" << defaults << "" << QStringList{"5", "3.33", "2.86", "6.67"}
                              << "17.86"
                              << "0.6"
                              << "29.77"
                              << "Total Effort in Person Days";
        // An empty unit is treated as hours, for both the figures and the labels.
        QTest::newRow("no unit counts as hours")
            << "20"
            << "" << defaults << "" << QStringList{"80", "120", "140", "60"} << "400"
            << "10"
            << "40"
            << "Total Effort in Person Hours";
        // A per-FP value that is already present is kept: 17.86 / 10 = 1.79.
        QTest::newRow("switching keeps a present value")
            << "20"
            << "SSU per PD" << defaults << "10" << QStringList{"5", "3.33", "2.86", "6.67"} << "17.86"
            << "10"
            << "1.79"
            << "Total Effort in Person Days";
        // Under days a productivity of 0 or blank leaves that effort empty and out of the total: 5
        // + 6.67 = 11.67, and 11.67 / 0.6 = 19.45.
        QTest::newRow("zero productivity per day") << "20"
                                                   << "SSU per PD" << QStringList{"4", "0", "", "3"} << ""
                                                   << QStringList{"5", "", "", "6.67"} << "11.67"
                                                   << "0.6"
                                                   << "19.45"
                                                   << "Total Effort in Person Days";
        // A zero per-FP value is kept, and the equivalent FP is left blank rather than divided by
        // zero.
        QTest::newRow("zero per function point")
            << "20"
            << "PH per SSU" << defaults << "0" << QStringList{"80", "120", "140", "60"} << "400"
            << "0"
            << ""
            << "Total Effort in Person Hours";
        // Each field is read up to its leading number: "4." is 4 and ".5" is 0.5. Under hours a
        // productivity of 0 yields an effort of "0", not a blank. The total is 13.75, and 13.75 /
        // 10 = 1.375 shows as 1.38.
        QTest::newRow("typed text reads its leading number")
            << "2.5"
            << "PH per SSU" << QStringList{"4.", ".5", "1", "0"} << ""
            << QStringList{"10", "1.25", "2.5", "0"} << "13.75"
            << "10"
            << "1.38"
            << "Total Effort in Person Hours";
    }
    void effort() {
        QFETCH(QString, size);
        QFETCH(QString, unit);
        QFETCH(QStringList, productivities);
        QFETCH(QString, perFp);
        QFETCH(QStringList, efforts);
        QFETCH(QString, total);
        QFETCH(QString, perFpAfter);
        QFETCH(QString, equivalentFp);
        QFETCH(QString, totalLabel);
        SsuSheet s;
        s.size = size;
        s.timeUnit = unit;
        // The sheet has four phase slots, one for each data column entry.
        for (int i = 0; i < 4; ++i)
            s.productivities[i] = productivities[i];
        s.perFp = perFp;
        effortStep(s);
        QCOMPARE(QStringList(s.efforts.begin(), s.efforts.end()), efforts);
        QCOMPARE(s.total, total);
        QCOMPARE(s.perFp, perFpAfter);
        QCOMPARE(s.equivalentFp, equivalentFp);
        QCOMPARE(s.totalLabel, totalLabel);
        // The per-FP label follows the unit, using the same isPerDayUnit test the sheet itself
        // uses.
        QCOMPARE(s.perFpLabel,
                 isPerDayUnit(unit) ? QStringLiteral("PD per FP") : QStringLiteral("PH per FP"));
    }

    // Without a saved summary, typed labels survive while productivities and blank weights return
    // to their defaults. With a summary, only its blank entries fall back to defaults.
    void refreshRestoresSavedOrDefaults() {
        const QList<SsuElement> elements{element("Input", 10)};
        SsuSheet fresh;
        fresh.labels[1] = "My design"; // typed, no saved summary: kept
        fresh.productivities[0] = "9"; // unsaved change: replaced
        fresh.weightAde = "   ";
        // Size for Input 10 is 2, and the time unit is left null; only loadSheet picks hours when
        // nothing is saved.
        summaryRefresh(fresh, std::nullopt, elements);
        QCOMPARE(fresh.labels[0], QStringLiteral("Requirements Analysis"));
        QCOMPARE(fresh.labels[1], QStringLiteral("My design"));
        QCOMPARE(fresh.productivities[0], QStringLiteral("4"));
        QCOMPARE(fresh.weightAde, QStringLiteral("0.35"));
        QCOMPARE(fresh.weightCde, QStringLiteral("1.25"));
        QCOMPARE(fresh.size, QStringLiteral("2"));
        QCOMPARE(fresh.timeUnit, QString());

        // The summary carries an ADE weight of 1.0 and a null CDE weight, so the returned pair
        // mixes a saved value with a default.
        SsuSummary saved;
        saved.labels = {"Req", "", "Build", "Test"};
        saved.productivities = {"2", "3", "", "1"};
        saved.timeUnit = "SSU per PD";
        saved.weightAde = 1.0;
        saved.weightCde = QVariant();
        SsuSheet sheet;
        // Input 1/1/0 with ADE weight 1.0 normalizes to 2, times 0.2 gives 0.4. Under days, 0.4 /
        // 2 = 0.2 for the first effort.
        const auto [wa, wc] = summaryRefresh(sheet, saved, {element("Input", 1, 1, 0)});
        QCOMPARE(wa, 1.0);
        QCOMPARE(wc, 1.25);
        QCOMPARE(sheet.labels[1], QStringLiteral("Design"));
        QCOMPARE(sheet.productivities[2], QStringLiteral("7"));
        QCOMPARE(sheet.timeUnit, QStringLiteral("SSU per PD"));
        QCOMPARE(sheet.size, QStringLiteral("0.4"));
        QCOMPARE(sheet.efforts[0], QStringLiteral("0.2"));
    }

    // loadSheet, unlike summaryRefresh, picks "PH per SSU" when there is no summary, and keeps a
    // saved unit otherwise.
    void loadSelectsHoursOnlyWithoutASavedUnit() {
        QCOMPARE(loadSheet(std::nullopt, {}).timeUnit, QStringLiteral("PH per SSU"));
        SsuSummary saved;
        saved.timeUnit = "SSU per PD";
        QCOMPARE(loadSheet(saved, {}).timeUnit, QStringLiteral("SSU per PD"));
    }

    // A second save of the same module, name and nature replaces the counts rather than adding a
    // row. A trailing space makes a different module, and rows of another project stay out of the
    // list.
    void elementsAreKeyedByModuleNameAndNature() {
        Fixture f;
        // The project name holds both quote characters, so the store must carry it as a value and
        // not inside the SQL text.
        const QString project = "Bob's \"CRM\"";
        SsuStore::saveElement(f.db(), project, {"Sales", "Order", "Input", "1", "2", "3"});
        SsuStore::saveElement(f.db(), project,
                              {"Sales", "Order", "Input", "4", "", "6"}); // replaces the counts
        SsuStore::saveElement(f.db(), project, {"Sales ", "Order", "Input", "1", "", ""}); // another module
        SsuStore::saveElement(f.db(), project, {"Sales", "Order", "Output", "1", "", ""}); // another nature
        SsuStore::saveElement(f.db(), "Other", {"Sales", "Order", "Input", "9", "", ""});
        const QList<SsuElement> list = SsuStore::listElements(f.db(), project);
        // Three rows remain: Sales/Input after replacement, "Sales "/Input, and Sales/Output; the
        // modules are "Sales" and "Sales ".
        QCOMPARE(list.size(), 3);
        QCOMPARE(SsuStore::modules(f.db(), project).size(), 2);
        const SsuElement& first = list.first();
        QCOMPARE(first.module, QStringLiteral("Sales"));
        QCOMPARE(first.nde.toDouble(), 4.0);
        // The blank ADE saved on the replacing row reads back as 0.
        QCOMPARE(first.ade.toDouble(), 0.0);
        QCOMPARE(first.cde.toDouble(), 6.0);
        // deleteElement returns the number of rows removed, so a second delete of the same key
        // gives 0.
        QCOMPARE(SsuStore::deleteElement(f.db(), project, "Sales", "Order", "Output"), 1);
        QCOMPARE(SsuStore::deleteElement(f.db(), project, "Sales", "Order", "Output"), 0);
        QCOMPARE(SsuStore::listElements(f.db(), project).size(), 2);
    }

    // The stored size is read as a stream, cell by cell; it must be what the elements read whole give,
    // whatever the cells hold (text counts, nulls, a nature the size does not know).
    void storedSizeIsTheElementsSize() {
        Fixture f;
        // A SQLite file may hold a count as text; a server's column holds only numbers.
        const QString text = engineOf(f.db()) == Engine::Sqlite ? QStringLiteral("'7 fields'") : QStringLiteral("7");
        // The rows mix a lower-case nature, a null nature, all-null counts and a row of project Q.
        f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature, ssu_nde, ssu_ade, ssu_cde) "
               "values ('P', 'B', 'e1', 'Input', 12, 3, 1), ('P', 'A', 'e2', 'Associated', " + text + ", null, 2.5), "
               "('P', 'A', 'e3', 'Output', null, null, null), ('P', 'C', 'e4', 'input', 5, 5, 5), "
               "('P', 'C', 'e5', null, 1, 1, 1), ('Q', 'A', 'e6', 'Input', 99, 99, 99)");
        const QList<SsuElement> elements = SsuStore::listElements(f.db(), "P");
        // Five of the six rows belong to P, whatever their nature or counts.
        QCOMPARE(elements.size(), 5);
        for (const auto& [ade, cde] : {std::pair{0.35, 1.25}, std::pair{1.0, 0.0}, std::pair{0.5, 2.0}})
            QCOMPARE(SsuStore::size(f.db(), "P", ade, cde), computeSize(elements, ade, cde));
        // A project without rows has size 0.
        QCOMPARE(SsuStore::size(f.db(), "Nobody", 0.35, 1.25), 0.0);
        std::pair<double, double> weights;
        // With no saved summary, storedSheet reports the default weights through the out-pointer
        // and fills a sheet whose size matches the elements.
        const SsuSheet sheet = SsuStore::storedSheet(f.db(), "P", &weights);
        QCOMPARE(weights, std::pair(kDefaultWeightAde, kDefaultWeightCde));
        QCOMPARE(leadingNumber(sheet.size), computeSize(elements, kDefaultWeightAde, kDefaultWeightCde));
        QVERIFY(!sheet.total.isEmpty());
    }

    // Saving writes one summary row per project name and copies the figures into the first project
    // row with that name.
    void saveProjectWritesSummaryAndProject() {
        Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_estime) values "
               "('P1', 'Alpha', 5), ('P2', 'Alpha', 7)");
        // Input 100 is 20 SSU, and under the default hours 20 x 20 = 400.
        SsuSheet sheet = loadSheet(std::nullopt, {element("Input", 100)});
        QCOMPARE(sheet.total, QStringLiteral("400"));
        SsuStore::saveProject(f.db(), "Alpha", sheet, SsuStore::figuresOf(sheet));
        // A repeated save leaves a single summary row.
        SsuStore::saveProject(f.db(), "Alpha", sheet, SsuStore::figuresOf(sheet));
        QCOMPARE(f.count("ssu_summary"), 1);
        // Under "PH per SSU" the project's effort takes person hours; the first project of the name is
        // updated.
        QCOMPARE(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'P1'").toDouble(),
                 400.0);
        // The second project row with the same name keeps its earlier estimate.
        QCOMPARE(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'P2'").toDouble(),
                 7.0);
        QCOMPARE(f.scalar("select frq_vn_equi_fp from project where frq_vn_project_id = 'P1'").toDouble(),
                 40.0);
        QCOMPARE(f.scalar("select frq_vn_est_size from project where frq_vn_project_id = 'P1'").toDouble(),
                 20.0);
        QCOMPARE(f.scalar("select frq_vn_perdays_fp from project where frq_vn_project_id = 'P1'").toDouble(),
                 10.0);

        // Saved under "SSU per PD", the estimate opens again in days with its saved productivities.
        sheet.timeUnit = "SSU per PD";
        // Under days the efforts are 20 / 2 = 10, 20 / 4 = 5, 20 / 5 = 4 and 20 / 10 = 2,
        // totalling 21. The cleared per-FP value returns as 0.6.
        sheet.productivities = {"2", "4", "5", "10"};
        sheet.perFp.clear();
        effortStep(sheet);
        SsuStore::saveProject(f.db(), "Alpha", sheet, SsuStore::figuresOf(sheet));
        // The summary reloaded from the database supplies the unit and productivities, and the
        // sheet is recomputed from them.
        const SsuSheet reopened = loadSheet(SsuStore::loadSummary(f.db(), "Alpha"), {element("Input", 100)});
        QCOMPARE(reopened.timeUnit, QStringLiteral("SSU per PD"));
        QCOMPARE(reopened.productivities[3], QStringLiteral("10"));
        QCOMPARE(QStringList(reopened.efforts.begin(), reopened.efforts.end()),
                 (QStringList{"10", "5", "4", "2"}));
        QCOMPARE(reopened.total, QStringLiteral("21"));
        QCOMPARE(reopened.perFp, QStringLiteral("0.6"));
        QCOMPARE(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'P1'").toDouble(),
                 21.0);
    }

    // A name that matches no project row still gets its summary saved, and no project row is
    // created.
    void saveProjectWithoutAProjectRowSavesTheSummary() {
        Fixture f;
        const SsuSheet sheet = loadSheet(std::nullopt, {});
        SsuStore::saveProject(f.db(), "Ghost", sheet, SsuStore::figuresOf(sheet));
        QCOMPARE(f.count("ssu_summary"), 1);
        QCOMPARE(f.count("project"), 0);
    }
};

// Runs without a GUI application; nothing here paints.
QTEST_GUILESS_MAIN(TestEstimation)
#include "test_estimation.moc"
