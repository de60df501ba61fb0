/*
 * Writes JSON by appending text to a byte array, with no JSON tree in between. appendRecord turns
 * one row into an object, passing its column values through appendValue, and body wraps the head
 * and the finished records text into one object. Separators are written by hand: those inside a
 * record or the head are placed here, those between records by the caller. No state is kept
 * between calls.
 */
#include "core/sync/sync_push_body.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sync_push_body {
namespace {

// The library's own number form (the shortest text that reads back as the same double), so
// an amount is written as a JSON value of it would be.
void appendDouble(QByteArray& out, double value) {
    // NaN and the infinities have no JSON form and to_chars expects a finite value, so they become
    // null before reaching it.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 64> digits{};
    const char* end =
        nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    // to_chars writes no closing zero byte, so the length comes from the returned end: 2.5 gives
    // three characters.
    out.append(digits.data(), qsizetype(end - digits.data()));
}

void appendEscaped(QByteArray& out, const QByteArray& utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// The key is written unescaped, so it must hold no quote, backslash or control character; column
// names go through appendText instead.
void appendKey(QByteArray& out, const char* key) {
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace

void appendText(QByteArray& out, const QString& text) { appendEscaped(out, text.toUtf8()); }

void appendValue(QByteArray& out, const SqliteValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
        out += QByteArray::number(qlonglong(*i));
    } else if (const auto* d = std::get_if<double>(&value)) {
        appendDouble(out, *d);
    } else if (const auto* t = std::get_if<QString>(&value)) {
        appendText(out, *t);
    } else if (const auto* b = std::get_if<QByteArray>(&value)) {
        appendEscaped(out, b->toBase64());
    } else {
        out += "null";
    }
}

void appendRecord(QByteArray& out, const QString& table, const QString& rowId, const QString& op,
                  const ColumnValues& payload) {
    out += '{';
    appendKey(out, "table");
    appendText(out, table);
    out += ',';
    appendKey(out, "row_id");
    appendText(out, rowId);
    out += ',';
    appendKey(out, "op");
    appendText(out, op);
    out += ',';
    appendKey(out, "payload");
    out += '{';
    bool first = true;
    for (const auto& [column, value] : payload) {
        if (!first) out += ',';
        first = false;
        appendText(out, column);
        out += ':';
        appendValue(out, value);
    }
    out += "}}";
}

QByteArray body(const Head& head, const QByteArray& records) {
    QByteArray out;
    out.reserve(records.size() + 256);
    out += '{';
    appendKey(out, "sync_code");
    appendText(out, head.syncCode);
    out += ',';
    appendKey(out, "device_id");
    appendText(out, head.deviceId);
    // Without a value the key is left out altogether, not sent as null; the numbering device below
    // follows the same rule.
    if (head.appType) {
        out += ',';
        appendKey(out, "app_type");
        appendText(out, *head.appType);
    }
    out += ',';
    appendKey(out, "sent_at");
    appendText(out, head.sentAt);
    if (head.numberingDevice) {
        out += ',';
        appendKey(out, "numbering_device");
        out += '{';
        appendKey(out, "local_device_row_id");
        appendText(out, head.numberingDevice->id());
        out += ',';
        appendKey(out, "device_code");
        appendText(out, head.numberingDevice->deviceCode());
        out += '}';
    }
    out += ',';
    appendKey(out, "records");
    out += '[';
    // The text goes in unchecked: empty records give an empty array, while a trailing comma would
    // make the whole body invalid JSON.
    out += records;
    out += "]}";
    return out;
}

}  // namespace sync_push_body
