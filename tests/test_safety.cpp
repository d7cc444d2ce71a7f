// Writes that fail say so and keep the old file, numbers past their bounds are refused before anything
// is stored, calendar files cannot hang the import, and two copies into one project cannot both land.
#include "core/files.h"
#include "core/limits.h"
#include "cost/costcalc.h"
#include "reports/reportengine.h"
#include "schedule/frm_schedule.h"
#include "schedule/icalendar.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"
#include "ui_common/reportviewer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMultiHash>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorva;
using quorva::test::Fixture;

namespace {

// An unreadable or missing file gives an empty array, so comparing it with non-empty expected
// bytes fails the test instead of stopping it.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE here record the failure and return only from this helper; the calling test
// goes on with a file that may be missing or short.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Hidden and system entries are listed so that a leftover temporary file whose name begins with a
// dot still shows. Sorting by name makes two listings of the same folder compare equal.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A folder where a write of more than a few kilobytes fails the way a full disk fails it: a small tmpfs
// (filled up) when the tests run as root, else the file size limit, which fails write() with EFBIG.
class FullFolder {
public:
    // tmp_ is declared before path_, so it is built first and path_ can use its path. The mount is
    // only tried for an effective uid of 0; if it fails, mounted_ stays false and the file size
    // limit is used instead.
    FullFolder() : path_(tmp_.path() + "/full") {
        QDir().mkpath(path_);
        mounted_ = ::geteuid() == 0 &&
                   ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    // This body runs before tmp_ is destroyed, so the tmpfs is unmounted before the temporary
    // directory is removed.
    ~FullFolder() {
        if (mounted_)
            ::umount(QFile::encodeName(path_).constData());
    }
    QString path() const { return path_; }
    QString file(const QString& name) const { return path_ + "/" + name; }
    // Tests use this to pick the error text they expect: "No space left on device" from the tmpfs,
    // "File too large" from the size limit.
    bool isTmpfs() const { return mounted_; }

    // Call after the old files are in place: the tmpfs gets filled to the last byte.
    void fill() {
        // Without the mount there is nothing to fill; whileFull and cli apply the size limit
        // instead.
        if (!mounted_)
            return;
        // The dot name is hidden, but entries() lists hidden files. The filler therefore appears
        // in both the before and after snapshots and cancels out.
        QFile filler(file(".filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(512, 'f');
        // Each 512-byte block is flushed, so the loop stops when the filesystem refuses bytes, not
        // when QFile's buffer is full. It ends at the first short write or failed flush.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
    }

    // Runs `work` with the folder full (nothing to do on the tmpfs).
    template <class Fn> auto whileFull(Fn&& work) {
        // saved stays zeroed on the tmpfs path. It is only filled by getrlimit and read back by
        // setrlimit when there is no mount.
        struct rlimit saved {};
        if (!mounted_) {
            // By default a write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process. With
            // the signal ignored, the write fails with EFBIG instead. The limit applies to the
            // whole test process, so files the test needs must be written before calling this.
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &saved);
            struct rlimit small = saved;
            // Only the soft limit is lowered; the hard limit stays, so restoring saved afterwards
            // is allowed. Any write that takes a file past 4096 bytes fails.
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        // work runs between setting and restoring the limit. Its return value is passed through,
        // so a test can inspect the writer's error text.
        auto result = work();
        if (!mounted_)
            ::setrlimit(RLIMIT_FSIZE, &saved);
        return result;
    }

    // quorva-cli writing into the full folder.
    test::CliRun cli(const QStringList& args) const {
        // On the tmpfs the child process simply hits the full filesystem, so no limit is needed.
        if (mounted_)
            return test::runCli(args);
        QProcess p;
        // The modifier runs in the child between fork and exec. An ignored signal and the lowered
        // limit both survive exec, so only the CLI process is limited and the test process can
        // still write freely.
        p.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small {};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
        });
        // The CLI path comes from QUORVA_CLI, the same variable the copy test uses.
        p.start(qEnvironmentVariable("QUORVA_CLI"), args);
        // After two minutes the run counts as failed with code -1, so a hanging CLI fails the
        // exit-code check instead of blocking the suite.
        if (!p.waitForFinished(120000))
            return {-1, {}, {}};
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

private:
    QTemporaryDir tmp_;
    QString path_;
    // True only when the mount succeeded. It decides the behaviour of fill, whileFull, cli and the
    // destructor.
    bool mounted_ = false;
};

// The estimation technique is always 'SSU'. Passing an empty QVariant stores SQL NULL as the
// estimate, which is how the copy test makes targets that have no estimate yet.
void addProject(Fixture& f, const QString& id, const QString& name, const QVariant& estimate) {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime) "
           "values (?, ?, 'SSU', ?)",
           {id, name, estimate});
}

// Both rows are keyed by project name, not id. The copy test counts exactly these rows under the
// target's name.
void addSsuEstimate(Fixture& f, const QString& name, const QString& module) {
    f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature, ssu_nde, ssu_ade, ssu_cde) "
           "values (?, ?, 'Enter order', 'Input', 3, 2, 1)",
           {name, module});
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_time_unit, ssu_tot_effort) "
           "values (?, 10, 'SSU per PD', '5')",
           {name});
}

