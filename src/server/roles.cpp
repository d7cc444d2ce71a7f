/*
 * Sets up and manages the group roles of a PostgreSQL team server and the audit trail that records
 * writes to its tables. setupRoles takes a named lock inside withRetry, creates any missing roles,
 * grants schema usage and runs the fixed DDL for the trail table and two server functions. It then
 * calls quorva_guard_table for each table that writtenTables returns, which sets the table's
 * grants and audit trigger. grantRole and revokeRole check the role, the engine, whether the role
 * exists and the login before changing membership, with every name quoted by the server through
 * format(). userGroupOf turns the connected login's memberships into one of three group names.
 */
#include "roles.h"

#include "admin/usergroup.h"
#include "data/engine.h"
#include "data/sql.h"

#include <QAtomicInt>
#include <QSet>

namespace quorva::server {

namespace {

// The schema the connection creates in; compared by oid, as its name may need quoting.
const QString kCurrentSchemaOid =
    QStringLiteral("(select oid from pg_namespace where nspname = current_schema())");

// Gives each userGroupOf(settings) call its own connection name, even when several threads call
// it.
QAtomicInt groupConnectionCounter;

// The audit trail: one row per inserted, changed or deleted row of a written table. The trigger
// function runs as its owner (SECURITY DEFINER), so nobody else needs any right on the trail to be
// recorded in it; its search_path is pinned so a user's own objects can never stand in for ours.
// session_user is the login that connected: SET ROLE changes current_user, not who is recorded.
const char* const kAuditDdl[] = {
    R"(CREATE TABLE IF NOT EXISTS quorva_audit (
        id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
        at timestamptz NOT NULL DEFAULT now(),
        "user" text NOT NULL,
        "table" text NOT NULL,
        action text NOT NULL,
        key text))",
    R"(COMMENT ON TABLE quorva_audit IS 'Who changed which row of the Quorva tables, and when')",
    R"(COMMENT ON COLUMN quorva_audit.at IS 'When the change was made (start of its transaction)')",
    R"(COMMENT ON COLUMN quorva_audit."user" IS 'The login that connected (session_user)')",
    R"(COMMENT ON COLUMN quorva_audit."table" IS 'The table whose row changed')",
    R"(COMMENT ON COLUMN quorva_audit.action IS 'insert, update or delete')",
    R"(COMMENT ON COLUMN quorva_audit.key IS 'The first column of the row, as text')",
    R"(CREATE INDEX IF NOT EXISTS quorva_audit_at ON quorva_audit (at))",
    R"(CREATE OR REPLACE FUNCTION quorva_audit_row() RETURNS trigger
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
        DECLARE
            old_row jsonb;
            new_row jsonb;
        BEGIN
            IF TG_OP <> 'INSERT' THEN old_row := to_jsonb(OLD); END IF;
            IF TG_OP <> 'DELETE' THEN new_row := to_jsonb(NEW); END IF;
            -- An update that changes nothing is no change worth recording.
            IF TG_OP = 'UPDATE' AND old_row = new_row THEN RETURN NULL; END IF;
            EXECUTE format('INSERT INTO %I.quorva_audit ("user", "table", action, key) VALUES ($1, $2, $3, $4)',
                           TG_TABLE_SCHEMA)
                USING session_user::text, TG_TABLE_NAME::text, lower(TG_OP),
                      coalesce(new_row, old_row) ->> TG_ARGV[0];
            RETURN NULL;
        END
        $body$)",
    // Grants one written table to the groups and hangs the audit trigger on it; every name is quoted
    // with %I, so mixed case, blanks and other schemas are safe.
    R"(CREATE OR REPLACE FUNCTION quorva_guard_table(target regclass, guarded boolean) RETURNS void
        LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $body$
        DECLARE
            sch text;
            tbl text;
            key_column text;
            seq record;
        BEGIN
            SELECT n.nspname, c.relname INTO STRICT sch, tbl
                FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = target;
            SELECT a.attname INTO key_column FROM pg_attribute a
                WHERE a.attrelid = target AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum LIMIT 1;
            EXECUTE format('REVOKE ALL ON TABLE %I.%I FROM PUBLIC', sch, tbl);
            EXECUTE format('REVOKE ALL ON TABLE %I.%I FROM quorva_viewer, quorva_estimator, quorva_admin',
                           sch, tbl);
            EXECUTE format('GRANT SELECT ON TABLE %I.%I TO quorva_viewer', sch, tbl);
            IF guarded THEN
                EXECUTE format('GRANT SELECT, INSERT, UPDATE ON TABLE %I.%I TO quorva_estimator', sch, tbl);
            ELSE
                EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %I.%I TO quorva_estimator',
                               sch, tbl);
            END IF;
            EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %I.%I TO quorva_admin', sch, tbl);
            FOR seq IN SELECT sn.nspname, s.relname FROM pg_depend d
                    JOIN pg_class s ON s.oid = d.objid AND s.relkind = 'S'
                    JOIN pg_namespace sn ON sn.oid = s.relnamespace
                    WHERE d.refobjid = target AND d.deptype IN ('a', 'i') LOOP
                EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %I.%I TO quorva_estimator, quorva_admin',
                               seq.nspname, seq.relname);
            END LOOP;
            EXECUTE format('DROP TRIGGER IF EXISTS quorva_audit ON %I.%I', sch, tbl);
            EXECUTE format('CREATE TRIGGER quorva_audit AFTER INSERT OR UPDATE OR DELETE ON %I.%I '
                           'FOR EACH ROW EXECUTE FUNCTION %I.quorva_audit_row(%L)', sch, tbl, sch, key_column);
        END
        $body$)",
    // Only the owner (who runs setup-roles) calls these; a trigger runs its function without this right.
    R"(REVOKE ALL ON FUNCTION quorva_audit_row() FROM PUBLIC)",
    R"(REVOKE ALL ON FUNCTION quorva_guard_table(regclass, boolean) FROM PUBLIC)",
    // Nobody but an administrator may read, change or delete the trail; triggers write it as its owner.
    R"(REVOKE ALL ON TABLE quorva_audit FROM PUBLIC)",
    R"(REVOKE ALL ON TABLE quorva_audit FROM quorva_viewer, quorva_estimator, quorva_admin)",
    R"(GRANT SELECT, UPDATE, DELETE ON TABLE quorva_audit TO quorva_admin)",
};

