#include "ssujson.h"

#include "core/numbers.h"
#include "data/sql.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace quorva::cli {

void appendJsonNumber(QByteArray& into, double value) {
    // QJsonValue keeps a whole number that a double holds exactly as an integer.
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= kExact) {
        into += QByteArray::number(static_cast<qint64>(value));
        return;
    }
    if (!std::isfinite(value)) {
        into += "null";
        return;
    }
    into += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void appendJsonString(QByteArray& into, const QString& text) {
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7f || u == u'"' || u == u'\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        into += '"';
        const qsizetype at = into.size();
        into.resize(at + text.size());
        char* to = into.data() + at;
        for (const QChar c : text)
            *to++ = static_cast<char>(c.unicode());
        into += '"';
        return;
    }
    // Escapes and other scripts are rare here: Qt's own writer spells them, so the text stays the same.
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    into += QByteArrayView(quoted).sliced(1, quoted.size() - 2);
}

namespace {

// Bytes go straight to the stream's device when it has one: the text is UTF-8 already.
void write(QTextStream& out, const QByteArray& bytes) {
    if (QIODevice* device = out.device()) {
        out.flush();
        device->write(bytes);
    } else {
        out << bytes;
    }
}

} // namespace

void printSsuJson(QTextStream& out, QJsonObject head, const QList<SsuElement>& elements,
                  std::pair<double, double> weights) {
    // The head is written by QJsonDocument with an empty element list, which the elements then fill.
    head.insert(QStringLiteral("elements"), QJsonArray());
    const QByteArray whole = QJsonDocument(head).toJson(QJsonDocument::Indented);
    static const QByteArray kOpen = QByteArrayLiteral("\"elements\": [\n");
    const qsizetype at = whole.indexOf(kOpen);
    const qsizetype split = at + kOpen.size();

    QByteArray buffer = whole.left(split);
    buffer.reserve(1 << 17);
    int sno = 1;
    auto member = [&buffer](const char* key) {
        buffer += "            \"";
        buffer += key;
        buffer += "\": ";
    };
    for (const SsuElement& e : elements) {
        const double normalized = listNormalized(e, weights.first, weights.second);
        if (sno > 1)
            buffer += ",\n";
        // Keys in QJsonObject's order, which is sorted.
        buffer += "        {\n";
        member("ade");
        appendJsonNumber(buffer, numberOf(e.ade));
        buffer += ",\n";
        member("cde");
        appendJsonNumber(buffer, numberOf(e.cde));
        buffer += ",\n";
        member("module");
        appendJsonString(buffer, e.module);
        buffer += ",\n";
        member("name");
        appendJsonString(buffer, e.name);
        buffer += ",\n";
        member("nature");
        appendJsonString(buffer, e.nature);
        buffer += ",\n";
        member("nde");
        appendJsonNumber(buffer, numberOf(e.nde));
        buffer += ",\n";
        member("normalized");
        appendJsonNumber(buffer, normalized);
        buffer += ",\n";
        member("sno");
        buffer += QByteArray::number(sno++);
        buffer += ",\n";
        member("ssu");
        appendJsonNumber(buffer, listSsu(e, normalized));
        buffer += "\n        }";
        if (buffer.size() >= (1 << 16)) {
            write(out, buffer);
            buffer.clear();
        }
    }
    if (sno > 1)
        buffer += '\n';
    buffer += QByteArrayView(whole).sliced(split);
    write(out, buffer);
}

} // namespace quorva::cli