// Returns the four effort and head-count columns joined by commas, or "no row". Tests take this
// string before and after a command, so a change to any column, or a row that newly appears,
// breaks the comparison.
QString scheduleEfforts(Fixture& f, const QString& id) {
    QSqlQuery q(f.db());
    q.prepare("select frq_vn_reqs, frq_vn_const, frq_vn_anals, frq_vn_pgmrs from schedule "
              "where frq_vn_project_id = ?");
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QStringLiteral("no row");
    QStringList values;
    for (int i = 0; i < 4; ++i)
        values << q.value(i).toString();
    return values.join(',');
}

// A report of `rows` two-line table rows and a paragraph of `lines` lines, each line and row marked.
Report longReport(int rows, int lines) {
    // The header sits in thead so the engine can repeat it on each page. Each row holds two words
    // on two lines, for example "alpha7" and "omega7" for row 7, so a row split across a page
    // break shows them on different pages.
    QString html = "<table border=1 cellspacing=0 cellpadding=3 width=100%><thead><tr><th>No.</th>"
                   "<th>Item</th></tr></thead>";
    for (int i = 1; i <= rows; ++i)
        html += QStringLiteral("<tr><td>%1</td><td>alpha%1<br>omega%1</td></tr>").arg(i);
    html += "</table><p>";
    for (int i = 1; i <= lines; ++i)
        html += QStringLiteral("line%1 of the closing text<br>").arg(i);
    html += "</p>";
    // Only the HTML varies with the arguments; title, company and date are fixed.
    return Report{"Long", "Company", QDate(2026, 12, 12), html, {}};
}

// Where each word of a PDF shows: its page, and whether it lies whole inside the body of the page. A
// report page is A4 with 12 mm margins, a 0.75 in header and a 0.45 in footer, so the body runs from
// 88 pt to 775.5 pt. Text the engine draws outside the body is clipped away and does not count.
struct WordPlace {
    // Zero-based page index, counted from the page tags pdftotext writes.
    int page;
    // True when the word's box lies inside the body with 1 pt of slack at either edge.
    bool whole;
};
// Runs pdftotext -bbox to stdout and scans its HTML with one pattern that matches either a word
// element or the start of a page. page starts at -1, so the first page tag makes it 0.
QMultiHash<QString, WordPlace> visibleWords(const QString& pdf) {
    QProcess text;
    text.start("pdftotext", {"-bbox", pdf, "-"});
    // If pdftotext is missing or takes longer than 60 s, the output is empty, no words are found,
    // and every lookup in the test fails.
    text.waitForFinished(60000);
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">([^<]*)</word>|<page )re");
    constexpr double top = 88.0;
    constexpr double bottom = 775.5;
    QMultiHash<QString, WordPlace> places;
    int page = -1;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A match of the "<page " alternative leaves all groups empty. A word element always
        // starts with "<word", so an empty word cannot be taken for a page.
        if (m.captured(3).isEmpty() && m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        const double y0 = m.captured(1).toDouble();
        const double y1 = m.captured(2).toDouble();
        // Boxes entirely above 88 pt or below 775.5 pt are header or footer space that gets
        // clipped, so they are skipped.
        if (y1 < top || y0 > bottom)
            continue;
        // A box straddling an edge is kept but marked not whole. For example, yMin 80 and yMax 95
        // fails because 80 < 87; yMin 87.5 would pass.
        places.insert(m.captured(3), {page, y0 >= top - 1 && y1 <= bottom + 1});
    }
    return places;
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows that the slot of the
// same name without the suffix runs once each.
class TestSafety : public QObject {
    Q_OBJECT

private slots:
    // The old file is written before fill() so it fits. The 200000-byte payload is far past both
    // the 64 KiB tmpfs and the 4096-byte limit.
    void wholeFileWriterKeepsTheOldFileOnAFullDisk() {
        FullFolder full;
        const QString target = full.file("holidays.ics");
        const QByteArray old = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
        writeFile(target, old);
        full.fill();
        const QStringList before = entries(full.path());
        // The write runs inside whileFull so the size limit is lifted again before the checks read
        // and list files.
        const QString error = full.whileFull([&] { return writeWholeFile(target, QByteArray(200000, 'x')); });
        QVERIFY(error.contains(QDir::toNativeSeparators(target)));
        QVERIFY2(error.contains(full.isTmpfs() ? "No space left on device" : "File too large"),
                 qPrintable(error));
        QCOMPARE(readAll(target), old);
        QCOMPARE(entries(full.path()), before); // no temporary file left behind
    }