// Accepts only the three names of groupRoles(), compared exactly, and the error message lists
// them.
void requireRole(const QString& role) {
    if (!groupRoles().contains(role))
        throw DbError(QStringLiteral("%1 is not one of the roles %2")
                          .arg(role, groupRoles().join(QStringLiteral(", "))));
}

// Any row means the role exists; a login is a role too, so the same test serves both.
bool roleExists(const QSqlDatabase& db, const QString& role) {
    return runQuery(db, QStringLiteral("select 1 from pg_roles where rolname = ?"), {role}).next();
}

// Runs the statement text that the one-value query `select` returns (built by the server's format()).
void runFormatted(const QSqlDatabase& db, const QString& select, const QVariantList& values = {}) {
    // The select must return the statement text in the first column of its first row, and only
    // that row is run.
    QSqlQuery q = runQuery(db, select, values);
    if (!q.next())
        throw DbError(QStringLiteral("The server did not build the statement."));
    runQuery(db, q.value(0).toString());
}

// Runs a statement whose identifiers the server quotes itself: `pattern` is our own fixed text with
// %I for each name, the names are bound values.
void runWithNames(const QSqlDatabase& db, const QString& pattern, const QVariantList& names) {
    QStringList placeholders;
    for (qsizetype i = 0; i < names.size(); ++i)
        placeholders << QStringLiteral("cast(? as text)");
    runFormatted(
        db, QStringLiteral("select format(cast(? as text), %1)").arg(placeholders.join(QStringLiteral(", "))),
        QVariantList{pattern} + names);
}

// The checks run in order: the role name locally, then the engine, then the role and the login on
// the server. Each failing check throws a message for the user before anything changes.
void changeMembership(const QSqlDatabase& db, const QString& login, const QString& role, bool add) {
    requireRole(role);
    if (engineOf(db) != Engine::Postgres)
        throw DbError(kOnlyOnServer);
    if (!roleExists(db, role))
        throw DbError(
            QStringLiteral("The role %1 does not exist yet; run quorva-cli server setup-roles first.")
                .arg(role));
    // Requiring rolcanlogin keeps group roles and other NOLOGIN roles from being added as members.
    if (!runQuery(db, QStringLiteral("select 1 from pg_roles where rolname = ? and rolcanlogin"), {login})
             .next())
        throw DbError(QStringLiteral("There is no login %1 on the server.").arg(login));
    runWithNames(db, add ? QStringLiteral("GRANT %I TO %I") : QStringLiteral("REVOKE %I FROM %I"),
                 {role, login});
}

} // namespace

// The order is admin, estimator, viewer; setupRoles creates missing roles in this order and
// requireRole's message lists them so.
const QStringList& groupRoles() {
    static const QStringList roles{kRoleAdmin, kRoleEstimator, kRoleViewer};
    return roles;
}

