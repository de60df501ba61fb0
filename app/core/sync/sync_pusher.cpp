/*
 * Turns a business's waiting rows into JSON pushes and writes back to the database what became of
 * them. pushPendingRows sorts the rows and cuts them into batches; each batch is collapsed and
 * stripped in prepareBatch, has its images uploaded and its records written in pushPreparedBatch,
 * and goes out in sendBatch, which reads the answer. Row marks reach the database through
 * writeMarks, either awaited at once (recordOutcome) or left running while the next batch is
 * prepared (startRecording, then marksLanded). That running write is passed between the methods as
 * `marking` and has to be awaited before the next batch uploads or sends. The seed push is a
 * separate path that marks no rows.
 */
#include "core/sync/sync_pusher.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QStandardPaths>

#include "core/database/db_session.h"
#include "core/database/sync_bookkeeping.h"
#include "core/database/sync_replaced_values.h"
#include "core/database/sync_unanswered_pushes.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_push_body.h"
#include "core/utils/local_asset_paths.h"

namespace {

// A stored image value that starts with this already refers to the server's copy, so
// preparePayload lets it through without looking for a local file.
const QString kAssetMarker = QStringLiteral("sync_asset:");
// Rows of this table are marked under their own ids, but they travel as records of the table and
// row they delete.
const QString kTombstones = QStringLiteral("sync_tombstones");

// A missing column, a null and a value that is not text all come back as an empty string, so
// callers need a single isEmpty() check for all of them.
QString textOf(const SqliteValue* value) {
    if (!value) return {};
    if (const auto* text = std::get_if<QString>(value)) return *text;
    return {};
}

// The 'Z' is added by hand because a custom format writes no offset; it is true only because
// toUTC() has converted the time first.
QString sentAt(const QDateTime& now) {
    return now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// The zero character keeps the two parts apart: without it, table "ab" with id "c" and table "a"
// with id "bc" would both give "abc". Both sides of a lookup must build their keys here.
QString pairKey(const QString& table, const QString& id) { return table + QChar(0) + id; }

// The (table, id) pairs an "applied" object lists, text ids only.
QSet<QString> appliedPairs(const QJsonObject& applied) {
    // A set, so an id the answer lists twice counts once, which the tally of ignored ids in
    // sendBatch relies on. A table whose value is not an array is passed over without failing the
    // rest.
    QSet<QString> pairs;
    for (auto it = applied.begin(); it != applied.end(); ++it) {
        if (!it.value().isArray()) continue;
        for (const QJsonValue& id : it.value().toArray()) {
            if (id.isString()) pairs.insert(pairKey(it.key(), id.toString()));
        }
    }
    return pairs;
}

// Marks for a batch that did not go through. Deferred rows were never part of the request, so they
// stay pending and do not take the failure of the others. recordPushAt keeps its default, so the
// error is recorded along with the push time.
SyncPusher::PushMarks failedMarks(const SyncIdGroups& included, const SyncIdGroups& deferred,
                                  const QString& error) {
    SyncPusher::PushMarks marks;
    marks.groups = {{included, SyncStatus::failed}, {deferred, SyncStatus::pending}};
    marks.error = error;
    return marks;
}

// The push went out and no answer came back: the server may hold it all the same.
SyncPusher::PushMarks answerLostMarks(const SyncIdGroups& included, const SyncIdGroups& deferred) {
    SyncPusher::PushMarks marks = failedMarks(included, deferred, QStringLiteral("push_exception"));
    marks.answerLost = true;
    return marks;
}

// One job and one transaction for the whole answer: the marks of every row of the batch,
// the push time and the epoch.
void writeMarks(DbSession& s, const QString& businessId, const SyncPusher::PushMarks& marks) {
    // Being one transaction, the row marks cannot be stored without the epoch that came in the
    // same answer, or the other way round.
    s.transaction([&] {
        for (const auto& [groups, status] : marks.groups) {
            for (const auto& [table, ids] : groups.entries()) {
                if (ids.isEmpty()) continue;
                // What the server took of the columns changed here, before the mark forgets
                // which they were.
                if (status == SyncStatus::synced) {
                    // Both calls have to come before markRowsSyncStatus below. A row confirmed as
                    // synced also leaves the list of unanswered pushes, since its fate is now
                    // known.
                    sync_replaced_values::remember(s, table, ids, marks.nowMs);
                    sync_unanswered_pushes::forget(s, table, ids);
                } else if (status == SyncStatus::failed && marks.answerLost) {
                    // Only a lost answer is remembered. A row the server answered for and did not
                    // take is marked failed with no such note.
                    sync_unanswered_pushes::remember(s, table, ids, marks.nowMs);
                }
                SyncBookkeeping::markRowsSyncStatus(s, ids, status, table);
            }
        }
        if (marks.authEpoch) {
            SyncBookkeeping::setLastKnownAuthEpochForBusiness(s, businessId, *marks.authEpoch);
        }
        // marks.error is empty after an accepted push, so the same call records both success and
        // failure.
        if (marks.recordPushAt) SyncBookkeeping::markPushAtForBusiness(s, businessId, marks.error);
    });
}

void logRecordedEpoch(const SyncContext& context, int64_t epoch, const QString& businessId) {
    context.log(QStringLiteral("Recorded auth_epoch=%1 after pairing rotation push for business %2")
                    .arg(epoch)
                    .arg(businessId));
}

}  // namespace

// The list handed out differs from pushTableOrder() only in the place of "businesses". Removing it
// before prepending keeps it from appearing twice, which would have its rows read twice.
QStringList SyncPusher::readTableOrder() {
    QStringList tables = pushTableOrder();
    tables.removeAll(QStringLiteral("businesses"));
    tables.prepend(QStringLiteral("businesses"));
    return tables;
}

// Puts the head round records that are already serialised and separated by commas. The sending
// time is taken here, so the body should be built just before it is sent. The seed push passes
// withAppType as false because its single record carries the app type itself.
QByteArray SyncPusher::requestBody(const QString& syncCode, const QString& deviceId,
                                   const std::optional<BusinessDevice>& device, bool withAppType,
                                   const QByteArray& records) const {
    sync_push_body::Head head;
    head.syncCode = syncCode;
    head.deviceId = deviceId;
    if (withAppType) head.appType = context_->options.appType;
    head.sentAt = sentAt(context_->now());
    head.numberingDevice = device;
    return sync_push_body::body(head, records);
}

// Only a file inside the asset folders may be uploaded: a stored path naming any other file
// of the device counts as missing.
QString SyncPusher::resolveLocalAssetPath(const QString& stored) const {
    // The configured asset folder wins over the platform's app data location. `documents` starts
    // out equal to it, so when documentsRoot() throws, the lookup simply has the same folder
    // twice.
    const QDir support =
        context_->options.assetDirectory.isEmpty()
            ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            : QDir(context_->options.assetDirectory);
    QDir documents = support;
    try {
        documents = LocalAssetPaths::documentsRoot();
    } catch (const std::exception&) {
        // No documents folder: the support folder's assets only.
    }
    // An empty result means the path was not resolved. preparePayload needs no separate check for
    // it, as an empty path is not a file.
    return LocalAssetPaths::resolveInsideAssetFolders(stored, support, documents)
        .value_or(QString());
}

// Copies the row's columns without the one that must not travel for its table, then decides what
// to do with the image column. Three results are possible: the payload as it is (no image, or
// already a marker), the payload without the image column (file missing), or the payload with
// uploadPath set. In the last case the payload still holds the local path, and withUploadedImage
// must replace it before it is sent.
SyncPusher::PreparedPayload SyncPusher::preparePayload(const PendingSyncRow& row) const {
    PreparedPayload prepared;
    QString dropped;
    QString column;
    if (row.table == QLatin1String("products")) {
        dropped = QStringLiteral("stock_qty");
        column = QStringLiteral("image");
    } else if (row.table == QLatin1String("businesses")) {
        dropped = QStringLiteral("recovery_code_acknowledged_at");
        column = QStringLiteral("logo");
    }
    ColumnValues& payload = prepared.payload;
    // The extra place is for the app_type that pushPreparedBatch appends to a business row.
    payload.reserve(row.values.size() + 1);
    for (const auto& entry : row.values) {
        if (dropped.isEmpty() || entry.first != dropped) payload.push_back(entry);
    }
    if (column.isEmpty()) return prepared;
    const auto it = std::find_if(payload.begin(), payload.end(),
                                 [&](const auto& entry) { return entry.first == column; });
    // `it` points into payload, so nothing may be added to payload between the search and the
    // erase below.
    if (it == payload.end() || !std::holds_alternative<QString>(it->second)) return prepared;
    const QString stored = std::get<QString>(it->second);
    if (stored.trimmed().isEmpty() || stored.startsWith(kAssetMarker)) return prepared;

    const QString path = resolveLocalAssetPath(stored.trimmed());
    if (!QFileInfo(path).isFile()) {
        context_->log(
            QStringLiteral("Asset file missing for %1/%2 %3: %4 -> %5. Omitting %3 field.")
                .arg(row.table, row.id, column, stored, path));
        // The column is left out, not sent as null or as a path, so the record says nothing about
        // the image while the row's other columns still go out.
        payload.erase(it);
        return prepared;
    }
    prepared.column = column;
    prepared.uploadPath = path;
    return prepared;
}

// Swaps the local path for the uploaded image's marker. Parameters are taken by value because the
// coroutine is suspended during the upload and must not depend on the caller's objects. An empty
// result makes pushPreparedBatch defer the row, so a local path never goes out in its place.
Task<std::optional<ColumnValues>> SyncPusher::withUploadedImage(PreparedPayload prepared,
                                                                PendingSyncRow row, QString pushUrl,
                                                                QString syncCode) {
    const QString column = prepared.column;
    const std::optional<QString> marker = co_await awaitFuture(uploader_->uploadAssetAndBuildMarker(
        column, prepared.uploadPath, row.id, pushUrl, syncCode, row.table));
    if (!marker) {
        context_->log(QStringLiteral("Asset upload skipped for %1/%2 %3. Deferring row and "
                                     "skipping push for this record.")
                          .arg(row.table, row.id, column));
        co_return std::nullopt;
    }
    for (auto& [name, value] : prepared.payload) {
        if (name == column) value = *marker;
    }
    co_return std::move(prepared.payload);
}

// Writes the marks and waits until they are stored; for outcomes after which nothing can usefully
// run alongside. The epoch is logged after the wait, so the log line tells of a value already
// written.
Task<void> SyncPusher::recordOutcome(QString businessId, PushMarks marks) {
    if (context_->halted) co_return;  // a stopped engine marks nothing
    marks.nowMs = context_->now().toMSecsSinceEpoch();
    const QFuture<void> recording =
        context_->db->run([businessId, marks](DbSession& s) { writeMarks(s, businessId, marks); });
    co_await awaitFuture(recording);
    if (marks.authEpoch) logRecordedEpoch(*context_, *marks.authEpoch, businessId);
}

// Starts the write and returns at once; the caller must hand the future to marksLanded, or an
// error in it goes unnoticed. When the first write throws, its text is kept in the outcome and the
// fallback is written in a second transaction. A throw from the fallback itself is not caught
// here.
QFuture<SyncPusher::MarksOutcome> SyncPusher::startRecording(const QString& businessId,
                                                             PushMarks marks,
                                                             PushMarks fallback) const {
    // A ready outcome without an error, which marksLanded reads as success: a stopped engine does
    // not turn an accepted batch into a failed push.
    if (context_->halted) return QtFuture::makeReadyFuture(MarksOutcome{businessId, {}, {}});
    marks.nowMs = context_->now().toMSecsSinceEpoch();
    return context_->db->run([businessId, marks, fallback](DbSession& s) {
        MarksOutcome outcome{businessId, {}, {}};
        try {
            writeMarks(s, businessId, marks);
            outcome.authEpoch = marks.authEpoch;
        } catch (const std::exception& e) {
            outcome.error = errorDisplayText(e);
            writeMarks(s, businessId, fallback);
        }
        return outcome;
    });
}

// Turns a finished write into the go-ahead for the next batch. An outcome with an error ends the
// push even though the server accepted the rows, because their marks are not stored as synced.
Task<bool> SyncPusher::marksLanded(QFuture<MarksOutcome> marking) {
    const MarksOutcome outcome = co_await awaitFuture(marking);
    if (outcome.error) {
        context_->log(QStringLiteral("Push failed: ") + *outcome.error);
        co_return false;
    }
    if (outcome.authEpoch) logRecordedEpoch(*context_, *outcome.authEpoch, outcome.businessId);
    co_return true;
}

std::optional<int64_t> SyncPusher::rotatedAuthEpoch(const QJsonObject& answer) {
    const QJsonValue epoch = answer.value(QStringLiteral("auth_epoch"));
    const QJsonValue changed = answer.value(QStringLiteral("pairing_code_changed"));
    // The flag is accepted as true or as the number 1; the text "1" or the number 2 does not
    // count. An epoch without the flag is ignored, so an ordinary push leaves the stored one
    // alone.
    const bool rotated =
        (changed.isBool() && changed.toBool()) || (changed.isDouble() && changed.toDouble() == 1.0);
    const std::optional<int64_t> number = syncJsonInteger(epoch);
    if (!number || !rotated) return std::nullopt;
    return number;
}

// Sends one upsert whatever the row's sync status, and reports acceptance only for a 2xx answer
// whose JSON passes syncAnswerOk. Exceptions are logged and become false, so the caller has one
// failure result to handle.
Task<bool> SyncPusher::pushBusinessSeedFirst(QString businessId, PendingSyncRow business,
                                             QString deviceId,
                                             std::optional<BusinessDevice> numberingDevice,
                                             QString pushUrl, QString syncCode) {
    try {
        const QByteArray record = syncJsonBytes(
            changeRecord(QStringLiteral("businesses"), businessId, QStringLiteral("upsert"),
                         seedBusinessPayload(business, syncCode, context_->options.appType)));
        const QByteArray body = requestBody(syncCode, deviceId, numberingDevice, false, record);
        context_->log(QStringLiteral("POST %1 (seed only, 1 record)").arg(pushUrl));
        const SyncHttpResponse response =
            co_await requests_.send(SyncHttpRequest::postJson(QUrl(pushUrl), body, syncCode));
        const QString text = response.text();
        requests_.logHttpResponse(QStringLiteral("seed_push"), text, response.status, syncCode);
        if (!response.isSuccess()) {
            // The answer's text is handed on before giving up, so that a conflict is dealt with
            // even though the seed itself failed.
            co_await requests_.handleConflictResponse(text, businessId, response.status);
            co_return false;
        }
        const auto answer = response.jsonObject();
        if (!answer || !syncAnswerOk(*answer)) co_return false;
        if (const std::optional<int64_t> epoch = rotatedAuthEpoch(*answer)) {
            PushMarks marks;
            marks.authEpoch = epoch;
            // Only the epoch is stored. The marks hold no groups, so the business row stays
            // waiting, and the push time is left to the pushes of pending rows.
            marks.recordPushAt = false;
            co_await recordOutcome(businessId, marks);
        }
        co_return true;
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("Seed push error: ") + errorDisplayText(e));
    }
    co_return false;
}

