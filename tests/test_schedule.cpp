/*
 * Checks the scheduling code against hand-worked dates and brute-force references: working-day
 * arithmetic over a holiday calendar, phase and activity schedules built from an effort estimate,
 * the database-backed session and holiday store, and the .xlsx, iCalendar and project-XML writers.
 * The helpers in the anonymous namespace build January 2004 dates, short date strings, uniform
 * activity lists and project rows, and read the cells and parts of a written workbook back through
 * QuaZip and QDom. Data-driven slots feed their `_data` twin's rows through QFETCH. Database tests
 * each start from a fresh Fixture, which supplies the connection, a context for today and a
 * scratch folder.
 */
#include "data/sql.h"
#include "core/limits.h"
#include "schedule/calendar.h"
#include "schedule/icalendar.h"
#include "schedule/mspdi.h"
#include "schedule/phaseschedule.h"
#include "schedule/schedulestore.h"
#include "schedule/xlsxexport.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <random>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace quorva;
using quorva::test::Fixture;

namespace {

// Every hand-picked case is in January 2004, where the 2nd is a Friday, the 3rd and 4th a weekend
// and the 5th a Monday; the expected dates below rely on that layout.
QDate jan(int day) {
    return QDate(2004, 1, day);
}

// Zero-padded month-day with the year dropped, e.g. 5 January 2004 gives "01-05", so the expected
// phase lists stay short.
QString md(const QDate& d) {
    return d.toString(QStringLiteral("MM-dd"));
}

// "start/end" of each phase, as MM-dd.
QStringList phaseDates(const PhaseSchedule& s) {
    // One "start/end" entry per phase row, in row order, so a comparison also checks the order of
    // the phases.
    QStringList out;
    for (const PhaseRow& r : s.rows)
        out << md(r.start) + QLatin1Char('/') + md(r.end);
    return out;
}

// Names run "Activity 1" to "Activity kActivityCount" and all share one percentage; tests then
// override single entries by zero-based index, so master[52] is Activity 53.
std::vector<MasterActivity> uniformMaster(double percentage) {
    std::vector<MasterActivity> m;
    for (int k = 1; k <= kActivityCount; ++k)
        m.push_back({QStringLiteral("Activity %1").arg(k), percentage});
    return m;
}

// A null QVariant estimate stores NULL, which the session later shows as an estimate of "0" for
// that project.
void addProject(Fixture& f, const QString& id, const QString& name, const QVariant& estimate) {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_estime) values (?, ?, ?)",
           {id, name, estimate});
}

// The cells of the first worksheet of an .xlsx file: reference -> (text, style's number format).
struct SheetCells {
    // Cell reference such as "B4" mapped to its shown text, with shared-string indexes already
    // resolved to the string.
    QHash<QString, QString> text;
    // The numFmtId of the style the cell points at, or 0 when the cell has no style or the index
    // is out of range.
    QHash<QString, int> numFmt;
    QHash<QString, QString> formatCode; // the custom number format of a cell, if it has one
    // Count of `row` elements in the sheet, so rows the writer leaves out entirely are not
    // counted.
    int rows = 0;
};

// Returns an empty array when the archive cannot be opened, the part is absent or it cannot be
// read; QDomDocument::setContent then fails on it, which callers either check or let fall through
// to empty results.
QByteArray zipPart(const QString& path, const QString& part) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(part))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Reads three parts: shared strings for text cells, styles to turn a cell's style index into a
// number format, and the first worksheet for the cells themselves.
SheetCells readSheet(const QString& path) {
    SheetCells cells;
    QStringList shared;
    QDomDocument sst;
    // The shared-strings part is optional; without it the list stays empty and any "s" cell
    // resolves to an empty string through value().
    if (sst.setContent(zipPart(path, "xl/sharedStrings.xml"))) {
        const QDomNodeList si = sst.elementsByTagName("si");
        for (int i = 0; i < si.size(); ++i)
            shared << si.item(i).toElement().text();
    }
    // Position in this list is the cell's `s` attribute, so it must be filled in the order the
    // `xf` elements appear.
    QList<int> xfFormats;
    // Only custom formats listed under `numFmt` land here; built-in format ids have no entry and
    // leave formatCode unset.
    QHash<int, QString> codes;
    QDomDocument styles;
    styles.setContent(zipPart(path, "xl/styles.xml"));
    const QDomNodeList numFmts = styles.elementsByTagName("numFmt");
    for (int i = 0; i < numFmts.size(); ++i)
        codes[numFmts.item(i).toElement().attribute("numFmtId").toInt()] =
            numFmts.item(i).toElement().attribute("formatCode");
    // Only cellXfs is read because the `s` attribute of a cell indexes that list, not
    // cellStyleXfs.
    const QDomElement xfs = styles.documentElement().firstChildElement("cellXfs");
    for (QDomElement x = xfs.firstChildElement("xf"); !x.isNull(); x = x.nextSiblingElement("xf"))
        xfFormats << x.attribute("numFmtId").toInt();
    QDomDocument sheet;
    sheet.setContent(zipPart(path, "xl/worksheets/sheet1.xml"));
    const QDomNodeList rows = sheet.elementsByTagName("row");
    cells.rows = rows.size();
    // Collects every `c` element in document order across all rows, so the loop needs no row
    // nesting.
    const QDomNodeList list = sheet.elementsByTagName("c");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement c = list.item(i).toElement();
        const QString ref = c.attribute("r");
        const QString type = c.attribute("t");
        // An inline string keeps its text under `is`; every other type, including shared-string
        // indexes and numbers, keeps it under `v`.
        QString value =
            type == "inlineStr" ? c.firstChildElement("is").text() : c.firstChildElement("v").text();
        // For "s" cells the value is a zero-based index into the shared strings read above.
        if (type == "s")
            value = shared.value(value.toInt());
        cells.text[ref] = value;
        // A missing `s` attribute converts to 0 and so takes the first xf's format.
        cells.numFmt[ref] = xfFormats.value(c.attribute("s").toInt());
        if (codes.contains(cells.numFmt[ref]))
            cells.formatCode[ref] = codes[cells.numFmt[ref]];
    }
    return cells;
}

QString templatePath() {
    // QUORVA_SOURCE_DIR has to expand to a string literal so it can join the path by literal
    // concatenation.
    return QStringLiteral(QUORVA_SOURCE_DIR "/resources/Export.xlsx");
}

} // namespace

