#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/database/schema/column_values.h"
#include "core/database/schema/rows/business_device.h"

// Push bodies written as text straight from the rows' values: the same bytes syncJsonBytes
// gives for the same values built as JSON (compact UTF-8; quotes, backslashes and control
// characters escaped, nothing else), without building a JSON value per row and batch first,
// which costs more than sending the batch.
namespace sync_push_body {

// Appends the text as a JSON string.
void appendText(QByteArray& out, const QString& text);
// Appends the value as syncJsonValue makes it: null, an integer, a number, a text, and bytes
// as their base64 text.
void appendValue(QByteArray& out, const SqliteValue& value);
// Appends the change record {"table", "row_id", "op", "payload"} with the payload's columns
// in their order.
void appendRecord(QByteArray& out, const QString& table, const QString& rowId, const QString& op,
                  const ColumnValues& payload);

// What a push body says before its records.
struct Head {
    QString syncCode;
    QString deviceId;
    // Batches carry the app type, the seed push does not.
    std::optional<QString> appType;
    QString sentAt;
    std::optional<BusinessDevice> numberingDevice;
};
// {"sync_code", "device_id", "app_type", "sent_at", "numbering_device", "records"} in this
// order; `records` is the records' text, separated by commas.
QByteArray body(const Head& head, const QByteArray& records);

}  // namespace sync_push_body
