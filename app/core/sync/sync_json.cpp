/*
 * Turns SQLite values and Qt text into JSON for sync bodies and guards the parsing of answers.
 * Text reaches QJsonDocument only after a scan has found its nesting within the limit, while
 * parseSyncJson leaves that check to the builder behind parseSyncJsonBytes. Malformed text comes
 * back as false, none or a discarded value rather than as an exception.
 */
#include "core/sync/sync_json.h"

#include <QJsonDocument>
#include <cmath>

#include "core/sync/sync_json_reader.h"

SyncJson syncJsonValue(const SqliteValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* t = std::get_if<QString>(&value)) return syncJsonText(*t);
    if (const auto* b = std::get_if<QByteArray>(&value)) {
        // Base64 holds no zero byte, so reading up to the terminator loses nothing even when the
        // blob itself contains zeros.
        return std::string(b->toBase64().constData());
    }
    return nullptr;
}

SyncJson syncJsonText(const QString& text) { return text.toStdString(); }

QByteArray syncJsonBytes(const SyncJson& value) {
    // The replace handler turns malformed UTF-8 into U+FFFD; the library's default handler would
    // throw.
    const std::string text = value.dump(-1, ' ', false, SyncJson::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

namespace {

char16_t codeOf(QChar c) { return c.unicode(); }
// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended where char is
// signed.
char16_t codeOf(char c) { return char16_t(static_cast<unsigned char>(c)); }

// Counts open brackets in one pass without recursing; whether they match is left to the parser.
// With a limit of 2, [[1]] passes and [[[ returns true at its third bracket.
template <class Text>
bool nestsDeeperThan(const Text& text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const auto unit : text) {
        const char16_t c = codeOf(unit);
        if (inString) {
            if (escaped) {
                // The unit after a backslash is skipped whatever it is, so an escaped quote does
                // not end the string.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

bool syncJsonNestsDeeperThan(QStringView text, int limit) { return nestsDeeperThan(text, limit); }

QString syncJsonTooDeepRefusal(const QString& script) {
    return QStringLiteral("Refused the answer of %1: JSON nested deeper than %2 levels")
        .arg(script)
        .arg(kSyncJsonMaxDepth);
}

bool syncJsonNestsDeeperThan(const QByteArray& utf8, int limit) {
    return nestsDeeperThan(utf8, limit);
}

bool isSyncJson(const QString& text) {
    if (syncJsonNestsDeeperThan(text)) return false;
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

SyncJson parseSyncJson(const QString& text) { return parseSyncJsonBytes(text.toUtf8()); }

std::optional<QJsonObject> parseSyncJsonObject(const QString& text) {
    if (syncJsonNestsDeeperThan(text)) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

bool syncAnswerOk(const QJsonObject& answer) {
    const QJsonValue ok = answer.value(QStringLiteral("ok"));
    return ok.isBool() && ok.toBool();
}

std::optional<int64_t> syncJsonInteger(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = std::trunc(value.toDouble());
    // 2^63 itself is one past the largest integer; every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    // The lower bound -2^63 fits and is let through. The test must precede the cast, because
    // converting a double outside the integer's range is undefined.
    if (!std::isfinite(number) || number >= limit || number < -limit) return std::nullopt;
    return int64_t(number);
}