// Qt Test class: each private slot is one test, and a slot named X_data adds rows that X reads
// back with QFETCH.
class TestSchedule : public QObject {
    Q_OBJECT

private slots:
    // The working-day arithmetic against the plain rule, walked one day at a time: hand-picked cases
    // and random spans with random holidays (weekend holidays, runs, duplicates).
    void workingDayArithmetic_data() {
        // Each row gives a start date, a count n of working days and a holiday list that may hold
        // weekend days and repeats.
        QTest::addColumn<QDate>("start");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QList<QDate>>("holidays");
        const QList<QDate> none;
        // Friday 2 is working, the weekend is skipped, so the third working day is Tuesday 6
        // January.
        QTest::newRow("Friday start, no holidays") << jan(2) << qint64(3) << none;
        QTest::newRow("Saturday start") << jan(3) << qint64(1) << none;
        // With n = 0 the reference keeps the first working day, Monday 5, and the span check below
        // expects 1 rather than 0.
        QTest::newRow("n = 0 on a Sunday") << jan(4) << qint64(0) << none;
        // The Friday holiday pushes the first working day to Monday 12, and two days end on
        // Tuesday 13.
        QTest::newRow("Friday holiday") << jan(9) << qint64(2) << QList{jan(9)};
        QTest::newRow("holiday run over a weekend")
            << jan(8) << qint64(4) << QList{jan(8), jan(9), jan(10), jan(12), jan(13)};
        QTest::newRow("holiday on a Saturday counts nothing") << jan(2) << qint64(5) << QList{jan(3)};
        // The same date listed twice must be skipped only once.
        QTest::newRow("duplicate holidays") << jan(5) << qint64(10) << QList{jan(7), jan(7), jan(8)};
        // 781 working days with one holiday near the start and one a year later.
        QTest::newRow("whole weeks") << jan(5) << qint64(5 * 52 * 3 + 1) << QList{jan(6), QDate(2005, 6, 1)};
        // A fixed seed keeps the random rows identical on every run, so a failing row can be rerun
        // by name.
        std::mt19937 random(20040102);
        for (int row = 0; row < 40; ++row) {
            const QDate start = QDate(1995, 1, 1).addDays(std::uniform_int_distribution<int>(0, 15000)(random));
            // Every fourth row asks for up to 4000 working days; the rest stay within 60.
            const qint64 n = std::uniform_int_distribution<int>(0, row % 4 == 0 ? 4000 : 60)(random);
            QList<QDate> holidays;
            // Every third row draws up to 400 holiday runs; the rest up to 20.
            const int count = std::uniform_int_distribution<int>(0, row % 3 == 0 ? 400 : 20)(random);
            for (int h = 0; h < count; ++h) {
                // Near the start for small spans, further out for the long ones; runs of a few days.
                const int offset = std::uniform_int_distribution<int>(-5, int(n) * 2 + 10)(random);
                const int run = std::uniform_int_distribution<int>(1, 4)(random);
                for (int r = 0; r < run; ++r)
                    holidays << start.addDays(offset + r);
            }
            QTest::addRow("random %d", row) << start << n << holidays;
        }
    }

    // Compares the calendar functions with a step-by-step reference over the same holiday list.
    void workingDayArithmetic() {
        QFETCH(QDate, start);
        QFETCH(qint64, n);
        QFETCH(QList<QDate>, holidays);
        const HolidayCalendar cal(holidays);
        // dayOfWeek counts Monday as 1, so 6 and 7 are the weekend.
        auto working = [&](const QDate& d) {
            return d.dayOfWeek() < 6 && !holidays.contains(d);
        };
        QDate first = start;
        while (!working(first))
            first = first.addDays(1);
        // The loop counts `first` as working day 1, so n = 0 and n = 1 both leave nth on `first`.
        QDate nth = first;
        for (qint64 k = 1; k < n; ++k) {
            nth = nth.addDays(1);
            while (!working(nth))
                nth = nth.addDays(1);
        }
        QCOMPARE(firstWorkingDayOnOrAfter(start, cal), first);
        QCOMPARE(addWorkingDays(start, n, cal), nth);
        // Non-working days between start and `first` do not count, so the inclusive count is
        // exactly n, or 1 when n = 0.
        QCOMPARE(workingDaysBetween(start, nth, cal), std::max<qint64>(n, 1));
        // A range that ends before it begins counts 0.
        QCOMPARE(workingDaysBetween(nth.addDays(1), start, cal), qint64(0));
        // The window runs from three days before the start to ten after, covering holidays on both
        // sides of it.
        for (QDate d = start.addDays(-3); d <= start.addDays(10); d = d.addDays(1)) {
            QCOMPARE(isWorkingDay(d, cal), working(d));
            qint64 between = 0;
            // Inclusive brute-force count; when d lies after nth the loop never runs and the
            // expected count is 0.
            for (QDate x = d; x <= nth; x = x.addDays(1))
                between += working(x) ? 1 : 0;
            QCOMPARE(workingDaysBetween(d, nth, cal), between);
        }
    }

    // Nothing past 31 December 9999, and an absurd count answers at once.
    void workingDaysStopAtTheLastDay() {
        const HolidayCalendar none;
        const QDate last(9999, 12, 31); // a Friday
        QCOMPARE(lastSchedulableDay(), last);
        // 27 December 9999 is the Monday before the last Friday, so five working days end exactly
        // on the last day.
        QCOMPARE(addWorkingDays(QDate(9999, 12, 27), 5, none), last);
        // A sixth working day would fall in the year 10000 and is reported as an invalid date.
        QVERIFY(!addWorkingDays(QDate(9999, 12, 27), 6, none).isValid());
        // The last day itself is a holiday here, so not even the first working day exists.
        QVERIFY(!addWorkingDays(QDate(9999, 12, 31), 2, HolidayCalendar({last})).isValid());
        QVERIFY(!firstWorkingDayOnOrAfter(QDate(10000, 1, 1), none).isValid());
        // The timer covers the enormous counts below, which must be answered without walking day
        // by day.
        QElapsedTimer timer;
        timer.start();
        // The largest qint64 must neither overflow nor loop.
        QVERIFY(!addWorkingDays(jan(2), std::numeric_limits<qint64>::max(), none).isValid());
        // Ten million working days is roughly 38,000 years from 2004, far past the last day.
        QVERIFY(!addWorkingDays(jan(2), 10'000'000, none).isValid());
        QList<QDate> many;
        // 20,000 consecutive holidays from 1 January 2004 cover about 55 years, so counting starts
        // around 2059.
        for (int i = 0; i < 20000; ++i)
            many << jan(1).addDays(i);
        // At about 261 working days a year, two million more land in the late 9700s, still before
        // the limit.
        const QDate far = addWorkingDays(jan(2), 2'000'000, HolidayCalendar(many));
        QVERIFY(far.isValid() && far.year() > 9000);
        // Counting back over the same calendar must give exactly the count that was added.
        QCOMPARE(workingDaysBetween(jan(2), far, HolidayCalendar(many)), qint64(2'000'000));
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    }

