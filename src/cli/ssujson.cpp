#include "ssujson.h"

#include "core/jsontext.h"
#include "core/numbers.h"
#include "data/sql.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>

#include <string>

namespace quorva::cli {

namespace {

// Bytes go straight to the stream's device when it has one: the text is UTF-8 already.
void write(QTextStream& out, const std::string& bytes) {
    if (QIODevice* device = out.device()) {
        out.flush();
        device->write(bytes.data(), static_cast<qint64>(bytes.size()));
    } else {
        out << QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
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

    // A plain byte string: appending to it is a copy, where each QByteArray append went through insert().
    std::string buffer(whole.constData(), static_cast<std::size_t>(split));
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
        appendJsonNumber(buffer, sno++);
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
    buffer.append(whole.constData() + split, static_cast<std::size_t>(whole.size() - split));
    write(out, buffer);
}

} // namespace quorva::cli
