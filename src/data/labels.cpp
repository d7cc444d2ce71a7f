#include "labels.h"

#include "sql.h"

namespace quorva {

std::optional<QString> lookupLabel(const QSqlDatabase& db, const QString& designed) {
    // Qt binds a null QString as SQL NULL; the empty designed text is looked up as an empty key.
    const QVariant key = designed.isNull() ? QVariant(QStringLiteral("")) : QVariant(designed);
    QSqlQuery query =
        runQuery(db, QStringLiteral("select kvt_new_label from kvt_labels where kvt_old_label = ?"), {key});
    if (!query.next())
        return std::nullopt;
    const QVariant value = query.value(0);
    // A row without a new label keeps the designed text rather than blanking it.
    if (value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace quorva
