#pragma once

#include <QString>

#include <string>

namespace quorva {

// The text QJsonDocument writes for a number and for a string, appended without building a document, so a
// long list can be streamed with the same bytes Qt would write for it.
void appendJsonNumber(std::string& into, double value);
void appendJsonString(std::string& into, const QString& text);

} // namespace quorva