Task<bool> SyncPusher::pushPendingRows(QString businessId, std::vector<PendingSyncRow> rows,
                                       size_t waiting, QString deviceId,
                                       std::optional<BusinessDevice> numberingDevice,
                                       QString pushUrl, QString syncCode) {
    const std::vector<PendingSyncRow> sorted = sortedForPush(std::move(rows));
    // Used for the log line only. `waiting` may be larger than what was read, and the maximum
    // keeps the total from falling below the rows at hand.
    const size_t total = std::max(waiting, sorted.size());
    // The marks of the batch before, which the database writes while this one is prepared;
    // they have landed before this batch uploads or sends anything, so a batch whose marks
    // fail still ends the push before the next one goes out.
    std::optional<QFuture<MarksOutcome>> marking;
    // With 310 rows the batches hold 150, 150 and 10, and k = 3 stops the loop as 450 is past the
    // end. With 601 rows four batches send 600, and the last row stays waiting.
    for (int k = 0; k < kMaxBatchesPerPass && size_t(k) * kBatchSize < sorted.size(); ++k) {
        const size_t begin = size_t(k) * kBatchSize;
        const size_t end = std::min(sorted.size(), begin + kBatchSize);
        std::vector<PendingSyncRow> slice(sorted.begin() + begin, sorted.begin() + end);
        context_->log(QStringLiteral("Business %1: push batch %2 size=%3/%4")
                          .arg(businessId)
                          .arg(k + 1)
                          .arg(slice.size())
                          .arg(total));
        // Preparing works on rows already in memory, so it does not need the previous batch's
        // marks and can overlap with their writing.
        PreparedBatch batch = prepareBatch(std::move(slice));
        if (marking) {
            const QFuture<MarksOutcome> landing = *marking;
            // Emptied before the wait so that the same future is not awaited again: a batch with
            // nothing to send returns true without starting a write, and `marking` must then be
            // empty.
            marking.reset();
            if (!co_await marksLanded(landing)) co_return false;
        }
        const bool ok = co_await pushPreparedBatch(businessId, deviceId, numberingDevice,
                                                   std::move(batch), pushUrl, syncCode, marking);
        if (!ok) co_return false;
    }
    // The last batch has no successor to wait for its marks, so that is done here; otherwise the
    // push could report success before its rows were marked.
    if (marking) {
        const QFuture<MarksOutcome> landing = *marking;
        co_return co_await marksLanded(landing);
    }
    co_return true;
}

