#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/database/sqlite/sqlite_value.h"

// Request bodies keep the key order the protocol gives them; QJsonObject would sort them.
using SyncJson = nlohmann::ordered_json;

SyncJson syncJsonValue(const SqliteValue& value);
SyncJson syncJsonText(const QString& text);
// Compact UTF-8.
QByteArray syncJsonBytes(const SyncJson& value);

// No answer of the protocol nests more than a few levels; one nested deeper than this is
// refused before any parser descends into it (a parser that recurses 100,000 levels runs
// out of stack).
inline constexpr int kSyncJsonMaxDepth = 64;
// True when arrays and objects, counted outside strings, nest deeper than `limit`.
bool syncJsonNestsDeeperThan(QStringView text, int limit = kSyncJsonMaxDepth);
bool syncJsonNestsDeeperThan(const QByteArray& utf8, int limit = kSyncJsonMaxDepth);
// The log line and error of an answer of `script` refused for its nesting.
QString syncJsonTooDeepRefusal(const QString& script);

bool isSyncJson(const QString& text);
// The answer parsed; a discarded value (is_discarded()) for malformed text and for text
// nested deeper than kSyncJsonMaxDepth.
SyncJson parseSyncJson(const QString& text);
// The answer parsed as a JSON object; none for anything else, too deep nesting included.
std::optional<QJsonObject> parseSyncJsonObject(const QString& text);
// True only for the JSON value true under "ok".
bool syncAnswerOk(const QJsonObject& answer);

// A JSON number taken as an integer (the fraction dropped); none for anything else, and for
// a number beyond the 64-bit range, which a server's answer must not turn into garbage.
std::optional<int64_t> syncJsonInteger(const QJsonValue& value);
