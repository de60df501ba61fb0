#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "generated_shop.h"
#include "json.h"

// One accepted change, as a pull hands it back.
struct ChangeEntry {
    int64_t cursor = 0;
    QString deviceId;  // the device that pushed it; pulls can leave a device's own out
    QString table;
    QString rowId;
    QString op;  // "upsert" or "delete"
    Json payload;
    // The record as a pull page holds it, written by the first pull that hands it out: a
    // change is pulled by every other device, and often again, and is never changed.
    mutable std::string pulledText;
};

struct StoredAsset {
    QByteArray bytes;
    QString extension;  // without a leading dot, e.g. "jpg"
    QString digest;     // SHA-256 of the bytes, lower-case hex
    QString table;
    QString rowId;
    QString column;
};

// The last health report a device sent for the business.
struct HealthReport {
    int64_t pendingRows = 0;
    int64_t failedRows = 0;
    int64_t parkedRows = 0;
    int64_t localCursor = 0;
    Json lastError;  // null or a text
};

// Everything the server keeps about one business.
struct BusinessRecord {
    QString id;
    QString syncCode;
    // Codes replaced by a rotation, oldest first. Devices that have not yet seen the
    // rotation still push and pull with them and so learn the raised auth epoch.
    QStringList retiredCodes;
    bool syncEnabled = true;
    int64_t policyEpoch = 0;
    // Raised by every rotation of the pairing code; devices compare it with theirs.
    int64_t authEpoch = 0;
    // Learned from the pushed business row; empty until one carries it.
    QString recoveryDigest;
    // Unix seconds of the last change of the business row.
    int64_t updatedAt = 0;

    // table -> (row id -> row), each in insertion order. Written through upsertRow and
    // eraseRow only, which keep the index of row places below in step.
    Json rows = Json::object();
    std::map<QString, QString> deviceCodes;         // device id -> device code ("T1", "T2", ...)
    std::map<QString, StoredAsset> assets;          // asset key -> asset
    std::map<QString, HealthReport> healthReports;  // device id -> last report

    // The change log: entries with a cursor above retainedThrough, oldest first.
    std::vector<ChangeEntry> log;
    int64_t retainedThrough = 0;
    int64_t lastCursor = 0;
    // Stock adjustments whose product the server does not hold yet: they enter the log
    // right after that product, so a device never pulls an adjustment before its product.
    std::vector<ChangeEntry> heldAdjustments;
    // Rows the snapshot makes up as it is written, beside the stored ones (generated_shop.h).
    std::optional<GeneratedShop> generated;

    const Json* row(const QString& table, const QString& rowId) const;
    // Merges the payload's columns into the stored row (a new row when there is none).
    void upsertRow(const QString& table, const QString& rowId, const Json& payload);
    void eraseRow(const QString& table, const QString& rowId);
    // Gives the change the next cursor and appends it; returns the cursor.
    int64_t appendChange(ChangeEntry change);
    // Forgets the history through `cursor`: pulls from before it must start over.
    void dropHistoryThrough(int64_t cursor);

private:
    // A table's rows are a list in insertion order, whose lookup by id would go through every
    // row: a shop-sized push would cost the square of its rows. Their places by id, per table.
    using RowPlaces = std::unordered_map<std::string, size_t>;
    std::map<std::string, RowPlaces> rowPlaces_;

    Json* storedRow(const std::string& table, const std::string& rowId);
    void indexTable(const std::string& table);
};