// Collapsing comes first so that only the newest version of a row within the slice is prepared and
// has its image uploaded. sliceRows keeps the size from before, for the log.
SyncPusher::PreparedBatch SyncPusher::prepareBatch(std::vector<PendingSyncRow> rows) const {
    PreparedBatch batch;
    batch.sliceRows = rows.size();
    std::vector<PendingSyncRow> collapsed = collapsePendingRows(rows);
    if (collapsed.size() < rows.size()) {
        context_->log(QStringLiteral("Collapsed pending rows from %1 to %2 (latest per "
                                     "table+row_id)")
                          .arg(rows.size())
                          .arg(collapsed.size()));
    }
    batch.rows.reserve(collapsed.size());
    for (PendingSyncRow& row : collapsed) {
        // Waiting only for columns that never travel (a stock move): the server's copy is
        // already this row's, and sending it would put its older columns over newer ones.
        std::optional<PreparedPayload> prepared;
        // Only a list that is present and empty leaves the row without a payload. An absent list,
        // or one naming any column, gets the whole payload, not just the changed columns. This
        // must run before the move below, which takes the row's contents.
        if (!(row.changedColumns && row.changedColumns->isEmpty())) prepared = preparePayload(row);
        batch.rows.emplace_back(std::move(row), std::move(prepared));
    }
    return batch;
}

