/*
 * Starts a private PostgreSQL server for the tests and hands out databases and logins on it.
 * PgCluster::shared builds one cluster per process through start, which finds the server programs,
 * runs initdb and pg_ctl in a temporary folder and opens an admin connection. admin,
 * createDatabase and addPasswordLogin all work through that connection. start also fills
 * file-scope copies of the pg_ctl path, the data folder and the user mode, which the signal
 * handler reads so a crash still stops the server; stop clears them before its own orderly stop,
 * which the destructor runs when the post routine resets the instance.
 */
#include "pgcluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorva::test {

namespace {

// Connection name under which the maintenance database stays open from start until stop; admin
// runs every statement on it.
const QString kAdminConnection = QStringLiteral("pgcluster_admin");

// Holder of the one cluster, a function-local static so that shared can fill it once and the post
// routine can reset it.
std::unique_ptr<PgCluster>& instance() {
    static std::unique_ptr<PgCluster> cluster;
    return cluster;
}

// Newest server binaries of Debian's layout, else whatever is on PATH.
QString findBinDir() {
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted by the folder name's numeric value, highest first, so "16" comes before "9"; a name
    // that is not a number counts as 0.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    // Falls back to the folder of initdb on PATH, since pg_ctl is run from the same folder; empty
    // when neither place has it, which start reports.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
}

// Binds a loopback socket to port 0 so the kernel assigns an unused port, reads it back and closes
// the socket. The port is free when returned but not held, so start tries up to three. Returns 0
// when the socket cannot be made or bound.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// What a crash still has to stop: the server outlives the test program otherwise.
QByteArray g_stopProgram;
QByteArray g_dataDir;
// Whether the stop on a signal must run through runuser as postgres; copied from asPostgresUser_.
bool g_asPostgres = false;

// Signal handler: forks a child that runs pg_ctl stop in immediate mode on the data folder and
// waits for it, then restores the default action and raises the signal again, so the program still
// ends the way that signal ends it.
void stopOnCrash(int sig) {
    if (!g_stopProgram.isEmpty()) {
        const pid_t child = ::fork();
        // In the child exec replaces the process; _exit(127) runs only when exec fails, and leaves
        // the parent's exit handlers and buffers alone.
        if (child == 0) {
            if (g_asPostgres)
                ::execlp("runuser", "runuser", "-u", "postgres", "--", g_stopProgram.constData(), "-D",
                         g_dataDir.constData(), "-m", "immediate", "-s", "stop", static_cast<char*>(nullptr));
            else
                ::execl(g_stopProgram.constData(), g_stopProgram.constData(), "-D", g_dataDir.constData(),
                        "-m", "immediate", "-s", "stop", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child > 0)
            ::waitpid(child, nullptr, 0);
    }
    // The default action goes back first, so raising the signal again does not re-enter this
    // handler.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

bool onPostgres() {
    return qEnvironmentVariable("QUORVA_TEST_ENGINE").compare(QLatin1String("psql"), Qt::CaseInsensitive) ==
           0;
}

// The first call starts the cluster. A failure is kept in a static, so later calls neither retry
// nor succeed: they return nullptr with the same reason. After a success every call returns the
// same instance until the post routine resets it.
PgCluster* PgCluster::shared(QString* why) {
    static QString failure;
    if (!instance() && failure.isEmpty()) {
        std::unique_ptr<PgCluster> cluster(new PgCluster);
        failure = cluster->start();
        if (failure.isEmpty()) {
            instance() = std::move(cluster);
            // Stopped while Qt is still whole, when the test program's application object goes.
            qAddPostRoutine([] { instance().reset(); });
        }
    }
    if (why)
        *why = failure;
    return instance().get();
}

// Empty text on success, else a sentence naming the first step that failed; shared then drops the
// object, and its destructor stops a server that did start.
QString PgCluster::start() {
    bin_ = findBinDir();
    if (bin_.isEmpty())
        return QStringLiteral("no PostgreSQL server programs (initdb) found; install the postgresql package");
    if (!dir_.isValid())
        return QStringLiteral("no temporary folder");
    asPostgresUser_ = ::geteuid() == 0;
    if (asPostgresUser_) {
        // The server refuses to run as root; the folder must belong to its user.
        const passwd* pw = ::getpwnam("postgres");
        if (!pw)
            return QStringLiteral("running as root, but there is no postgres user");
        if (::chown(QFile::encodeName(dir_.path()).constData(), pw->pw_uid, pw->pw_gid) != 0)
            return QStringLiteral("cannot hand the temporary folder to the postgres user");
    }
    // Runs one server program in the temporary folder with its output and errors merged into
    // `output`. True only when it finished within 120 seconds with a normal exit and code 0; a
    // program still running at the timeout counts as failed.
    auto run = [this](const QString& program, const QStringList& args, QString* output) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(dir_.path());
        if (asPostgresUser_)
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                bin_ + QLatin1Char('/') + program} +
                        args);
        else
            p.start(bin_ + QLatin1Char('/') + program, args);
        const bool finished = p.waitForFinished(120000);
        *output = QString::fromLocal8Bit(p.readAll());
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const QString data = dir_.filePath(QStringLiteral("data"));
    QString output;
    // Trust authentication for every connection, the superuser named by user(), UTF8 with the
    // C.UTF-8 locale; --no-sync skips flushing the new files to disk.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
              user(), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
              QStringLiteral("--no-sync")},
             &output))
        return QStringLiteral("initdb failed: ") + output;
    // Durability is worthless for a throwaway cluster; speed is not.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        port_ = freePort();
        const QString options =
            QStringLiteral("-F -c listen_addresses=127.0.0.1 -p %1 -k %2 -c full_page_writes=off "
                           "-c synchronous_commit=off -c max_connections=200")
                .arg(port_)
                .arg(dir_.path());
        // -w makes pg_ctl wait until the server accepts connections, so the admin connection below
        // can open at once; the server's own log goes to server.log.
        running_ = run(QStringLiteral("pg_ctl"),
                       {QStringLiteral("-D"), data, QStringLiteral("-l"),
                        dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                        QStringLiteral("-s"), QStringLiteral("-o"), options, QStringLiteral("start")},
                       &output);
    }
    if (!running_)
        return QStringLiteral("pg_ctl start failed: ") + output;
    // Set only once the server runs, and encoded here, so the handler has no strings to build.
    g_stopProgram = QFile::encodeName(bin_ + QStringLiteral("/pg_ctl"));
    g_dataDir = QFile::encodeName(data);
    g_asPostgres = asPostgresUser_;
    // Replaces whatever handlers these signals had.
    for (int sig : {SIGABRT, SIGSEGV, SIGTERM, SIGINT, SIGBUS})
        std::signal(sig, stopOnCrash);

    // TCP to the maintenance database as the superuser; trust authentication asks no password.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdminConnection);
    db.setHostName(host());
    db.setPort(port_);
    db.setUserName(user());
    db.setDatabaseName(QStringLiteral("postgres"));
    if (!db.open())
        return QStringLiteral("cannot connect to the test cluster: ") + db.lastError().text();
    return {};
}

