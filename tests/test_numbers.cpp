/*
 * Table-driven tests pin down the core number helpers: reading a text's leading number, rounding
 * half to even, the general and two-decimal text forms, and the JSON number and string writers.
 * Each _data slot adds named rows. QTest feeds those rows one at a time to the slot of the same
 * name, which fetches the columns and compares a single call's result. The JSON cases hold
 * appendJsonNumber and appendJsonString to the exact compact text QJsonDocument writes for the
 * same value.
 */
#include "core/jsontext.h"
#include "core/numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <QTest>

using namespace quorva;

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    // Blanks anywhere are skipped, so "1 2" reads as 12. Reading stops at the first character that
    // cannot continue the number: "12abc" gives 12, "1.2.3" gives 1.2 and "1,5" gives 1. A text
    // that does not start with a number gives 0. An exponent without digits is dropped, so "2e"
    // gives 2.
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "42" << 42.0;
        QTest::newRow("decimal") << "0.35" << 0.35;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("blanks around") << "  7  " << 7.0;
        QTest::newRow("blanks inside") << "1 2" << 12.0;
        QTest::newRow("trailing text") << "12abc" << 12.0;
        QTest::newRow("text first") << "abc12" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("negative") << "-3.5" << -3.5;
        QTest::newRow("exponent") << "2e3" << 2000.0;
        QTest::newRow("dangling exponent") << "2e" << 2.0;
        QTest::newRow("comma is not a point") << "1,5" << 1.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(quorva::leadingNumber(text), expected);
    }

    // Only exact ties go to the even digit: 0.125 becomes 0.12, 0.375 becomes 0.38 and -2.5
    // becomes -2. 2.675 is stored just below its tie and falls to 2.67. 1.005000000000001 lies
    // above its tie and rises to 1.01.
    void roundHalfEven_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("exact tie down to even") << 0.125 << 2 << 0.12;
        QTest::newRow("exact tie up to even") << 0.375 << 2 << 0.38;
        QTest::newRow("whole tie to even") << 2.5 << 0 << 2.0;
        QTest::newRow("whole tie odd") << 3.5 << 0 << 4.0;
        QTest::newRow("stored below the tie") << 2.675 << 2 << 2.67;
        QTest::newRow("stored above the tie") << 1.005000000000001 << 2 << 1.01;
        QTest::newRow("ordinary") << 17.857142 << 2 << 17.86;
        QTest::newRow("sixth of 43") << 43.0 / 6 << 0 << 7.0;
        QTest::newRow("negative tie") << -2.5 << 0 << -2.0;
        QTest::newRow("ssu of an output control element") << 0.1875 << 2 << 0.19;
    }
    void roundHalfEven() {
        QFETCH(double, x);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(quorva::roundHalfEven(x, decimals), expected);
    }

    // The general form drops trailing zeros. The fixed form always keeps two decimals and drops
    // the zero before the point, so 0.5 gives ".50" and -0.5 gives "-.50".
    void formats_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("whole") << 300.0 << "300"
                               << "300.00";
        QTest::newRow("half") << 0.5 << "0.5"
                              << ".50";
        QTest::newRow("zero") << 0.0 << "0"
                              << ".00";
        QTest::newRow("two decimals") << 17.86 << "17.86"
                                      << "17.86";
        QTest::newRow("seven") << 7.0 << "7"
                               << "7.00";
        QTest::newRow("negative fraction") << -0.5 << "-0.5"
                                           << "-.50";
    }
    void formats() {
        QFETCH(double, x);
        QFETCH(QString, general);
        QFETCH(QString, fixed);
        QCOMPARE(generalText(x), general);
        QCOMPARE(fixed2(x), fixed);
    }

    // The streamed JSON must be byte for byte what QJsonDocument writes for the same values.
    void jsonNumbersAreQtsOwnText_data() {
        QTest::addColumn<QList<double>>("values");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Signed zero, the edge of exactly representable integers, huge magnitudes, NaN and both
        // infinities must each match Qt's text too.
        QTest::newRow("whole and special") << QList<double>{0.0, -0.0, 1, -7, 1e15, 9007199254740992.0,
                                                            9007199254740994.0, 1e20, -1e300, nan, inf, -inf};
        QTest::newRow("fractions") << QList<double>{0.1, 0.2 + 0.1, 1.0 / 3, 2.0 / 3, 5.1, 16.19, 323.8,
                                                     0.35, 1.25, -0.5, 123456.789, 4503599627370495.5};
        QTest::newRow("around a thousandth")
            << QList<double>{0.001, 0.00099999999999999, 0.0010000000000000002, 0.0012345, 0.00012345,
                             0.0001, 1e-5, 1.5e-7, 5e-324, -0.001, -0.0009};
        // Random doubles of every size, and random short decimals such as counts and weights give.
        QList<double> random;
        // A fixed seed makes the 40000 random values the same on every run, so a failure can be
        // repeated.
        QRandomGenerator generator(20261213);
        for (int i = 0; i < 20000; ++i) {
            const double mantissa = generator.generateDouble();
            // ldexp scales a mantissa in [0, 1) by a power of two from -40 to 59. The next line
            // divides a whole number below 1000000 by a power of ten from 0 to 8 places.
            random << std::ldexp(mantissa, generator.bounded(-40, 60));
            random << generator.bounded(1000000) / std::pow(10.0, generator.bounded(0, 9));
        }
        QTest::newRow("random") << random;
    }
    void jsonNumbersAreQtsOwnText() {
        QFETCH(QList<double>, values);
        for (const double v : values) {
            const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
            // The document is the one-element array, so dropping its first and last bytes, the
            // brackets, leaves Qt's text for the value alone.
            const QByteArray qt = array.mid(1, array.size() - 2);
            std::string ours;
            appendJsonNumber(ours, v);
            // The failure names the value at 17 significant digits, which tells any two doubles
            // apart.
            if (QByteArray::fromStdString(ours) != qt)
                QFAIL(qPrintable(QStringLiteral("%1: ours %2, Qt %3")
                                     .arg(QString::number(v, 'g', 17), QString::fromStdString(ours),
                                          QString::fromLatin1(qt))));
        }
    }

    void jsonStringsAreQtsOwnText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Order entry");
        QTest::newRow("empty") << QString();
        QTest::newRow("quote and backslash") << QStringLiteral("say \"hi\" \\ there");
        QTest::newRow("control") << QStringLiteral("tab\there\nnew line\x01");
        QTest::newRow("other scripts") << QStringLiteral("Übersicht – 見積り 😀");
        QTest::newRow("delete char") << QStringLiteral("a\x7f");
    }
    void jsonStringsAreQtsOwnText() {
        QFETCH(QString, text);
        const QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        std::string ours;
        appendJsonString(ours, text);
        QCOMPARE(QByteArray::fromStdString(ours), qt.mid(1, qt.size() - 2));
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "test_numbers.moc"