// Sorts the rows into three groups as it goes: unchanged (nothing to send), deferred (image upload
// failed) and included (part of the request). Uploads run one after another inside the loop.
// `batch` is held by value, so the row references in the loop stay valid across those waits.
Task<bool> SyncPusher::pushPreparedBatch(QString businessId, QString deviceId,
                                         std::optional<BusinessDevice> numberingDevice,
                                         PreparedBatch batch, QString pushUrl, QString syncCode,
                                         std::optional<QFuture<MarksOutcome>>& marking) {
    SyncIdGroups included;
    SyncIdGroups deferred;
    std::vector<PendingSyncRow> includedTombstones;
    // The records' text, written as each row is taken; the body is put round it once.
    QByteArray records;
    size_t recordCount = 0;
    const auto appendRecord = [&](const QString& table, const QString& rowId, const QString& op,
                                  const ColumnValues& payload) {
        // The comma goes before each record but the first, so three records give "a,b,c" with none
        // at the end. recordCount also tells later whether there is anything to send.
        if (recordCount++ > 0) records += ',';
        sync_push_body::appendRecord(records, table, rowId, op, payload);
    };
    SyncIdGroups unchanged;
    for (auto& [row, prepared] : batch.rows) {
        if (!prepared) {
            unchanged.add(row.table, row.id);
            continue;
        }
        std::optional<ColumnValues> payload;
        if (prepared->uploadPath.isEmpty()) {
            payload = std::move(prepared->payload);
        } else {
            payload = co_await withUploadedImage(std::move(*prepared), row, pushUrl, syncCode);
        }
        if (!payload) {
            deferred.add(row.table, row.id);
            continue;
        }
        // Grouped under the row's own table and id, which is what the marks need; for a tombstone
        // this differs from the table and id in the record.
        included.add(row.table, row.id);
        // Derived from the row's own table, before a tombstone is turned into a record of its
        // target, because the table name is what makes it a delete.
        const QString op = deriveSyncOperation(row.table, *payload);
        if (row.table == QLatin1String("businesses")) {
            payload->emplace_back(QStringLiteral("app_type"), context_->options.appType);
        }
        if (row.table == kTombstones) {
            const QString targetTable = textOf(row.value(QStringLiteral("target_table")));
            const QString targetRowId = textOf(row.value(QStringLiteral("target_row_id")));
            if (targetTable.isEmpty() || targetRowId.isEmpty()) {
                context_->log(
                    QStringLiteral("Invalid tombstone payload for row=%1; skipping").arg(row.id));
                continue;
            }
            const auto valueOf = [&](const QString& column) {
                const SqliteValue* value = row.value(column);
                return value ? *value : SqliteValue();
            };
            // Only these two columns go out, under the target's table and id. The tombstone row
            // itself is kept, since sendBatch needs its target to find it in the answer.
            appendRecord(targetTable, targetRowId, op,
                         {{QStringLiteral("business_id"), valueOf(QStringLiteral("business_id"))},
                          {QStringLiteral("deleted_at"), valueOf(QStringLiteral("deleted_at"))}});
            includedTombstones.push_back(row);
            continue;
        }
        appendRecord(row.table, row.id, op, *payload);
    }

    // Settled before the request goes out, so a failed push does not hold these rows back. Nothing
    // was sent for them, hence no push time.
    if (!unchanged.isEmpty()) {
        PushMarks marks;
        marks.groups = {{unchanged, SyncStatus::synced}};
        marks.recordPushAt = false;
        co_await recordOutcome(businessId, marks);
        context_->log(QStringLiteral("Left out rows without changes to pushed columns ") +
                      unchanged.countsText());
    }
    // True although nothing was sent: a batch whose images could not be uploaded must not stop the
    // batches after it. `marking` stays empty.
    if (recordCount == 0) {
        PushMarks marks;
        marks.groups = {{deferred, SyncStatus::pending}};
        co_await recordOutcome(businessId, marks);
        if (!deferred.isEmpty()) {
            context_->log(QStringLiteral("Skipped push: all rows deferred for asset retry ") +
                          deferred.countsText());
        }
        co_return true;
    }

    // The figures are the rows left after collapsing and the rows in the slice, so unchanged and
    // deferred rows are counted too.
    context_->log(QStringLiteral("POST %1 (records=%2/%3)")
                      .arg(pushUrl)
                      .arg(batch.rows.size())
                      .arg(batch.sliceRows));
    QByteArray body = requestBody(syncCode, deviceId, numberingDevice, true, records);
    // The text is in the body by now; letting go of it here avoids keeping a second copy through
    // the whole request.
    records.clear();
    co_return co_await sendBatch(businessId, std::move(body), included, deferred,
                                 includedTombstones, pushUrl, syncCode, marking);
}