    void wholeFileWriterRefusesSpecialFilesAndFollowsLinks() {
        QTemporaryDir dir;
        // A FIFO (a reader would block for ever) and a folder stay what they were.
        const QString fifo = dir.filePath("pipe.pdf");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A FIFO must be refused before it is opened for writing. Otherwise the test would block
        // here, since no reader exists.
        QVERIFY(writeWholeFile(fifo, "x").contains("not a regular file"));
        QVERIFY(!checkWritableTarget(fifo).isEmpty());
        struct stat st {};
        // lstat looks at the entry itself, so this proves the FIFO was not renamed over by a
        // regular file.
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QDir(dir.path()).mkdir("folder.ics");
        QVERIFY(writeWholeFile(dir.filePath("folder.ics"), "x").contains("not a regular file"));
        QVERIFY(QFileInfo(dir.filePath("folder.ics")).isDir());
        // A missing parent folder yields the system's "No such file" text rather than a generic
        // failure.
        QVERIFY(writeWholeFile(dir.filePath("no/such/folder.ics"), "x").contains("No such file"));
        // Only the two original entries remain, so none of the three refusals left a temporary
        // file behind.
        QCOMPARE(entries(dir.path()), (QStringList{"folder.ics", "pipe.pdf"}));

        // A link keeps pointing where it did; the file it points to gets the new bytes.
        writeFile(dir.filePath("real.ics"), "old");
        // QFile::link makes a symbolic link here. The writer returns an empty string on success.
        QVERIFY(QFile::link(dir.filePath("real.ics"), dir.filePath("link.ics")));
        QCOMPARE(writeWholeFile(dir.filePath("link.ics"), "new"), QString());
        // The link is still a link, so the new bytes went through it to real.ics instead of a new
        // file replacing the link.
        QVERIFY(QFileInfo(dir.filePath("link.ics")).isSymLink());
        QCOMPARE(readAll(dir.filePath("real.ics")), QByteArray("new"));

        // The user's umask decides the permissions.
        const mode_t saved = ::umask(027);
        const QString made = writeWholeFile(dir.filePath("fresh.ics"), "data");
        ::umask(saved);
        QCOMPARE(made, QString());
        QCOMPARE(::stat(QFile::encodeName(dir.filePath("fresh.ics")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
    }

    // Every file a command writes: on a full disk exit 1, the old file byte-identical, nothing left over.
    void commandsReportAFailedWrite_data() {
        // In args, "@" stands for the target file and "#" for the full folder, since --export
        // takes a folder and writes the file named in the file column there.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("holidays export") << QStringList{"holidays", "export", "@"} << "hols.ics";
        QTest::newRow("summary pdf") << QStringList{"report", "summary", "--pdf", "@"} << "summary.pdf";
        QTest::newRow("project xml") << QStringList{"schedule", "Payroll", "--export-mspdi", "@"} << "p.xml";
        QTest::newRow("workbook") << QStringList{"schedule", "Payroll", "--export", "#"} << "Payroll.xlsx";
    }
    // Sixty holidays, every third day from 2027-01-04 to 2027-06-30, give the holiday export
    // content to write.
    void commandsReportAFailedWrite() {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        Fixture f;
        addProject(f, "P1", "Payroll", 40);
        for (int i = 1; i <= 60; ++i)
            f.exec("insert into trqvn_holidays (frq_vn_holiday) values (?)",
                   {QDate(2027, 1, 1).addDays(i * 3).toString(Qt::ISODate)});
        FullFolder full;
        const QString target = full.file(file);
        // The old file is written in the test process, which has no size limit, before the folder
        // is filled.
        const QByteArray old(3000, 'o');
        writeFile(target, old);
        full.fill();
        const QStringList before = entries(full.path());
        args.replaceInStrings("@", target).replaceInStrings("#", full.path());
        // The data directory is the fixture's own folder, so only the output target lies in the
        // full folder.
        const test::CliRun r = full.cli(QStringList{"--data-dir", f.dir()} + args);
        QVERIFY2(r.code == 1, r.err.constData());
        QVERIFY2(r.err.contains(full.isTmpfs() ? "No space left on device" : "File too large"),
                 r.err.constData());
        // No "wrote" line may reach stdout once the write has failed.
        QVERIFY(!r.out.contains("wrote"));
        QCOMPARE(readAll(target), old);
        QCOMPARE(entries(full.path()), before);
    }

    void aFifoIsNeitherReplacedNorWaitedFor() {
        Fixture f;
        QTemporaryDir dir;
        const QString fifo = dir.filePath("out.pdf");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QElapsedTimer clock;
        clock.start();
        // Each run gets 20 s, but together they must finish within 15 s. Neither may wait for the
        // FIFO's other end, whether writing the PDF or importing from it.
        test::CliRun r = test::runCli({"--data-dir", f.dir(), "report", "summary", "--pdf", fifo}, 20000);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("not a regular file"), r.err.constData());
        r = test::runCli({"--data-dir", f.dir(), "holidays", "import", fifo}, 20000);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("not a regular file"), r.err.constData());
        QVERIFY(clock.elapsed() < 15000);
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    }

    // Malformed or out-of-range numbers: exit 2, at once, and nothing stored.
    void badNumbersOnTheCommandLine_data() {
        // code is the expected exit status. Rows without --save must also exit 2, so numbers are
        // refused before any calculation, not only before storing. The 51-character description
        // row expects 1.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("effort 9e9") << QStringList{"schedule", "Payroll", "--phase", "Construction=9e9",
                                                   "--save"}
                                    << 2;
        QTest::newRow("effort 1e308")
            << QStringList{"schedule", "Payroll", "--phase", "Construction=1e308"} << 2;
        QTest::newRow("effort -5") << QStringList{"schedule", "Payroll", "--phase", "Construction=-5"} << 2;
        QTest::newRow("effort nan") << QStringList{"schedule", "Payroll", "--phase", "Documentation=nan"}
                                    << 2;
        QTest::newRow("analysts 20000")
            << QStringList{"schedule", "Payroll", "--analysts", "20000", "--save"} << 2;
        QTest::newRow("analysts -2") << QStringList{"schedule", "Payroll", "--analysts", "-2", "--save"} << 2;
        QTest::newRow("analysts 1e308") << QStringList{"schedule", "Payroll", "--analysts", "1e308"} << 2;
        QTest::newRow("programmers inf")
            << QStringList{"schedule", "Payroll", "--programmers", "inf", "--save"} << 2;
        QTest::newRow("programmers 0x10") << QStringList{"schedule", "Payroll", "--programmers", "0x10"} << 2;
        QTest::newRow("cost per pd -5")
            << QStringList{"cost", "Payroll", "--cost-per-pd", "-5", "--save"} << 2;
        QTest::newRow("cost per pd 1e308")
            << QStringList{"cost", "Payroll", "--cost-per-pd", "1e308", "--save"} << 2;
        QTest::newRow("cost per pd nan")
            << QStringList{"cost", "Payroll", "--cost-per-pd", "nan", "--save"} << 2;
        QTest::newRow("quantity -5") << QStringList{"cost", "Payroll", "--add", "Travel=-5", "--save"} << 2;
        QTest::newRow("quantity 1e308")
            << QStringList{"cost", "Payroll", "--add", "Travel=1e308", "--save"} << 2;
        QTest::newRow("quantity inf") << QStringList{"cost", "Payroll", "--add", "Travel=inf", "--save"} << 2;
        QTest::newRow("rate -5") << QStringList{"cost-items", "add", "Printing", "-5"} << 2;
        QTest::newRow("rate nan") << QStringList{"cost-items", "add", "Printing", "nan"} << 2;
        QTest::newRow("long description") << QStringList{"cost-items", "add", QString(51, 'D'), "10"} << 1;
        QTest::newRow("years past 9999")
            << QStringList{"holidays", "import", "@ics", "--from", "2026", "--to", "10000"} << 2;
    }
    // The fixture holds one project, the cost item Travel and one schedule row. Snapshots of the
    // schedule, the cost per PD and the item count are taken first, and each must be unchanged
    // after the command.
    void badNumbersOnTheCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        Fixture f;
        addProject(f, "P1", "Payroll", 40);
        f.exec(
            "insert into trqvn_cost_items (frq_vn_cst_itm_desc, frq_vn_cst_itm_utrt) values ('Travel', 100)");
        f.exec(
            "insert into schedule (frq_vn_project_id, frq_vn_reqs, frq_vn_const, frq_vn_anals, frq_vn_pgmrs) "
            "values ('P1', 3, 12, 2, 3)");
        const QString ics = f.dir() + "/in.ics";
        writeFile(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
        // "@ics" is replaced inside each argument with the path of a calendar that holds no
        // events.
        args.replaceInStrings("@ics", ics);
        const QString schedule = scheduleEfforts(f, "P1");
        const QVariant costPerPd = f.scalar("select frq_vn_pd_cost from project");
        const int items = f.count("trqvn_cost_items");
        QElapsedTimer clock;
        clock.start();
        const test::CliRun r = test::runCli(QStringList{"--data-dir", f.dir()} + args, 20000);
        QVERIFY2(r.code == code, r.err.constData());
        // Ten seconds allows a process start but not a walk over calendar days up to year 10000,
        // or one driven by an effort of 1e308.
        QVERIFY(clock.elapsed() < 10000); // a process start, no calendar walk
        QCOMPARE(scheduleEfforts(f, "P1"), schedule);
        QCOMPARE(f.scalar("select frq_vn_pd_cost from project"), costPerPd);
        QCOMPARE(f.count("trqvn_cost_items"), items);
        // The holiday table starts empty, so any row here would come from the refused year range.
        QCOMPARE(f.count("trqvn_holidays"), 0);
    }

