/*
 * Reads a CSV file of process elements into a list and refuses the whole file at its first bad
 * line. readSsuCsv checks the path first (it must exist, be a regular file and hold at most 10
 * MB), reads it as UTF-8, drops a leading byte-order mark and splits it into lines. fieldsOf cuts
 * each non-blank line into fields. The first such line must be the header, and every later one
 * must have six fields and pass checkSsuElement. A failure discards the elements gathered so far
 * and returns only a message with the path and the 1-based line number.
 */
#include "ssuimport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace quorva {

namespace {

// Compared with the size the file system reports before anything is read, so a larger file is
// refused without being loaded.
constexpr qint64 kMaxCsvBytes = 10 * 1024 * 1024;

// One line's fields: commas separate, a field in double quotes may hold commas and doubled quotes.
// Nothing when a quote is left open.
std::optional<QStringList> fieldsOf(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote, so the line "a ""b"", c",d gives
            // the two fields a "b", c and d.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote opens quoting even in the middle of a field: ab"c,d" gives the single field
            // abc,d.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last field is added after the loop, so a trailing comma yields an empty last field.
    fields << field;
    return fields;
}

} // namespace

SsuCsv readSsuCsv(const QString& path, const QString& project) {
    SsuCsv result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.message = QStringLiteral("%1: no such file").arg(path);
        return result;
    }
    // A FIFO or a device would block or never end.
    if (!info.isFile()) {
        result.message = QStringLiteral("%1: not a regular file").arg(path);
        return result;
    }
    if (info.size() > kMaxCsvBytes) {
        result.message = QStringLiteral("%1: too large (more than 10 MB)").arg(path);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = QStringLiteral("%1: %2").arg(path, file.errorString());
        return result;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Split on line feeds only, with a trailing carriage return chopped below, so CRLF files read
    // alike; a quoted field that spans lines is seen as an unclosed quote.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QStringList header{QStringLiteral("module"), QStringLiteral("element"), QStringLiteral("nature"),
                             QStringLiteral("nde"),    QStringLiteral("ade"),     QStringLiteral("cde")};
    bool headerSeen = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are skipped anywhere, yet they still count in the line numbers the messages
        // give, because n indexes the split lines.
        if (line.trimmed().isEmpty())
            continue;
        // Clearing the elements means a caller never receives part of a file.
        const auto fail = [&](const QString& why) {
            result.elements.clear();
            result.message = QStringLiteral("%1, line %2: %3").arg(path).arg(n + 1).arg(why);
            return result;
        };
        const std::optional<QStringList> fields = fieldsOf(line);
        if (!fields)
            return fail(QStringLiteral("a quoted field is not closed"));
        if (!headerSeen) {
            QStringList names;
            for (const QString& f : *fields)
                names << f.trimmed().toLower();
            // Each name is trimmed and lower-cased, so " Module,ELEMENT,..." passes, but the
            // names, their order and their count must match exactly.
            if (names != header)
                return fail(QStringLiteral("the header must be \"%1\"").arg(header.join(QLatin1Char(','))));
            headerSeen = true;
            continue;
        }
        if (fields->size() != header.size())
            return fail(QStringLiteral("%1 fields where the header has 6").arg(fields->size()));
        // Texts as typed, as the window stores them; counts without the blanks around them.
        const SsuElement element{fields->at(0),           fields->at(1),           fields->at(2).trimmed(),
                                 fields->at(3).trimmed(), fields->at(4).trimmed(), fields->at(5).trimmed()};
        if (const std::optional<SsuRefusal> refusal = checkSsuElement(project, element))
            return fail(refusal->message);
        result.elements.append(element);
    }
    if (!headerSeen) {
        result.message = QStringLiteral("%1: the file is empty, without the header line").arg(path);
        return result;
    }
    // Only reached with a header, so a header-only file succeeds with no elements.
    result.ok = true;
    return result;
}

} // namespace quorva
