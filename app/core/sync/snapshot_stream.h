#pragma once

#include <QIODevice>
#include <QString>
#include <atomic>
#include <optional>
#include <vector>

#include "core/sync/sync_json.h"

// Where rows of one table lie in a snapshot reply: from the first row's "{" to the last
// row's "}", elements between them included. A span holds at most a few hundred rows, so
// that each can be read and written on its own.
struct SnapshotSpan {
    QString table;
    qint64 begin = 0;
    qint64 end = 0;
    int rows = 0;
};

// What one reading of a snapshot reply found, without the reply ever being held whole: its
// head values, the rows of "businesses" (built, they are few) and the places of every other
// table's rows.
struct SnapshotScan {
    enum class Outcome {
        // The whole text is one JSON value.
        read,
        // Not JSON, or cut short.
        malformed,
        // Arrays and objects nested deeper than kSyncJsonMaxDepth.
        tooDeep,
        // Reading ended once what was asked for had been found (SnapshotScanOptions).
        stopped,
        // One value (a text, a number, a row) larger than SnapshotScanOptions::maxValueBytes:
        // malformed for the app, refused before it was held whole.
        valueTooLarge,
        // The cancellation flag was raised.
        cancelled,
    };
    Outcome outcome = Outcome::malformed;
    bool isObject = false;
    // "ok" holds the value true (a repeated key: its last value).
    bool ok = false;
    bool okSeen = false;
    bool tablesIsObject = false;
    std::optional<SyncJson> serverCursor;
    std::optional<SyncJson> business;
    // The object rows of tables.businesses, in the reply's order.
    std::vector<SyncJson> businesses;
    // The object rows of every other array under "tables", in the reply's order.
    std::vector<SnapshotSpan> spans;
};

// No name, note, code or image path the app stores comes near this; a larger value in a
// snapshot is taken for a malformed answer, before it is held whole (a value is held at
// about three times its size on the way into the database).
inline constexpr qint64 kSnapshotLargestValueBytes = 16 * 1024 * 1024;

struct SnapshotScanOptions {
    int rowsPerSpan = 500;
    // A span ends before it would pass this many bytes (a row larger than that is a span of
    // its own).
    qint64 bytesPerSpan = 4 * 1024 * 1024;
    // Reading stops as soon as "ok" has been read and the businesses table has given the row
    // of this id or has ended: the start-up refresh needs nothing else.
    std::optional<QString> stopAtBusiness;
    // The largest single value read: a text or number, or a row or head value as a whole.
    qint64 maxValueBytes = kSnapshotLargestValueBytes;
    // Reading stops soon after this turns true.
    const std::atomic<bool>* cancelled = nullptr;
};

// Reads the reply from the device's current position to its end, in one go and in linear
// time, with the nesting limit of every answer of the server.
SnapshotScan scanSnapshot(QIODevice& device, const SnapshotScanOptions& options = {});

// The object rows of a span, read from the device (the reply the scan read). Elements of the
// span that are not objects are left out. PlainException when the device cannot be read.
std::vector<SyncJson> readSnapshotSpan(QIODevice& device, const SnapshotSpan& span);