    // The cost windows' checks hold the same bounds as the command line.
    void costChecksRefuseNumbersPastTheirBounds_data() {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("quantity 1e308") << "quantity"
                                        << "1e308"
                                        << "Quantity cannot be more than";
        QTest::newRow("quantity -5") << "quantity"
                                     << "-5"
                                     << "Quantity cannot be negative.";
        QTest::newRow("quantity 12") << "quantity"
                                     << "12"
                                     << "";
        QTest::newRow("rate -5") << "rate"
                                 << "-5"
                                 << "Unit Rate cannot be negative.";
        QTest::newRow("rate 250") << "rate"
                                  << "250"
                                  << "";
        QTest::newRow("description of 51")
            << "description" << QString(51, 'd') << "longer than 50 characters";
        QTest::newRow("description of 50") << "description" << QString(50, 'd') << "";
        QTest::newRow("cost per pd 1e17") << "cost per pd"
                                          << "1e17"
                                          << "Cost per PD cannot be more than";
        QTest::newRow("cost per pd -1") << "cost per pd"
                                        << "-1"
                                        << "Cost per PD cannot be negative.";
        QTest::newRow("cost per pd 2500") << "cost per pd"
                                          << "2500"
                                          << "";
    }
    // The check name picks the function. The quantity and rate rows put the text in the slot being
    // tested, and the description rows put it in the first argument with a rate of 100. Only a
    // substring of the message is compared, so the bound after "more than" is not pinned.
    void costChecksRefuseNumbersPastTheirBounds() {
        QFETCH(QString, check);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        std::optional<Refusal> got;
        if (check == "quantity")
            got = checkCostLine("Travel", text, "100", CostLines{});
        else if (check == "rate")
            got = checkCostItem("Travel", text);
        else if (check == "description")
            got = checkCostItem(text, "100");
        else
            got = checkCostPerPd(text);
        QCOMPARE(got.has_value(), !refusal.isEmpty());
        if (got)
            QVERIFY2(got->message.contains(refusal), qPrintable(got->message));
    }

