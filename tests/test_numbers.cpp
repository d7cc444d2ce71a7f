#include "core/numbers.h"

#include <QTest>

using namespace quorva;

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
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
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "test_numbers.moc"