    void defaultEfforts_data() {
        QTest::addColumn<double>("estimate");
        QTest::addColumn<QList<float>>("efforts");
        QTest::addColumn<double>("total");
        // Sum of the efforts 3+2+2+4+2+0+5+5 gives the expected 23.
        QTest::newRow("10 PD, halves to even") << 10.0 << QList<float>{3, 2, 2, 4, 2, 0, 5, 5} << 23.0;
        QTest::newRow("100 PD") << 100.0 << QList<float>{3, 15, 25, 35, 20, 5, 5, 5} << 113.0;
        // With no estimate only the first, seventh and eighth phases keep their 3, 5 and 5 days,
        // total 13.
        QTest::newRow("no estimate") << 0.0 << QList<float>{3, 0, 0, 0, 0, 0, 5, 5} << 13.0;
    }

    void defaultEfforts() {
        QFETCH(double, estimate);
        QFETCH(QList<float>, efforts);
        QFETCH(double, total);
        const PhaseEfforts e = default_phase_efforts(estimate);
        QCOMPARE(QList<float>(e.begin(), e.end()), efforts);
        // With no analysts or programmers nothing is divided, so the total is the plain sum of the
        // efforts.
        QCOMPARE(compute_phase_schedule(e, 0, 0, jan(2), {}).total, total);
    }

    void durationsDividedByResources() {
        // Two analysts, three programmers. Phases 2 and 3 are divided by the analysts and phases 4
        // to 6 by the programmers; the others keep their effort.
        const PhaseSchedule s = compute_phase_schedule(default_phase_efforts(100), 2, 3, jan(2), {});
        QList<float> durations;
        for (const PhaseRow& r : s.rows)
            durations << r.duration;
        // 15/2 = 7.5 rounds to 8 and 25/2 = 12.5 to 12, both to the even neighbour; 35/3, 20/3 and
        // 5/3 round to 12, 7 and 2.
        QCOMPARE(durations, (QList<float>{3, 8, 12, 12, 7, 2, 5, 5}));
        QCOMPARE(s.total, 113.0);
    }

    // Start Friday 2 January 2004, no resources. Effort 10 gives the efforts 3, 2, 2, 4, 2, 0, 5, 5.
    void january2004_data() {
        QTest::addColumn<double>("estimate");
        QTest::addColumn<QList<QDate>>("holidays");
        QTest::addColumn<QStringList>("phases");
        // Documentation takes 0 days: a milestone on the day it may start.
        QTest::newRow("no holidays") << 10.0 << QList<QDate>{}
                                     << QStringList{"01-05/01-07", "01-08/01-09", "01-12/01-13",
                                                    "01-14/01-19", "01-20/01-21", "01-20/01-20",
                                                    "01-22/01-28", "01-29/02-04"};
        // Thursday 8 is lost, so Requirements runs Fri 9 to Mon 12 and every later phase shifts
        // one working day.
        QTest::newRow("holiday Thu 8 Jan")
            << 10.0 << QList<QDate>{jan(8)}
            << QStringList{"01-05/01-07", "01-09/01-12", "01-13/01-14", "01-15/01-20",
                           "01-21/01-22", "01-21/01-21", "01-23/01-29", "01-30/02-05"};
        QTest::newRow("holiday Thu 15 Jan inside Construction")
            << 10.0 << QList<QDate>{jan(15)}
            << QStringList{"01-05/01-07", "01-08/01-09", "01-12/01-13", "01-14/01-20",
                           "01-21/01-22", "01-21/01-21", "01-23/01-29", "01-30/02-05"};
        // Requirements ends on Monday, not on the Saturday after the holiday.
        QTest::newRow("holiday Fri 9 Jan inside Requirements")
            << 10.0 << QList<QDate>{jan(9)}
            << QStringList{"01-05/01-07", "01-08/01-12", "01-13/01-14", "01-15/01-20",
                           "01-21/01-22", "01-21/01-21", "01-23/01-29", "01-30/02-05"};
        // A phase that would start on a Friday holiday starts on Monday, not on the Saturday.
        QTest::newRow("holiday run Thu 8 and Fri 9 Jan")
            << 10.0 << QList<QDate>{jan(9), jan(8)}
            << QStringList{"01-05/01-07", "01-12/01-13", "01-14/01-15", "01-16/01-21",
                           "01-22/01-23", "01-22/01-22", "01-26/01-30", "02-02/02-06"};
        // Saturday 3 and Monday 5 are holidays, so the first phase starts on Tuesday 6.
        QTest::newRow("holiday on the day after the start")
            << 10.0 << QList<QDate>{jan(3), jan(5)}
            << QStringList{"01-06/01-08", "01-09/01-12", "01-13/01-14", "01-15/01-20",
                           "01-21/01-22", "01-21/01-21", "01-23/01-29", "01-30/02-05"};
        // No estimate: five milestones in a row on one day, and User Training starts that same day.
        QTest::newRow("0-day phases") << 0.0 << QList<QDate>{}
                                      << QStringList{"01-05/01-07", "01-08/01-08", "01-08/01-08",
                                                     "01-08/01-08", "01-08/01-08", "01-08/01-08",
                                                     "01-08/01-14", "01-15/01-21"};
    }

    void january2004() {
        QFETCH(double, estimate);
        QFETCH(QList<QDate>, holidays);
        QFETCH(QStringList, phases);
        const HolidayCalendar cal(holidays);
        const PhaseSchedule s = compute_phase_schedule(default_phase_efforts(estimate), 0, 0, jan(2), cal);
        QCOMPARE(phaseDates(s), phases);
        for (const PhaseRow& r : s.rows) {
            // Every phase must begin and end on a working day, milestones included.
            QVERIFY(isWorkingDay(r.start, cal));
            QVERIFY(isWorkingDay(r.end, cal));
            // The inclusive working-day span equals the duration, a 0-day milestone counting as
            // the single day it sits on.
            QCOMPARE(workingDaysBetween(r.start, r.end, cal), qint64(std::max(1.0f, r.duration)));
        }
    }