    // Another tool stored an estimate the calendar cannot hold: refused at once, naming the project.
    void aStoredEstimatePastTheLimitIsRefused() {
        // The estimate of 1e12 is inserted directly, bypassing every check. The CLI must still
        // refuse it quickly, naming both the project and the limit 100000.
        Fixture f;
        addProject(f, "P1", "Mammoth", 1e12);
        QElapsedTimer clock;
        clock.start();
        const test::CliRun r = test::runCli({"--data-dir", f.dir(), "schedule", "Mammoth", "--json"}, 20000);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Mammoth") && r.err.contains("100000"), r.err.constData());
        QVERIFY(clock.elapsed() < 10000);
        // No schedule row may be created from the refused estimate.
        QCOMPARE(f.count("schedule"), 0);
        const test::CliRun report = test::runCli(
            {"--data-dir", f.dir(), "report", "schedule", "Mammoth", "--pdf", f.dir() + "/s.pdf"}, 20000);
        QCOMPARE(report.code, 1);
        QVERIFY2(report.err.contains("Mammoth"), report.err.constData());
        // The report run must fail before creating the PDF.
        QVERIFY(!QFile::exists(f.dir() + "/s.pdf"));

        // The window says the same when it opens on that project.
        Schedule w(f.ctx);
        // Building the window alone must raise the refusal, which the fixture's prompter records
        // as its last text.
        QVERIFY(f.prompter.lastText().contains("Mammoth"));
        QCOMPARE(f.count("schedule"), 0);
    }

