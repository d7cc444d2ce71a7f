#include "jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <charconv>
#include <cmath>

namespace quorva {

namespace {

constexpr double kExact = 9007199254740992.0; // 2^53

template <typename T, typename... Format>
void appendChars(std::string& into, T value, Format... format) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    into.append(buffer, result.ptr);
}

} // namespace

void appendJsonNumber(std::string& into, double value) {
    if (!std::isfinite(value)) {
        into += "null";
        return;
    }
    // QJsonValue keeps a whole number that a double holds exactly as an integer.
    if (value == std::trunc(value) && std::fabs(value) <= kExact) {
        appendChars(into, static_cast<long long>(value));
        return;
    }
    // From a thousandth up, Qt writes the shortest digits that read back as the same double in plain
    // decimal form, which is what the fixed form of std::to_chars gives, without Qt's slower formatting.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-3 && magnitude < kExact) {
        appendChars(into, value, std::chars_format::fixed);
        return;
    }
    into += QByteArray::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

void appendJsonString(std::string& into, const QString& text) {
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
        const std::size_t at = into.size();
        into.resize(at + static_cast<std::size_t>(text.size()));
        char* to = into.data() + at;
        for (const QChar c : text)
            *to++ = static_cast<char>(c.unicode());
        into += '"';
        return;
    }
    // Escapes and other scripts are rare here: Qt's own writer spells them, so the text stays the same.
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    into.append(quoted.constData() + 1, static_cast<std::size_t>(quoted.size() - 2));
}

} // namespace quorva