    // A schedule that would run past the year 9999 is refused at once, and nothing is stored.
    void scheduleBeyondTheLastDayRefused() {
        QElapsedTimer timer;
        timer.start();
        // Construction alone asks for nine billion working days.
        PhaseEfforts efforts{3, 0, 0, 9e9f, 0, 0, 5, 5};
        QVERIFY_THROWS_EXCEPTION(ScheduleRangeError, compute_phase_schedule(efforts, 0, 0, jan(2), {}));
        // Ten million working days is still tens of thousands of years past the last schedulable
        // day.
        efforts[3] = 1e7f;
        QVERIFY_THROWS_EXCEPTION(ScheduleRangeError, compute_phase_schedule(efforts, 0, 0, jan(2), {}));
        // From Monday 20 December 9999 only ten working days remain, fewer than the 3 + 5 + 5 + 5
        // = 18 the fixed phases need.
        efforts[3] = 5;
        QVERIFY_THROWS_EXCEPTION(ScheduleRangeError,
                                 compute_phase_schedule(efforts, 0, 0, QDate(9999, 12, 20), {}));

        // All three refusals together must take under half a second.
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));

        Fixture f;
        addProject(f, "P1", "Payroll", 100);
        ScheduleSession s(f.db());
        s.setStart(jan(2));
        // choose returns true because a project with this name exists.
        QVERIFY(s.choose("Payroll", f.ctx.today()));
        // Past the effort limit the number itself is refused before the calendar is reached.
        QVERIFY_THROWS_EXCEPTION(NumberRefused, s.editPhase("Construction", "1e7"));
        // With the estimate of 100 the schedule needs 113 working days, about 22 remain after 1
        // December 9999, so the session throws a DbError naming the project and the year.
        try {
            s.setStart(QDate(9999, 12, 1));
            QFAIL("the schedule was laid");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains("Payroll") && e.text().contains("9999"), qPrintable(e.text()));
        }
        // After both refusals the stored Construction effort is still the default 35 and the start
        // is unchanged.
        QCOMPARE(f.scalar("select frq_vn_const from schedule").toDouble(), 35.0);
        QCOMPARE(s.efforts()[3], 35.0f);
        QCOMPARE(s.start(), jan(2));
    }

    void longProjectWithManyHolidaysIsInstant() {
        QList<QDate> holidays;
        // A holiday on every third day for 2000 entries, about 16 years of dates.
        for (int i = 0; i < 2000; ++i)
            holidays << QDate(2004, 1, 1).addDays(i * 3);
        const HolidayCalendar cal(holidays);
        PhaseEfforts efforts{3, 0, 0, 5000, 0, 0, 5, 5};
        QElapsedTimer timer;
        timer.start();
        const PhaseSchedule s = compute_phase_schedule(efforts, 0, 0, jan(2), cal);
        // Weekends and holidays stretch 5000 working days over more than 5000 calendar days.
        QVERIFY(s.rows[3].end > s.rows[3].start.addDays(5000));
        // The whole computation must finish within two seconds.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // Effort 10 from Friday 2 January 2004: Requirements Thu 8 - Fri 9 (2 days), System Design from Mon 12.
    void detailedRegions() {
        const PhaseSchedule phases = compute_phase_schedule(default_phase_efforts(10), 0, 0, jan(2), {});
        std::vector<MasterActivity> master = uniformMaster(50); // 1 day each
        master[2].percentage = 0;                               // activity 3 lasts 0 days
        master[52].percentage = 150;                            // activity 53 lasts 3 days
        // The analyst count is passed with spaces around it and still shows up as "Analysts -2".
        const auto rows = compute_detailed_schedule(phases, master, " 2 ", "3", {});
        QCOMPARE(int(rows.size()), 54);
        auto check = [&](int k, double duration, QDate start, QDate end, const QString& pred,
                         const QString& res) {
            const ActivityRow& a = rows[k - 1];
            QCOMPARE(a.activity, QStringLiteral("Activity %1").arg(k));
            QCOMPARE(a.duration, duration);
            QCOMPARE(a.start, start);
            QCOMPARE(a.end, end);
            QCOMPARE(a.predecessor, pred);
            QCOMPARE(a.resources, res);
        };
        // Activity 1 takes the first phase's dates and has no predecessor or resources.
        check(1, 3, jan(5), jan(7), "", "");
        check(2, 1, jan(8), jan(8), "1", "Analysts -2");
        check(3, 0, jan(9), jan(9), "2", "Analysts -2");   // a milestone
        check(4, 1, jan(9), jan(9), "3", "Analysts -2");   // starts the milestone's day
        check(5, 1, jan(12), jan(12), "4", "Analysts -2"); // the weekend is skipped
        check(28, 1, QDate(2004, 2, 12), QDate(2004, 2, 12), "27", "Analysts -2");
        // Activity 29 starts at System Design's start, Monday 12, well before activity 28 ends on
        // 12 February, though it still names 28 as its predecessor.
        check(29, 1, jan(12), jan(12), "28", "Programmers -3"); // again from the System Design start
        check(50, 1, QDate(2004, 2, 10), QDate(2004, 2, 10), "49", "Programmers -3");
        // Side by side from the day after activity 50.
        check(51, 1, QDate(2004, 2, 11), QDate(2004, 2, 11), "46", "Analysts -2");
        check(53, 3, QDate(2004, 2, 11), QDate(2004, 2, 13), "48", "Analysts -2");
        // The close-out starts after activity 53 ends and runs its 5 working days.
        check(54, 5, QDate(2004, 2, 16), QDate(2004, 2, 20), "53", "");
        for (const ActivityRow& a : rows) {
            QVERIFY(isWorkingDay(a.start, {}) && isWorkingDay(a.end, {}));
            // Same invariant as the phases: working-day ends and an inclusive span matching the
            // duration.
            QCOMPARE(workingDaysBetween(a.start, a.end, {}), qint64(std::max(1.0, a.duration)));
        }

        // Activity 53 a milestone on the base day (a holiday moves it to Thursday); the close-out
        // starts the working day after it.
        master[52].percentage = 0;
        const HolidayCalendar holiday({QDate(2004, 2, 11)});
        const auto early = compute_detailed_schedule(phases, master, "2", "3", holiday);
        // Activity 50 still ends Tuesday 10 February, so the base day is Wednesday 11, which the
        // holiday removes.
        QCOMPARE(early[49].end, QDate(2004, 2, 10));
        QCOMPARE(early[52].start, QDate(2004, 2, 12));
        QCOMPARE(early[52].end, QDate(2004, 2, 12));
        QCOMPARE(early[53].start, QDate(2004, 2, 13));
        // Five working days from Friday 13 are 13, 16, 17, 18 and 19 February.
        QCOMPARE(early[53].end, QDate(2004, 2, 19));
        QCOMPARE(early[53].predecessor, QStringLiteral("53"));

        // A 0-day close-out is a milestone too.
        PhaseSchedule shortClose = phases;
        // Row 7 is the close-out phase; its duration is set to 0 so the last activity becomes a
        // milestone.
        shortClose.rows[7].duration = 0;
        const auto none = compute_detailed_schedule(shortClose, master, "2", "3", {});
        // With no holiday activity 53 sits on Wednesday 11, and the close-out milestone takes the
        // next working day, Thursday 12.
        QCOMPARE(none[53].start, QDate(2004, 2, 12));
        QCOMPARE(none[53].end, QDate(2004, 2, 12));
    }

    void activityDurationsRoundHalfToEven() {
        PhaseSchedule phases = compute_phase_schedule(default_phase_efforts(10), 0, 0, jan(2), {});
        // A 10-day Requirements phase makes the percentages map to half days.
        phases.rows[1].duration = 10;
        std::vector<MasterActivity> master = uniformMaster(10);
        master[1].percentage = 15;
        master[2].percentage = 25;
        const auto rows = compute_detailed_schedule(phases, master, "", "", {});
        // 15% of 10 is 1.5 and 25% of 10 is 2.5; both round to the even value 2.
        QCOMPARE(rows[1].duration, 2.0);
        QCOMPARE(rows[2].duration, 2.0);
        // An empty activity list is refused with std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            compute_detailed_schedule(phases, std::vector<MasterActivity>{}, "", "", {}));
    }

    void sessionStoresEffortsAndKeepsInputs() {
        Fixture f;
        addProject(f, "P1", "Payroll", 100);
        addProject(f, "P2", "Empty", QVariant());
        ScheduleSession s(f.db());
        // An unknown project name returns false.
        QVERIFY(!s.choose("Nobody", f.ctx.today()));
        s.setStart(jan(2));
        QVERIFY(s.choose("Payroll", f.ctx.today()));
        // A new schedule row with the default efforts; the start stays as it was.
        QCOMPARE(f.scalar("select frq_vn_reqs from schedule where frq_vn_project_id = 'P1'").toDouble(),
                 15.0);
        QCOMPARE(s.start(), jan(2));
        // The total of the default efforts for an estimate of 100, as text.
        QCOMPARE(s.totalText(), QStringLiteral("113"));

        s.setAnalysts("2");
        s.setProgrammers("3");
        // 15 person-days over 2 analysts is 7.5, rounded half to even to 8.
        QCOMPARE(s.phases().rows[1].duration, 8.0f);
        QVERIFY(s.save());
        QCOMPARE(f.scalar("select frq_vn_eff_pd from schedule").toString(), QStringLiteral("113"));
        QCOMPARE(f.scalar("select frq_vn_anals from schedule").toDouble(), 2.0);

        // A phase edit is stored at once and only changes that phase.
        QVERIFY(s.editPhase(" Construction ", "40"));
        QCOMPARE(f.scalar("select frq_vn_const from schedule").toDouble(), 40.0);
        QCOMPARE(f.scalar("select frq_vn_reqs from schedule").toDouble(), 15.0);
        QCOMPARE(s.totalText(), QStringLiteral("118"));
        // Text that is not a number is still accepted and stored as 0 for Documentation, index 5.
        QVERIFY(s.editPhase("Documentation", "abc"));
        QCOMPARE(s.efforts()[5], 0.0f);
        // No phase is named "Testing", so the edit is refused.
        QVERIFY(!s.editPhase("Testing", "4"));

        // Re-Schedule brings back the defaults but keeps the start and the resources.
        s.reschedule();
        QCOMPARE(f.scalar("select frq_vn_const from schedule").toDouble(), 35.0);
        // The start is stored as ISO text.
        QCOMPARE(f.scalar("select frq_vn_prj_stdt from schedule").toString(), QStringLiteral("2004-01-02"));
        QCOMPARE(s.analysts(), QStringLiteral("2"));
        QCOMPARE(s.start(), jan(2));

        // Choosing again reads the stored row; without a stored start the start is today.
        ScheduleSession again(f.db());
        QVERIFY(again.choose("Payroll", f.ctx.today()));
        QCOMPARE(again.programmers(), QStringLiteral("3"));
        QCOMPARE(again.start(), jan(2));
        // The "Empty" project was stored with a NULL estimate; it reads as 0, giving only the
        // fixed 3 + 5 + 5 days and still all 54 activities.
        QVERIFY(again.choose("Empty", f.ctx.today()));
        QCOMPARE(again.estimateText(), QStringLiteral("0"));
        QCOMPARE(again.totalText(), QStringLiteral("13"));
        QCOMPARE(again.detailed().size(), size_t(54));
    }

    void holidayStore() {
        Fixture f;
        QSqlDatabase db = f.db();
        QVERIFY(HolidayStore::add(db, jan(8)));
        QVERIFY(HolidayStore::add(db, jan(3))); // a Saturday is accepted like any other day
        // Adding a date already stored returns false.
        QVERIFY(!HolidayStore::add(db, jan(8)));
        QCOMPARE(HolidayStore::list(db), (QList<QDate>{jan(8), jan(3)})); // table order
        // 3 January is already stored and 9 January appears twice, so only one row is added.
        QCOMPARE(HolidayStore::addAll(db, {jan(3), jan(9), jan(9)}), 1);
        auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
        // Each stored date is formatted by the given function and compared with the text; the
        // count of rows removed is returned, 0 the second time.
        QCOMPARE(HolidayStore::removeByText(db, "2004-01-08", iso), 1);
        QCOMPARE(HolidayStore::removeByText(db, "2004-01-08", iso), 0);
        QCOMPARE(HolidayStore::list(db), (QList<QDate>{jan(3), jan(9)}));
    }

    void exportFileNameStaysInFolder_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("file");
        // Surrounding spaces are trimmed before the extension is added.
        QTest::newRow("plain") << " Payroll "
                               << "Payroll.xlsx";
        // Slashes and backslashes become underscores, so no path separator survives; the dots stay
        // because they no longer form a path part.
        QTest::newRow("separators and parent") << "../a/b\\c"
                                               << ".._a_b_c.xlsx";
        // A name made only of dots has every dot replaced, so it cannot name the folder itself or
        // its parent.
        QTest::newRow("only dots") << ".."
                                   << "__.xlsx";
        // Each of : * ? " < > | becomes an underscore, giving five after "c".
        QTest::newRow("reserved characters") << "a:b*c?\"<>|"
                                             << "a_b_c_____.xlsx";
    }

    void exportFileNameStaysInFolder() {
        QFETCH(QString, project);
        QFETCH(QString, file);
        QCOMPARE(exportBaseName(project) + ".xlsx", file);
    }

    void exportWritesRowsAfterTheTemplate() {
        Fixture f;
        const PhaseSchedule phases = compute_phase_schedule(default_phase_efforts(100), 2, 3, jan(2), {});
        const std::vector<MasterActivity> master = ScheduleStore::master(f.db());
        const auto rows = compute_detailed_schedule(phases, master, "2", "3", {});
        const QString folder = f.dir() + "/out";
        QVERIFY(QDir().mkpath(folder));
        // Project name, project id, start date, analysts and programmers, as they appear in B2 to
        // B6 below.
        const WorkbookHeader header{"x/../Pay", "P-7", jan(2), 2, 3};

        ExportOutcome out = exportDetailedSchedule(templatePath(), folder, header, rows);
        QVERIFY2(out.ok, qPrintable(out.message));
        // The written file sits directly in the chosen folder, despite the "../" in the project
        // name.
        QCOMPARE(QFileInfo(out.path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QCOMPARE(QFileInfo(out.path).fileName(), QStringLiteral("x_.._Pay.xlsx"));
        const SheetCells cells = readSheet(out.path);
        QCOMPARE(cells.text.value("A1"), QStringLiteral("Detailed Schedule"));
        // The project above the table.
        QCOMPARE(cells.text.value("A2"), QStringLiteral("Project"));
        QCOMPARE(cells.text.value("B2"), QStringLiteral("x/../Pay"));
        QCOMPARE(cells.text.value("B3"), QStringLiteral("P-7"));
        // The start is stored as a date serial number, not as text.
        QCOMPARE(cells.text.value("B4").toLongLong(), spreadsheetSerial(jan(2)));
        QCOMPARE(cells.formatCode.value("B4"), QStringLiteral("d mmm yyyy"));
        QCOMPARE(cells.text.value("B5"), QStringLiteral("2"));
        QCOMPARE(cells.text.value("B6"), QStringLiteral("3"));
        QCOMPARE(cells.text.value("B8"), QStringLiteral("Duration"));
        // Rows 1 to 6 and 8 hold the header and headings and row 7 is blank with no row element,
        // so 7 written rows plus 54 activity rows.
        QCOMPARE(cells.rows, 7 + 54);
        QCOMPARE(cells.text.value("A9"), rows[0].activity);
        // Activity 1 lasts 3 days.
        QCOMPARE(cells.text.value("B9"), QStringLiteral("3"));
        // Dates stay date cells, shown day, month name and year in every locale.
        QCOMPARE(cells.text.value("C9").toLongLong(), spreadsheetSerial(jan(5)));
        QCOMPARE(cells.formatCode.value("C9"), QStringLiteral("d mmm yyyy"));
        QCOMPARE(cells.formatCode.value("D62"), QStringLiteral("d mmm yyyy"));
        QCOMPARE(cells.text.value("D62").toLongLong(), spreadsheetSerial(rows[53].end));
        QCOMPARE(cells.text.value("E62"), rows[53].predecessor);
        QCOMPARE(cells.text.value("F10"), QStringLiteral("Analysts -2"));
        // Activity 1 has no predecessor, so its E cell is not written at all.
        QVERIFY(!cells.text.contains("E9")); // empty cells are left out
        QCOMPARE(cells.text.value("A62"), QStringLiteral("Project Close Out"));

        // Printed landscape, one page wide, the heading row repeated on every page.
        QDomDocument sheet;
        QVERIFY(sheet.setContent(zipPart(out.path, "xl/worksheets/sheet1.xml")));
        const QDomElement setup = sheet.documentElement().firstChildElement("pageSetup");
        QCOMPARE(setup.attribute("orientation"), QStringLiteral("landscape"));
        QCOMPARE(setup.attribute("fitToWidth"), QStringLiteral("1"));
        // fitToHeight 0 lets the sheet run over as many pages as it needs while fitting one page
        // wide.
        QCOMPARE(setup.attribute("fitToHeight"), QStringLiteral("0"));
        QCOMPARE(sheet.documentElement()
                     .firstChildElement("sheetPr")
                     .firstChildElement("pageSetUpPr")
                     .attribute("fitToPage"),
                 QStringLiteral("1"));
        QDomDocument workbook;
        QVERIFY(workbook.setContent(zipPart(out.path, "xl/workbook.xml")));
        QString printTitles;
        const QDomNodeList names = workbook.elementsByTagName("definedName");
        for (int i = 0; i < names.size(); ++i)
            if (names.item(i).toElement().attribute("name") == "_xlnm.Print_Titles")
                printTitles = names.item(i).toElement().text();
        // The print title is row 8, the heading row, on the sheet named Schedule.
        QCOMPARE(printTitles, QStringLiteral("Schedule!$8:$8"));
        QCOMPARE(cells.text.value("A8"), QStringLiteral("Activity"));

        // A second export overwrites with a fresh copy; a failing one leaves it in place.
        out = exportDetailedSchedule(templatePath(), folder, header, rows);
        QVERIFY(out.ok);
        // Still 61 rows: the second export replaces the file instead of adding to it.
        QCOMPARE(readSheet(out.path).rows, 61);
        const QByteArray good = [&] {
            QFile file(out.path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        const QString broken = f.dir() + "/broken.xlsx";
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("not a zip");
        b.close();
        // A template that is not a zip fails without being reported as a bad folder.
        const ExportOutcome failed = exportDetailedSchedule(broken, folder, header, rows);
        QVERIFY(!failed.ok);
        QVERIFY(!failed.invalidFolder);
        QVERIFY(!failed.message.isEmpty());
        QFile again(out.path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // The earlier export is left byte for byte as it was.
        QCOMPARE(again.readAll(), good);
        // Hidden files are listed too, so no leftover partial file may remain beside the export.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"x_.._Pay.xlsx"});

        const ExportOutcome missing =
            exportDetailedSchedule(templatePath(), folder + "/nope", {"P", "P", jan(2), 0, 0}, rows);
        QVERIFY(missing.invalidFolder);
        QCOMPARE(missing.message, QStringLiteral("Invalid Drive Selected"));
    }

    void holidayCalendarImportAndExport() {
        Fixture f;
        QSqlDatabase db = f.db();
        // 24 December 2026 is stored before the import, so the Christmas event finds it already
        // present.
        QVERIFY(HolidayStore::add(db, QDate(2026, 12, 24)));
        const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
                               // three days, the end is exclusive
                               "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20261224\r\n"
                               "DTEND;VALUE=DATE:20261227\r\nSUMMARY:Christmas\r\nEND:VEVENT\r\n"
                               // yearly, expanded over the chosen years only
                               "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20200101\r\n"
                               "RRULE:FREQ=YEARLY\r\nSUMMARY:New Year\r\nEND:VEVENT\r\n"
                               // a timed event marks its day
                               "BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20270310T090000Z\r\n"
                               "DTEND:20270310T170000Z\r\nSUMMARY:Outing\r\nEND:VEVENT\r\n"
                               "END:VCALENDAR\r\n";
        const QString path = f.dir() + "/in.ics";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ics);
        file.close();
        const CalendarImport result = importHolidayCalendar(db, path, 2026, 2027);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Christmas gives 24 to 26 December, of which 24 is a duplicate; New Year gives 2026 and
        // 2027; the timed event gives 10 March 2027: 5 added, 1 duplicate.
        QCOMPARE(result.added, 5);
        QCOMPARE(result.duplicates, 1);
        QList<QDate> days = HolidayStore::list(db);
        std::sort(days.begin(), days.end());
        QCOMPARE(days, (QList<QDate>{QDate(2026, 1, 1), QDate(2026, 12, 24), QDate(2026, 12, 25),
                                     QDate(2026, 12, 26), QDate(2027, 1, 1), QDate(2027, 3, 10)}));

        // Written out and read back, the same days.
        const QString out = f.dir() + "/out.ics";
        QCOMPARE(exportHolidayCalendar(db, out), QString());
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The written file is parsed again over 2000 to 2100; the result is checked for presence
        // before use.
        const auto back = calendarDays(written.readAll(), 2000, 2100, nullptr);
        QVERIFY(back);
        // Compared against the table order, so the export keeps the stored order.
        QCOMPARE(*back, HolidayStore::list(db));

        // A file that is not a calendar writes nothing.
        QFile broken(f.dir() + "/broken.ics");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("Subject: not a calendar\n\nhello");
        broken.close();
        const CalendarImport bad = importHolidayCalendar(db, broken.fileName(), 2026, 2027);
        QVERIFY(!bad.ok);
        QVERIFY(bad.message.contains("not an iCalendar file"));
        // The failed import leaves the six rows from before.
        QCOMPARE(f.count("trqvn_holidays"), 6);
    }

    void projectXmlExport() {
        ProjectPlan plan;
        // The ampersand must survive the XML escaping and come back unchanged.
        plan.project = "Pay & Roll";
        plan.company = "Acme";
        plan.analysts = 2;
        plan.programmers = 3;
        plan.holidays = {jan(15), jan(26)};
        const HolidayCalendar cal(plan.holidays);
        plan.phases = compute_phase_schedule(default_phase_efforts(10), 2, 3, jan(2), cal);
        std::vector<MasterActivity> master = uniformMaster(100); // 1 day each
        master[2].percentage = 0;                                // activity 3 takes no days
        plan.activities = compute_detailed_schedule(plan.phases, master, "2", "3", cal);

        QDomDocument doc;
        // The second argument turns on namespace processing, needed for the elementsByTagNameNS
        // lookups below.
        QVERIFY(doc.setContent(projectXml(plan), true));
        const QString ns = "http://schemas.microsoft.com/project";
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.namespaceURI(), ns);
        auto text = [&](const QDomElement& e, const char* name) { return e.firstChildElement(name).text(); };
        QCOMPARE(text(root, "Title"), QStringLiteral("Pay & Roll"));
        QCOMPARE(text(root, "Company"), QStringLiteral("Acme"));
        // The project starts with its first phase, Monday 5 January, at 08:00.
        QCOMPARE(text(root, "StartDate"), QStringLiteral("2004-01-05T08:00:00"));
        // Eight-hour days, which the hour values below are built on.
        QCOMPARE(text(root, "MinutesPerDay"), QStringLiteral("480"));

        // The holidays are non-working exceptions of the standard calendar.
        QStringList exceptions;
        const QDomNodeList weekDays = root.elementsByTagNameNS(ns, "WeekDay");
        for (int i = 0; i < weekDays.size(); ++i) {
            const QDomElement d = weekDays.item(i).toElement();
            // Only WeekDay entries with DayType 0 that are not working are collected, and each
            // one's FromDate is read.
            if (text(d, "DayType") == "0" && text(d, "DayWorking") == "0")
                exceptions << text(d.firstChildElement("TimePeriod"), "FromDate");
        }
        QCOMPARE(exceptions, (QStringList{"2004-01-15T00:00:00", "2004-01-26T00:00:00"}));

        QHash<QString, QDomElement> byOutline;
        const QDomNodeList tasks = root.firstChildElement("Tasks").elementsByTagNameNS(ns, "Task");
        for (int i = 0; i < tasks.size(); ++i)
            byOutline[text(tasks.item(i).toElement(), "OutlineNumber")] = tasks.item(i).toElement();
        // Root summary "0", the two summaries "1" and "2", the 8 phases under "1" and the 54
        // activities under "2".
        QCOMPARE(tasks.size(), 1 + 2 + 8 + 54);
        QCOMPARE(text(byOutline["1"], "Name"), QStringLiteral("High Level Schedule"));
        QCOMPARE(text(byOutline["2"], "Name"), QStringLiteral("Detailed Schedule"));
        QCOMPARE(text(byOutline["2.54"], "OutlineLevel"), QStringLiteral("2"));

        // Construction: 4 PD over 3 programmers is 1 day, on Mon 12 January.
        const QDomElement construction = byOutline["1.4"];
        QCOMPARE(text(construction, "Name"), QStringLiteral("Construction"));
        // Requirements (2/2 = 1 day) on Thursday 8 and System Design on Friday 9 put Construction
        // on Monday 12.
        QCOMPARE(text(construction, "Start"), QStringLiteral("2004-01-12T08:00:00"));
        QCOMPARE(text(construction, "Finish"), QStringLiteral("2004-01-12T17:00:00"));
        QCOMPARE(text(construction, "Duration"), QStringLiteral("PT8H0M0S"));
        // Work is the phase's 4 person-days at 8 hours each, while the duration is the one divided
        // day.
        QCOMPARE(text(construction, "Work"), QStringLiteral("PT32H0M0S"));
        QCOMPARE(text(construction, "ConstraintType"), QStringLiteral("4")); // start no earlier than
        // The constraint date equals the task's own start.
        QCOMPARE(text(construction, "ConstraintDate"), QStringLiteral("2004-01-12T08:00:00"));

        const QDomElement second = byOutline["2.2"];
        // Activity 2 takes all of the one-day Requirements phase, on Thursday 8.
        QCOMPARE(text(second, "Start"), QStringLiteral("2004-01-08T08:00:00"));
        QCOMPARE(text(second, "Finish"), QStringLiteral("2004-01-08T17:00:00"));
        QCOMPARE(text(second, "Milestone"), QStringLiteral("0"));
        QCOMPARE(text(second, "Notes"), QStringLiteral("Analysts -2"));
        // A task of no days is a milestone that finishes where it starts.
        const QDomElement none = byOutline["2.3"];
        QCOMPARE(text(none, "Milestone"), QStringLiteral("1"));
        QCOMPARE(text(none, "Finish"), text(none, "Start"));
        QCOMPARE(text(none, "Duration"), QStringLiteral("PT0H0M0S"));

        // What a reader totals: the leaves' work is the schedule's effort, once; the summaries agree.
        // Every date lies on a working day of the file's own calendar, and no task is pinned.
        auto workDays = [&](const QDomElement& t) {
            const QString w = text(t, "Work");
            // Hours before "H" plus minutes before "M" over 60, divided by 8; "PT32H0M0S" gives 4
            // days.
            return (w.section('T', 1).section('H', 0, 0).toDouble() + w.section('H', 1).section('M', 0, 0).toDouble() / 60) / 8;
        };
        double leafWork = 0;
        for (int i = 0; i < tasks.size(); ++i) {
            const QDomElement t = tasks.item(i).toElement();
            // No task may carry ConstraintType 2.
            QVERIFY(text(t, "ConstraintType") != "2");
            for (const char* field : {"Start", "Finish"}) {
                const QDate d = QDate::fromString(text(t, field).left(10), Qt::ISODate);
                QVERIFY2(isWorkingDay(d, cal), qPrintable(text(t, "Name") + " " + field));
            }
            if (text(t, "Summary") == "0")
                leafWork += workDays(t);
        }
        // The leaves' work must add up to the schedule total, so work is counted once.
        QCOMPARE(leafWork, double(plan.phases.total));
        QCOMPARE(workDays(byOutline["0"]), double(plan.phases.total));
        QCOMPARE(workDays(byOutline["1"]), double(plan.phases.total));
        // The detailed summary carries no work, so a reader does not count the effort twice.
        QCOMPARE(workDays(byOutline["2"]), 0.0);
        // The phases follow each other; Documentation beside Integration & System Testing.
        auto phaseLinks = [&](const char* outline) {
            QStringList names;
            // Each PredecessorUID is mapped back to a name by scanning every task for a matching
            // UID.
            for (QDomElement l = byOutline[outline].firstChildElement("PredecessorLink"); !l.isNull();
                 l = l.nextSiblingElement("PredecessorLink"))
                for (const QDomElement& t : byOutline)
                    if (text(t, "UID") == text(l, "PredecessorUID"))
                        names << text(t, "Name");
            return names;
        };
        // Documentation hangs off Construction, so it runs beside Integration & System Testing
        // rather than after it.
        QCOMPARE(phaseLinks("1.6"), QStringList{"Construction"});
        QCOMPARE(phaseLinks("1.8"), QStringList{"User Training"});

        // Activity 54 links to the tasks its predecessor cell names.
        // Finish-to-start links as "type:uid".
        auto links = [&](const QDomElement& task) {
            QStringList uids;
            for (QDomElement l = task.firstChildElement("PredecessorLink"); !l.isNull();
                 l = l.nextSiblingElement("PredecessorLink"))
                uids << text(l, "Type") + ":" + text(l, "PredecessorUID");
            return uids;
        };
        // Activity 29 starts on 12 January while 28 ends in February, so no link is written.
        QCOMPARE(links(byOutline["2.29"]), QStringList{}); // 28 ends after 29 starts: no link
        QCOMPARE(links(byOutline["2.30"]), QStringList{"1:" + text(byOutline["2.29"], "UID")});
        const QString uid53 = text(byOutline["2.53"], "UID");
        QCOMPARE(links(byOutline["2.54"]), QStringList{"1:" + uid53});
        // A predecessor cell naming two activities yields two links, in the order written.
        plan.activities[53].predecessor = "50, 53";
        QDomDocument again;
        QVERIFY(again.setContent(projectXml(plan), true));
        const QDomNodeList tasks2 =
            again.documentElement().firstChildElement("Tasks").elementsByTagNameNS(ns, "Task");
        // The last task in document order is activity 54.
        QCOMPARE(links(tasks2.item(tasks2.size() - 1).toElement()),
                 (QStringList{"1:" + text(byOutline["2.50"], "UID"), "1:" + uid53}));

        // The divided phases are worked by their crew: units are the number of analysts or programmers.
        const QDomNodeList assignments = root.elementsByTagNameNS(ns, "Assignment");
        QStringList units;
        for (int i = 0; i < assignments.size(); ++i) {
            const QDomElement a = assignments.item(i).toElement();
            units << text(a, "ResourceUID") + ":" + text(a, "Units");
        }
        // Two analyst phases at 2 units, then three programmer phases at 3.
        QCOMPARE(units, (QStringList{"1:2", "1:2", "2:3", "2:3", "2:3"}));
        plan.programmers = 0;
        QDomDocument noCrew;
        QVERIFY(noCrew.setContent(projectXml(plan), true));
        // With no programmers the first programmer assignment, the fourth, falls back to 1 unit.
        QCOMPARE(text(noCrew.documentElement().elementsByTagNameNS(ns, "Assignment").item(3).toElement(), "Units"),
                 QStringLiteral("1"));
        const QDomNodeList resources = root.elementsByTagNameNS(ns, "Resource");
        QCOMPARE(text(resources.item(1).toElement(), "Name"), QStringLiteral("Programmers"));
        QCOMPARE(text(resources.item(1).toElement(), "MaxUnits"), QStringLiteral("3.00"));
    }

    // GNOME Planner's import stylesheet, a reader no one here wrote, turns the file into a plan.
    void projectXmlReadByPlannerStylesheet() {
        const QString xsl = "/usr/share/planner/stylesheets/msp2planner.xsl";
        const QString xsltproc = QStandardPaths::findExecutable("xsltproc");
        // Skipped rather than failed when xsltproc or the stylesheet is absent.
        if (xsltproc.isEmpty() || !QFile::exists(xsl))
            QSKIP("xsltproc or the Planner stylesheet is not installed");
        ProjectPlan plan;
        plan.project = "Payroll";
        plan.analysts = 2;
        plan.programmers = 3;
        plan.phases = compute_phase_schedule(default_phase_efforts(100), 2, 3, jan(2), {});
        plan.activities = compute_detailed_schedule(plan.phases, uniformMaster(10), "2", "3", {});
        QTemporaryDir dir;
        const QString path = dir.filePath("plan.xml");
        // An empty string means the file was written.
        QCOMPARE(writeProjectXml(path, plan), QString());
        QProcess p;
        p.start(xsltproc, {xsl, path});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QDomDocument planner;
        QVERIFY(planner.setContent(p.readAllStandardOutput()));
        const QDomElement tasks = planner.documentElement().firstChildElement("tasks");
        QStringList summaries;
        int children = 0;
        for (QDomElement t = tasks.firstChildElement("task"); !t.isNull(); t = t.nextSiblingElement("task")) {
            summaries << t.attribute("name");
            for (QDomElement c = t.firstChildElement("task"); !c.isNull(); c = c.nextSiblingElement("task"))
                ++children;
        }
        QCOMPARE(summaries, (QStringList{"High Level Schedule", "Detailed Schedule"}));
        // 8 phases under the first summary plus 54 activities under the second.
        QCOMPARE(children, 62);
        // Every activity link but 28 -> 29 (the programmer chain starts with System Design, before the
        // analyst chain ends), and the seven phase links.
        QCOMPARE(planner.elementsByTagName("predecessor").size(), 52 + 7);
        QCOMPARE(planner.elementsByTagName("resource").size(), 2);
        QCOMPARE(planner.elementsByTagName("allocation").size(), 5);
        QCOMPARE(planner.elementsByTagName("constraint").item(0).toElement().attribute("type"),
                 QStringLiteral("start-no-earlier-than"));
        // Planner totals the work of the tasks without subtasks: the schedule's effort, in seconds.
        double work = 0;
        const QDomNodeList all = planner.elementsByTagName("task");
        for (int i = 0; i < all.size(); ++i)
            if (all.item(i).toElement().firstChildElement("task").isNull())
                work += all.item(i).toElement().attribute("work").toDouble();
        // Planner's work is in seconds, so dividing by 3600 and by 8 hours gives person-days.
        QCOMPARE(work / 3600 / 8, plan.phases.total);
        QVERIFY(!p.readAll().contains("NaN"));
    }
};

// Runs the tests on a QCoreApplication without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSchedule)
#include "test_schedule.moc"