    void theWindowRefusesAnEffortPastTheLimit() {
        Fixture f;
        addProject(f, "P1", "Payroll", 100);
        Schedule w(f.ctx);
        QVERIFY(test::showActive(&w));
        const QString stored = scheduleEfforts(f, "P1");
        auto* phase = test::child<QLineEdit>(w, "txt_phase");
        auto* effort = test::child<QLineEdit>(w, "txt_ph_pd");
        phase->setText("Construction");
        effort->setFocus();
        // The effort is typed with key clicks, so the box receives it as user input would arrive.
        QTest::keyClicks(effort, "9e9");
        QElapsedTimer clock;
        clock.start();
        test::child<QPushButton>(w, "cmd_sch_edt")->click();
        // Under a second shows the refusal comes before any schedule is worked out from 9e9.
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY2(f.prompter.lastText().contains("Construction effort cannot be more than 100000"),
                 qPrintable(f.prompter.lastText()));
        QCOMPARE(scheduleEfforts(f, "P1"), stored);

        // A head count past the limit is refused too, and the box shows the count in force again.
        auto* analysts = test::child<QLineEdit>(w, "txt_analysts");
        // The value shown before the edit is the count in force; the box must return to it after
        // the refusal.
        const QString before = analysts->text();
        analysts->setFocus();
        analysts->setText("20000");
        // Nothing is clicked here: the refusal must come from focus leaving the analysts box.
        test::child<QLineEdit>(w, "txt_pgmrs")->setFocus();
        QVERIFY(f.prompter.lastText().contains("Analysts cannot be more than 10000"));
        QCOMPARE(analysts->text(), before);
    }

