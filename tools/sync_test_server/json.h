#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Bodies keep the key order they arrived in, so the rows handed back in pulls and snapshots
// read like the rows the devices pushed.
using Json = nlohmann::ordered_json;

namespace json_io {

// The body as a JSON value; a discarded value when it does not parse.
Json parse(const QByteArray& bytes);
// Compact UTF-8 text; invalid UTF-8 in a string is replaced rather than thrown on.
QByteArray dump(const Json& value);
std::string dumpText(const Json& value);

// Typed reads that never throw: absent or of another JSON type gives none.
std::optional<QString> text(const Json& object, const char* key);
std::optional<int64_t> integer(const Json& object, const char* key);
std::optional<bool> boolean(const Json& object, const char* key);
// The object under the key, or nullptr.
const Json* object(const Json& object, const char* key);

Json fromText(const QString& text);
QString toText(const Json& value);

}  // namespace json_io