bool isDeleteGuarded(const QString& table) {
    // Both table names are matched without regard to case.
    return table.compare(QLatin1String("trqvn_holidays"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("trqvn_cost_items"), Qt::CaseInsensitive) == 0;
}

QStringList writtenTables(const QSqlDatabase& db, DatabaseFile file) {
    // Lowers the table names of the program's schema for this file, so they match whatever case
    // the server keeps.
    QSet<QString> known;
    for (const TableDef& t : schemaTables(file))
        known.insert(t.name.toLower());
    QStringList tables;
    // Reads only plain and partitioned tables ('r', 'p') of the current schema, sorted by name;
    // views and tables of other schemas are left out.
    QSqlQuery q = runQuery(db, QStringLiteral("select c.relname from pg_class c "
                                              "where c.relkind in ('r', 'p') and c.relnamespace = ") +
                                   kCurrentSchemaOid + QStringLiteral(" order by c.relname"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString lower = name.toLower();
        // The trail is never guarded or given a trigger, even though its name starts with quorva_.
        if (lower == QLatin1String("quorva_audit"))
            continue;
        // Each name goes into the result in the server's own case; only this test ignores case.
        if (known.contains(lower) || lower.startsWith(QLatin1String("quorva_")))
            tables << name;
    }
    return tables;
}

void setupRoles(const QSqlDatabase& db, DatabaseFile file) {
    if (engineOf(db) != Engine::Postgres)
        throw DbError(kOnlyOnServer);
    withRetry(db, [&] {
        // Two owners setting up at once take turns.
        lockForWrite(db, QStringLiteral("quorva_setup_roles"));
        // Roles belong to the whole server, so a second database on the same server finds them and
        // skips creating them.
        for (const QString& role : groupRoles())
            if (!roleExists(db, role))
                runWithNames(db, QStringLiteral("CREATE ROLE %I NOLOGIN"), {role});
        // The server quotes current_schema() through format, and runFormatted then runs the GRANT
        // it built.
        runFormatted(db, QStringLiteral("select format('GRANT USAGE ON SCHEMA %I TO quorva_viewer, "
                                        "quorva_estimator, quorva_admin', current_schema())"));
        // Each DDL statement can be rerun: the table and index use IF NOT EXISTS, the functions
        // use OR REPLACE, and the rights are revoked before they are granted, so the trail keeps
        // its rows. In the trigger function, an update whose row is unchanged as jsonb is not
        // recorded. The key is read from the new row, or from the old row on delete, by the column
        // name given as the trigger's argument.
        for (const char* statement : kAuditDdl)
            runQuery(db, QString::fromUtf8(statement));
        // For each table, quorva_guard_table revokes and regrants all three groups' rights, grants
        // the table's owned sequences to estimators and admins, and drops and recreates the
        // trigger with the table's first column as the key. For delete-guarded tables, estimators
        // get no DELETE. The table is found by its exact name in the current schema; a name with
        // no match gives no row and the function is not called.
        for (const QString& table : writtenTables(db, file))
            runQuery(db,
                     QStringLiteral("select quorva_guard_table(c.oid, ?) from pg_class c "
                                    "where c.relname = ? and c.relnamespace = ") +
                         kCurrentSchemaOid,
                     {isDeleteGuarded(table), table});
    });
}

void grantRole(const QSqlDatabase& db, const QString& login, const QString& role) {
    changeMembership(db, login, role, true);
}

void revokeRole(const QSqlDatabase& db, const QString& login, const QString& role) {
    changeMembership(db, login, role, false);
}

// Any engine but PostgreSQL counts as Administrator.
QString userGroupOf(const QSqlDatabase& db) {
    if (engineOf(db) != Engine::Postgres)
        return kGroupAdministrator;
    // The branches are tried in order. A server without quorva_admin, a member of quorva_admin, or
    // a member of the database owner's role gives Administrator; then membership of
    // quorva_estimator gives Estimator, and anything else gives Viewer. to_regrole checks each
    // role before pg_has_role is asked about it, since pg_has_role raises an error for an unknown
    // role name.
    QSqlQuery q = runQuery(
        db, QStringLiteral("select case when to_regrole('quorva_admin') is null then 'Administrator' "
                           "when pg_has_role(current_user, 'quorva_admin', 'USAGE') "
                           "or pg_has_role(current_user, d.datdba, 'USAGE') then 'Administrator' "
                           "when to_regrole('quorva_estimator') is not null "
                           "and pg_has_role(current_user, 'quorva_estimator', 'USAGE') then 'Estimator' "
                           "else 'Viewer' end from pg_database d where d.datname = current_database()"));
    // If there is no row for the current database, the result is Viewer.
    return q.next() ? q.value(0).toString() : kGroupViewer;
}

QString userGroupOf(const DatabaseSettings& s) {
    // Makes a fresh name for each call, such as quorva_group_0 and then quorva_group_1.
    const QString name = QStringLiteral("quorva_group_%1").arg(groupConnectionCounter.fetchAndAddRelaxed(1));
    QString group = kGroupViewer;
    {
        // The QSqlDatabase handle lives only inside this block, so no copy of it remains when
        // removeDatabase runs below.
        QSqlDatabase db = addConnection(s, DatabaseFile::Main, name);
        // Only an empty result from openChecked counts as opened; otherwise group stays Viewer.
        if (openChecked(db, s, DatabaseFile::Main).isEmpty()) {
            try {
                group = userGroupOf(db);
            } catch (const DbError&) {
                group = kGroupViewer;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return group;
}

} // namespace quorva::server