    // An event from 2027 to 9999 adds only the days of the chosen years, and quickly.
    void calendarImportIsBounded() {
        Fixture f;
        const QString path = f.dir() + "/long.ics";
        writeFile(path, "\xEF\xBB\xBF" // a byte order mark is accepted
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n"
                        "DTSTART;VALUE=DATE:20271230\r\nDTEND;VALUE=DATE:99991231\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
        QElapsedTimer clock;
        clock.start();
        // DTEND for a date value is exclusive, and only 2026 and 2027 are asked for. That leaves
        // just 30 and 31 December 2027 of the event's days.
        const CalendarImport result = importHolidayCalendar(f.db(), path, 2026, 2027);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.added, 2); // 30 and 31 December 2027
        QVERIFY(clock.elapsed() < 5000);

        // A daily rule from 1900 on, over the years 2026 and 2027 only; the two days above are there.
        writeFile(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:y\r\n"
                        "DTSTART;VALUE=DATE:19000101\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nUID:z\r\nDTSTART;VALUE=DATE:20260101\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
        const CalendarImport daily = importHolidayCalendar(f.db(), path, 2026, 2027);
        QVERIFY2(daily.ok, qPrintable(daily.message));
        // 2026 and 2027 have 365 days each, so the daily rule names 730 days. Two are already
        // stored, leaving 728 to add, and the separate event on 2026-01-01 names that day a second
        // time.
        QCOMPARE(daily.added, 728);
        QCOMPARE(daily.duplicates, 3); // two already there, one named twice
        // 2 days from the first import plus 728 new ones.
        QCOMPARE(f.count("trqvn_holidays"), 730);
    }

    void calendarFilesThatAreRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        // /dev/zero never ends if read, so it must be refused by its type before reading.
        QTest::newRow("device") << "/dev/zero"
                                << "not a regular file";
        QTest::newRow("folder") << "@dir"
                                << "not a regular file";
        QTest::newRow("too large") << "@big"
                                   << "too large";
        QTest::newRow("not a calendar") << "@text"
                                        << "not an iCalendar file";
    }
    void calendarFilesThatAreRefused() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        Fixture f;
        if (file == "@dir") {
            file = f.dir();
        } else if (file == "@big") {
            file = f.dir() + "/big.ics";
            QFile big(file);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // resize makes a sparse file one byte past 10 MiB without writing 10 MiB of data.
            QVERIFY(big.resize(10 * 1024 * 1024 + 1));
        } else if (file == "@text") {
            file = f.dir() + "/text.ics";
            writeFile(file, "Subject: lunch\n");
        }
        const test::CliRun r = test::runCli({"--data-dir", f.dir(), "holidays", "import", file}, 20000);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(reason.toUtf8()), r.err.constData());
        QCOMPARE(f.count("trqvn_holidays"), 0);
    }

    // Two people copying into one project at once: one estimate lands, the other copy is refused.
    void concurrentCopiesLeaveOneEstimate() {
        Fixture f;
        addProject(f, "S1", "Alpha", 120);
        addProject(f, "S2", "Beta", 80);
        addSsuEstimate(f, "Alpha", "Orders");
        addSsuEstimate(f, "Beta", "Billing");
        for (int round = 0; round < 4; ++round) {
            const QString target = QStringLiteral("Target%1").arg(round);
            // Each round uses a fresh target with no estimate, so a leftover from an earlier round
            // cannot decide the outcome. Four rounds give the race several chances to interleave.
            addProject(f, "T" + QString::number(round), target, QVariant());
            QProcess first;
            QProcess second;
            const QString cli = qEnvironmentVariable("QUORVA_CLI");
            // Both processes start before either is awaited, so their copies can overlap.
            first.start(cli, {"--data-dir", f.dir(), "copy", "--from", "Alpha", "--to", target});
            second.start(cli, {"--data-dir", f.dir(), "copy", "--from", "Beta", "--to", target});
            QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
            const QList<int> codes{first.exitCode(), second.exitCode()};
            const QByteArray errors[2] = {first.readAllStandardError(), second.readAllStandardError()};
            QVERIFY2(codes.count(0) == 1 && codes.count(1) == 1, (errors[0] + errors[1]).constData());
            // The error text is taken from whichever process exited with 1.
            const QByteArray& why = errors[codes[0] == 1 ? 0 : 1];
            QVERIFY2(why.contains("already has an estimate"), why.constData());
            // One summary row and a single module (Orders or Billing) show that the two copies did
            // not mix.
            QCOMPARE(f.scalar("select count(*) from ssu_summary where ssu_prjname = ?", {target}).toInt(), 1);
            QCOMPARE(
                f.scalar("select count(distinct ssu_module) from ssu_dtls where ssu_prjname = ?", {target})
                    .toInt(),
                1);
        }
    }

    // A failing export target is found before anything is stored.
    void scheduleSavesNothingWhenItsExportCannotBeWritten() {
        Fixture f;
        addProject(f, "P1", "Payroll", 40);
        f.exec(
            "insert into schedule (frq_vn_project_id, frq_vn_reqs, frq_vn_const, frq_vn_anals, frq_vn_pgmrs) "
            "values ('P1', 3, 12, 2, 3)");
        const QString stored = scheduleEfforts(f, "P1");
        // The export folder does not exist, yet the --save must still leave the stored values
        // untouched.
        test::CliRun r = test::runCli({"--data-dir", f.dir(), "schedule", "Payroll", "--analysts", "4",
                                       "--save", "--export", f.dir() + "/no/such/folder"});
        QCOMPARE(r.code, 1);
        QCOMPARE(scheduleEfforts(f, "P1"), stored);
        // Here the MS Project target is a folder, which is refused as not a regular file before
        // the save.
        r = test::runCli({"--data-dir", f.dir(), "schedule", "Payroll", "--analysts", "4", "--save",
                          "--export-mspdi", f.dir()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("not a regular file"), r.err.constData());
        QCOMPARE(scheduleEfforts(f, "P1"), stored);
    }

    // A file another program holds is reported as locked, a damaged one as damaged; neither gets the
    // server text or the advice to run init.
    void lockedAndDamagedFilesSayWhatTheyAre() {
        if (test::onPostgres())
            QSKIP("local database files only");
        Fixture f;
        {
            // A separate named connection is used so it can hold the main database file while the
            // CLI tries to use it.
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder.setDatabaseName(f.ctx.mainDatabasePath());
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec("PRAGMA locking_mode = EXCLUSIVE"));
            // Exclusive locking mode plus an exclusive transaction keep the lock until ROLLBACK.
            // The CLI gets 60 s in case it retries on a busy database.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            const test::CliRun r = test::runCli({"--data-dir", f.dir(), "projects"}, 60000);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("is locked by another program"), r.err.constData());
            QVERIFY(!r.err.contains("init") && !r.err.contains("Server"));
            // The query is finished and the connection closed, and the block ends so the last
            // QSqlDatabase copy is gone before removeDatabase. Otherwise Qt warns that the
            // connection is still in use.
            q.exec("ROLLBACK");
            q.finish();
            holder.close();
        }
        QSqlDatabase::removeDatabase("holder");

        // The 16 bytes are the SQLite header string with its trailing NUL, so the file looks like
        // SQLite but its pages are garbage.
        writeFile(f.ctx.reportsDatabasePath(), QByteArray("SQLite format 3\0", 16) + QByteArray(2000, 'x'));
        const test::CliRun r = test::runCli({"--data-dir", f.dir(), "summary"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("is damaged") && r.err.contains("kvtreps.db"), r.err.constData());
        QVERIFY(!r.err.contains("init") && !r.err.contains("server"));
    }

    // A database error is a failure of the command, whichever it is.
    void databaseErrorsExitWithOne_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("cost") << QStringList{"cost", "Payroll", "--json"};
        QTest::newRow("schedule") << QStringList{"schedule", "Payroll", "--json"};
        QTest::newRow("summary") << QStringList{"summary", "--json"};
    }
    // With three tables dropped, each command meets a missing table. It must exit 1 and print
    // nothing to stdout, not even partial JSON.
    void databaseErrorsExitWithOne() {
        QFETCH(QStringList, args);
        Fixture f;
        addProject(f, "P1", "Payroll", 40);
        f.exec("drop table trqvn_holidays");
        f.exec("drop table ssu_summary");
        f.exec("drop table schedule");
        const test::CliRun r = test::runCli(QStringList{"--data-dir", f.dir()} + args);
        QVERIFY2(r.code == 1, r.err.constData());
        QVERIFY(r.out.isEmpty());
    }

    // Every row and every line is printed whole on exactly one page; the header row repeats.
    void reportPagesBreakBetweenRowsAndLines() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("long.pdf");
        ReportEngine::writePdf(longReport(120, 150), pdf);
        const QMultiHash<QString, WordPlace> words = visibleWords(pdf);
        // A word counts only if it appears exactly once and whole. A row drawn twice across a
        // break, or clipped at an edge, gets page -1.
        auto placeOf = [&words](const QString& w) -> WordPlace {
            const QList<WordPlace> found = words.values(w);
            if (found.size() != 1 || !found.first().whole)
                return {-1, false};
            return found.first();
        };
        for (int i = 1; i <= 120; ++i) {
            const WordPlace alpha = placeOf(QStringLiteral("alpha%1").arg(i));
            QVERIFY2(alpha.page >= 0, qPrintable(QStringLiteral("row %1").arg(i)));
            QCOMPARE(placeOf(QStringLiteral("omega%1").arg(i)).page, alpha.page);
        }
        for (int i = 1; i <= 150; ++i)
            QVERIFY2(placeOf(QStringLiteral("line%1").arg(i)).page >= 0,
                     qPrintable(QStringLiteral("line %1").arg(i)));
        // The header row heads every page the table runs on.
        QCOMPARE(words.values("Item").size(), placeOf("alpha120").page + 1);
    }

    // A new report opens at the top of page 1, however the preview fits it.
    void theViewerOpensAtTheTopOfPageOne() {
        Fixture f;
        // The window is sized before the report is set, so the preview fits to a known area.
        ReportViewer viewer(f.ctx);
        viewer.resize(900, 600);
        viewer.setReport(longReport(120, 0));
        QVERIFY(test::showActive(&viewer));
        // The wait gives the preview time to lay out its pages before the scroll bar is read.
        QTest::qWait(200);
        // The print preview widget draws its pages in a QGraphicsView, whose vertical scroll bar
        // tells where the view is.
        auto* view = viewer.preview()->findChild<QGraphicsView*>();
        QVERIFY(view);
        QCOMPARE(viewer.currentPage(), 1);
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
        // A screenshot is saved only when QUORVA_SCREENSHOTS names a folder.
        if (const QString shots = qEnvironmentVariable("QUORVA_SCREENSHOTS"); !shots.isEmpty())
            viewer.grab().save(QDir(shots).filePath("report-viewer.png"));
        // And again for the next report, after the user had scrolled on.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        viewer.setReport(longReport(60, 0));
        QTest::qWait(200);
        QCOMPARE(viewer.currentPage(), 1);
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. The widget tests
// need a QApplication, which it provides when built with Qt Widgets.
QTEST_MAIN(TestSafety)
#include "test_safety.moc"
