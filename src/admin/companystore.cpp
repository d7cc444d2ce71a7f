/*
 * Reads and writes the company name and address kept in trqvn_companydetails. load returns the
 * first row the select yields. save, run as one lambda handed to retried, reads every row inside a
 * Transaction, replaces the first and writes the whole set back before committing.
 */
#include "companystore.h"

#include "data/engine.h"
#include "data/sql.h"

#include <QList>
#include <QSqlQuery>

namespace quorva::CompanyStore {

std::optional<CompanyDetails> load(const QSqlDatabase& db) {
    QSqlQuery q =
        runQuery(db, QStringLiteral("select frq_vn_companyname, frq_vn_address from trqvn_companydetails"));
    // An empty table gives std::nullopt rather than an error.
    if (!q.next())
        return std::nullopt;
    return CompanyDetails{textOf(q.value(0)), textOf(q.value(1))};
}

void save(const QSqlDatabase& db, const CompanyDetails& details) {
    retried([&]() -> void {
        // The table has no key: rewrite it whole, in order, with the first row replaced.
        Transaction tx(db);
        QList<std::pair<QVariant, QVariant>> rows;
        {
            QSqlQuery q = runQuery(
                db, QStringLiteral("select frq_vn_companyname, frq_vn_address from trqvn_companydetails"));
            while (q.next())
                rows.append({q.value(0), q.value(1)});
        }
        // With no rows, a blank pair is added so index 0 exists and exactly one row gets inserted.
        if (rows.isEmpty())
            rows.append(std::pair<QVariant, QVariant>());
        // A null address is stored as an empty string; the name goes in as given.
        rows[0] = {details.name, details.address.isNull() ? QStringLiteral("") : details.address};
        // Every row is deleted and the list reinserted, so the rows after the first come back with
        // their read values, in the order they were read.
        runQuery(db, QStringLiteral("delete from trqvn_companydetails"));
        for (const auto& [name, address] : rows)
            runQuery(
                db,
                QStringLiteral(
                    "insert into trqvn_companydetails (frq_vn_companyname, frq_vn_address) values (?, ?)"),
                {name, address});
        tx.commit();
    });
}

} // namespace quorva::CompanyStore
