#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quorva::test {

// A throwaway PostgreSQL cluster on 127.0.0.1 with a free port, its data and socket in a temporary
// folder; started at most once per test program and stopped when the program ends. As root, the
// server runs as the `postgres` user.
class PgCluster {
public:
    // The running cluster, started on first use; nullptr when no server can be started here
    // (`why` says why).
    static PgCluster* shared(QString* why = nullptr);

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return port_; }
    QString user() const { return QStringLiteral("postgres"); }

    // A new, empty database with a name no other caller of this program got. Empty text on failure.
    QString createDatabase(const QString& hint);
    // Runs one statement on the maintenance database; the database's text on failure, else empty.
    QString admin(const QString& sql);

    // A login that must give its password over 127.0.0.1 (scram-sha-256, ahead of the cluster's trust
    // rule), made or reset with `password`, which goes into a password file that PGPASSFILE names for
    // this program and the programs it starts. Empty text on success.
    QString addPasswordLogin(const QString& login, const QString& password);

    // Writes a quorva.ini with a [database] section naming the two databases on this cluster.
    void writeIni(const QString& iniPath, const QString& mainDb, const QString& reportsDb) const;

private:
    PgCluster() = default;
    QString start();
    void stop();

    QTemporaryDir dir_;
    QString bin_;
    int port_ = 0;
    bool running_ = false;
    bool asPostgresUser_ = false;
};

// True when the tests of this run use PostgreSQL (QUORVA_TEST_ENGINE=psql).
bool onPostgres();

} // namespace quorva::test