// Sends one batch and sorts the result into three cases: refused by the server (rows failed), no
// usable answer (rows failed and remembered as perhaps landed), and accepted (rows marked from the
// answer). Only the accepted case sets `marking`; the others wait for their marks here and return
// false.
Task<bool> SyncPusher::sendBatch(QString businessId, QByteArray body, SyncIdGroups included,
                                 SyncIdGroups deferred,
                                 std::vector<PendingSyncRow> includedTombstones, QString pushUrl,
                                 QString syncCode, std::optional<QFuture<MarksOutcome>>& marking) {
    // Carries the error text out of the catch block, because co_await is not allowed inside a
    // handler and the marks have to be awaited.
    QString failure;
    try {
        const SyncHttpResponse response =
            co_await requests_.send(SyncHttpRequest::postJson(QUrl(pushUrl), body, syncCode));
        body.clear();
        const QString text = response.text();
        requests_.logHttpResponse(QStringLiteral("sync_push"), text, response.status, syncCode);

        if (!response.isSuccess()) {
            const bool conflict =
                co_await requests_.handleConflictResponse(text, businessId, response.status);
            co_await recordOutcome(
                businessId, failedMarks(included, deferred,
                                        QStringLiteral("push_http_%1").arg(response.status)));
            if (!conflict) context_->log(QStringLiteral("Marked failed: non-2xx response"));
            co_return false;
        }

        // A 2xx whose body is not JSON is treated like a lost answer, as the server may have
        // stored the rows. JSON that is not accepted below is a real answer, so those rows are
        // marked failed without that note.
        if (!response.isJson()) {
            throw PlainException(QStringLiteral("FormatException: the answer is not JSON"));
        }
        const auto answer = response.jsonObject();
        if (!answer || !syncAnswerOk(*answer)) {
            co_await recordOutcome(businessId, failedMarks(included, deferred,
                                                           QStringLiteral("push_invalid_payload")));
            context_->log(QStringLiteral("Marked failed: invalid response payload"));
            co_return false;
        }

        PushMarks marks;
        QString summary;
        const QJsonValue appliedValue = answer->value(QStringLiteral("applied"));
        if (appliedValue.isObject()) {
            // Only rows of this batch count: what the answer names is looked up among them,
            // and every table name and id that reaches a statement is this device's own.
            const QSet<QString> listed = appliedPairs(appliedValue.toObject());
            QSet<QString> matched;
            SyncIdGroups applied;
            // Example: p1 and p2 of products were sent and the answer lists p1 and p9. p1 becomes
            // synced, p2 failed, and p9 is only counted as ignored: 2 listed minus 1 matched.
            for (const auto& [table, ids] : included.entries()) {
                for (const QString& id : ids) {
                    if (listed.contains(pairKey(table, id))) {
                        applied.add(table, id);
                        matched.insert(pairKey(table, id));
                    }
                }
            }
            SyncIdGroups appliedTombstones;
            for (const PendingSyncRow& tombstone : includedTombstones) {
                const QString key =
                    pairKey(textOf(tombstone.value(QStringLiteral("target_table"))),
                            textOf(tombstone.value(QStringLiteral("target_row_id"))));
                // The answer names the deleted row, while the mark belongs to the tombstone, so
                // the lookup uses the target and the group gets the tombstone's own id. As
                // `matched` is a set, a target that was also sent as a normal row is counted once.
                if (listed.contains(key)) {
                    appliedTombstones.add(kTombstones, tombstone.id);
                    matched.insert(key);
                }
            }
            const qsizetype ignored = listed.size() - matched.size();
            if (ignored > 0) {
                context_->log(
                    QStringLiteral("Ignored %1 applied ids that were not sent in this batch")
                        .arg(ignored));
            }
            // What remains was sent but not named in the answer. Tombstones are taken out
            // separately because they sit in `included` under their own table, not their target's.
            const SyncIdGroups failed = included.without(applied).without(appliedTombstones);
            marks.groups = {{appliedTombstones, SyncStatus::synced},
                            {applied, SyncStatus::synced},
                            {failed, SyncStatus::failed},
                            {deferred, SyncStatus::pending}};
            summary = QStringLiteral(
                          "Applied/synced groups: %1, failed groups: %2, deferred "
                          "asset groups: %3")
                          .arg(applied.countsText(), failed.countsText(), deferred.countsText());
        } else {
            // Without an applied object the accepted answer is taken to cover the whole batch.
            marks.groups = {{included, SyncStatus::synced}, {deferred, SyncStatus::pending}};
            summary = QStringLiteral("Marked all rows synced (no applied map provided)");
        }
        // Goes into the same marks as the rows, so it is stored in their transaction and logged
        // once marksLanded has seen it written.
        marks.authEpoch = rotatedAuthEpoch(*answer);
        // Written while the next batch is prepared; the caller waits for them before that
        // batch goes out. Marks that cannot be written leave the rows failed, as a push
        // that failed on its way back.
        marking = startRecording(businessId, marks, answerLostMarks(included, deferred));
        context_->log(summary);
        co_return true;
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    // Reached only through the catch, as the other paths in the try have returned. The marks carry
    // the fixed text "push_exception"; the actual error goes to the log alone.
    co_await recordOutcome(businessId, answerLostMarks(included, deferred));
    context_->log(QStringLiteral("Push failed: ") + failure);
    co_return false;
}
