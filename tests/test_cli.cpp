#include "data/schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace quorva;

namespace {

struct Run {
    int code;
    QByteArray out;
    QByteArray err;
};

Run cli(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("QUORVA_CLI"), args);
    if (!p.waitForFinished(60000))
        return {-1, {}, {}};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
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
        const std::pair<QString, DatabaseFile> files[] = {{QStringLiteral("kvtmain.db"), DatabaseFile::Main},
                                                           {QStringLiteral("kvtreps.db"), DatabaseFile::Reports}};
        for (const auto& [name, kind] : files) {
            const QString path = QDir(dir.path()).filePath(name);
            for (const TableDef& table : schemaTables(kind)) {
                QStringList expected;
                for (const ColumnDef& c : table.columns)
                    expected << c.name;
                QCOMPARE(columnsOf(path, table.name), expected);
            }
        }
        // The tables every later window reads are where they belong.
        QVERIFY(!columnsOf(QDir(dir.path()).filePath(QStringLiteral("kvtreps.db")),
                           QStringLiteral("Report_EstimationData")).isEmpty());
        QVERIFY(columnsOf(QDir(dir.path()).filePath(QStringLiteral("kvtmain.db")),
                          QStringLiteral("Report_EstimationData")).isEmpty());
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
        QCOMPARE(cli({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init"), QStringLiteral("--missing-only")}).code, 0);
        QCOMPARE(digest(main), mainBefore);
        QVERIFY(QFile::exists(reports));
    }

    void unknownCommandFails() {
        QVERIFY(cli({QStringLiteral("frobnicate")}).code != 0);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