void PgCluster::stop() {
    if (QSqlDatabase::contains(kAdminConnection)) {
        QSqlDatabase::database(kAdminConnection, false).close();
        QSqlDatabase::removeDatabase(kAdminConnection);
    }
    // Nothing to stop when start never got the server running, for instance after initdb failed.
    if (!running_)
        return;
    // Cleared before the stop, so a signal arriving now does not run pg_ctl a second time.
    running_ = false;
    g_stopProgram.clear();
    const QString pgctl = bin_ + QStringLiteral("/pg_ctl");
    const QStringList args{QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                           QStringLiteral("-m"), QStringLiteral("immediate"),
                           QStringLiteral("-s"), QStringLiteral("stop")};
    if (asPostgresUser_)
        QProcess::execute(
            QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), pgctl} +
                args);
    else
        QProcess::execute(pgctl, args);
}

PgCluster::~PgCluster() {
    stop();
}

// Uses the connection start opened; empty text means the statement succeeded.
QString PgCluster::admin(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(kAdminConnection));
    return q.exec(sql) ? QString() : q.lastError().text();
}

// The counter is shared by all hints and counted up before use: "qmain" first gives "qmain_1", and
// "qreps" next gives "qreps_2". With one cluster per process, names never repeat within it.
QString PgCluster::createDatabase(const QString& hint) {
    static int counter = 0;
    const QString name = QStringLiteral("%1_%2").arg(hint).arg(++counter);
    // The name is made here from a fixed hint and a number, never from outside text.
    const QString error = admin(QStringLiteral("create database ") + name);
    if (!error.isEmpty()) {
        qWarning("cannot create test database %s: %s", qPrintable(name), qPrintable(error));
        return {};
    }
    return name;
}

// create role fails when the role exists, and alter role then resets its password; when both fail,
// the alter's error is returned.
QString PgCluster::addPasswordLogin(const QString& login, const QString& password) {
    // Names and passwords are the tests' own fixed words; a role statement takes no bound values.
    QString error = admin(QStringLiteral("create role %1 login password '%2'").arg(login, password));
    if (!error.isEmpty())
        error = admin(QStringLiteral("alter role %1 login password '%2'").arg(login, password));
    if (!error.isEmpty())
        return error;
    QFile hba(dir_.filePath(QStringLiteral("data/pg_hba.conf")));
    if (!hba.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read pg_hba.conf");
    const QByteArray rules = hba.readAll();
    hba.close();
    const QByteArray rule = QStringLiteral("host all %1 127.0.0.1/32 scram-sha-256\n").arg(login).toUtf8();
    // Written only once per login, so repeated calls neither stack copies nor reload and wait
    // again.
    if (!rules.contains(rule)) {
        // First match wins, so the password rule goes ahead of the trust rules.
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write pg_hba.conf");
        hba.write(rule + rules);
        hba.close();
        // Makes the server reread pg_hba.conf without a restart.
        error = admin(QStringLiteral("select pg_reload_conf()"));
        if (!error.isEmpty())
            return error;
        QThread::msleep(300); // the server reloads its rules on the signal, a moment later
    }
    QFile pass(dir_.filePath(QStringLiteral("pgpass")));
    if (!pass.open(QIODevice::Append))
        return QStringLiteral("cannot write the password file");
    pass.write(QStringLiteral("%1:%2:*:%3:%4\n").arg(host()).arg(port_).arg(login, password).toUtf8());
    pass.close();
    pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // libpq ignores a file others can read
    // Set in this process's environment, so libpq connections made here and programs started
    // afterwards read this file.
    qputenv("PGPASSFILE", QFile::encodeName(pass.fileName()));
    return {};
}

// The [database] section holds driver, host, port, both database names and the user; sync writes
// the file now, not when `ini` goes.
void PgCluster::writeIni(const QString& iniPath, const QString& mainDb, const QString& reportsDb) const {
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    ini.setValue(QStringLiteral("driver"), QStringLiteral("QPSQL"));
    ini.setValue(QStringLiteral("host"), host());
    ini.setValue(QStringLiteral("port"), port_);
    ini.setValue(QStringLiteral("main"), mainDb);
    ini.setValue(QStringLiteral("reports"), reportsDb);
    ini.setValue(QStringLiteral("user"), user());
    ini.endGroup();
    ini.sync();
}

} // namespace quorva::test
