#include "core/sync/business_import.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/database/db_session.h"
#include "core/database/unfinished_join_rows.h"
#include "core/errors/app_exception.h"
#include "core/sync/pulled_assets.h"
#include "core/sync/snapshot_import.h"
#include "core/sync/snapshot_stream.h"
#include "core/sync/sync_busy_scope.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_payload.h"
#include "core/utils/local_asset_paths.h"
#include "core/utils/snapshot_download_files.h"
#include "core/utils/sync_codes.h"

namespace {

constexpr qsizetype kShortestRecoveryCode = 16;

// The answer written to a file in the support folder as it arrives, by a thread of its own: a
// snapshot is every row of a business and is never held in memory, and the main thread never
// waits for the disk. At most kQueuedBytes wait for the writer; meanwhile the exchange reads no
// more (SyncBodyRoom), so a disk slower than the server holds the server back instead of
// filling the memory.
class SnapshotSpool {
public:
    explicit SnapshotSpool(const QDir& folder)
        : file_(snapshot_download_files::fileTemplate(folder)),
          room_(std::make_shared<SyncBodyRoom>(kQueuedBytes)) {
        opened_ = QDir().mkpath(folder.absolutePath()) && file_.open();
        if (opened_) writer_ = std::thread([this] { writeQueued(); });
    }
    ~SnapshotSpool() {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
            queue_.clear();
        }
        changed_.notify_all();
        if (writer_.joinable()) writer_.join();
    }
    SnapshotSpool(const SnapshotSpool&) = delete;
    SnapshotSpool& operator=(const SnapshotSpool&) = delete;

    std::function<bool(const QByteArray&)> sink(std::shared_ptr<SnapshotSpool> self) {
        return [self = std::move(self)](const QByteArray& chunk) { return self->take(chunk); };
    }
    std::shared_ptr<SyncBodyRoom> room() const { return room_; }

    // After the download, off the main thread: waits until everything handed over is on
    // disk. False when the file does not hold the whole answer.
    bool finishWriting() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
        return opened_ && !failed_ && file_.flush();
    }
    QString path() const { return file_.fileName(); }
    qint64 bytes() const {
        const std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    static constexpr qint64 kQueuedBytes = 4 * 1024 * 1024;

    bool take(const QByteArray& chunk) {
        {
            const std::lock_guard lock(mutex_);
            if (!opened_ || failed_) return false;
            // Held before the writer can see it, so that its release never comes first.
            room_->hold(chunk.size());
            queue_.push_back(chunk);
        }
        changed_.notify_all();
        return true;
    }

    void writeQueued() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (closing_) return;
            const QByteArray chunk = queue_.front();
            queue_.pop_front();
            writing_ = true;
            const bool skip = failed_;
            lock.unlock();
            const bool written = skip || file_.write(chunk) == chunk.size();
            room_->release(chunk.size());
            lock.lock();
            writing_ = false;
            if (!written) failed_ = true;
            if (!skip && written) bytes_ += chunk.size();
            changed_.notify_all();
        }
    }

    QTemporaryFile file_;
    const std::shared_ptr<SyncBodyRoom> room_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> queue_;
    bool opened_ = false;
    bool failed_ = false;
    bool writing_ = false;
    bool closing_ = false;
    qint64 bytes_ = 0;
    std::thread writer_;
};

// Reading the file again from another thread: a handle of its own.
struct SpoolRead {
    SnapshotScan scan;
    QString error;
};

SpoolRead scanSpool(const QString& path, std::shared_ptr<SyncCancellation> cancellation) {
    SpoolRead out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("The downloaded business could not be read again");
        return out;
    }
    SnapshotScanOptions options;
    if (cancellation) options.cancelled = cancellation->flag();
    out.scan = scanSnapshot(file, options);
    return out;
}

// Consecutive spans written in one job: [first, first + count).
struct SpanRun {
    size_t first = 0;
    size_t count = 0;
};

// A business already on the device is in use while it is imported: a sale waits for one span
// at most. The rows of a business that is not here yet are nobody's until its business row is
// in, so they go in jobs of many spans, each one commit: a commit per span cost a join of a
// large shop more than its rows.
constexpr int kRowsPerJoinJob = 10000;
constexpr qint64 kBytesPerJoinJob = 8 * 1024 * 1024;
// The longest part of the work on a business in use after its spans (the import's end, the
// look for sales without lines), unless a job waits sooner: about as long as a span.
constexpr qint64 kFinishPartMs = 20;

std::vector<SpanRun> spanRuns(const std::vector<SnapshotSpan>& spans, bool newBusiness) {
    std::vector<SpanRun> runs;
    int rows = 0;
    qint64 bytes = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
        const SnapshotSpan& span = spans[k];
        const bool fits = newBusiness && !runs.empty() && rows + span.rows <= kRowsPerJoinJob &&
                          bytes + (span.end - span.begin) <= kBytesPerJoinJob;
        if (!fits) {
            runs.push_back(SpanRun{k, 0});
            rows = 0;
            bytes = 0;
        }
        ++runs.back().count;
        rows += span.rows;
        bytes += span.end - span.begin;
    }
    return runs;
}

// The rows of a run of spans, one list per span, read through one handle.
struct RunRead {
    std::vector<std::vector<SyncJson>> rows;
    QString error;
};

RunRead readRunOffThread(const QString& path, const std::vector<SnapshotSpan>& spans) {
    RunRead out;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw PlainException(QStringLiteral("The downloaded business could not be read again"));
        }
        out.rows.reserve(spans.size());
        for (const SnapshotSpan& span : spans) out.rows.push_back(readSnapshotSpan(file, span));
    } catch (const std::exception& e) {
        out.rows.clear();
        out.error = errorDisplayText(e);
    }
    return out;
}

}  // namespace

QString BusinessImporter::reconciliationPreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_sync_snapshot_reconciled_v11_") + businessId;
}

std::shared_ptr<SyncCancellation> BusinessImporter::startUserRestore() {
    std::erase_if(userRestores_,
                  [](const std::weak_ptr<SyncCancellation>& r) { return r.expired(); });
    auto cancellation = std::make_shared<SyncCancellation>();
    userRestores_.push_back(cancellation);
    return cancellation;
}

void BusinessImporter::cancelUserRestores() {
    std::vector<std::weak_ptr<SyncCancellation>> running;
    running.swap(userRestores_);
    for (const std::weak_ptr<SyncCancellation>& restore : running) {
        if (const auto cancellation = restore.lock()) cancellation->cancel();
    }
}

void BusinessImporter::throwIfEnded(const std::shared_ptr<SyncCancellation>& cancellation) const {
    context_->throwIfHalted();
    if (cancellation && cancellation->isCancelled()) throw SyncCancelledError();
}

QDir BusinessImporter::downloadFolder() const {
    return context_->options.assetDirectory.isEmpty() ? LocalAssetPaths::supportRoot()
                                                      : QDir(context_->options.assetDirectory);
}

Task<SyncHttpResponse> BusinessImporter::download(SyncHttpRequest request,
                                                  std::shared_ptr<void> spoolHandle, bool tell) {
    auto spool = std::static_pointer_cast<SnapshotSpool>(spoolHandle);
    request.bodySink = spool->sink(spool);
    if (tell && hooks_.downloaded) {
        // Told every few chunks: a label redrawn per chunk would cost more than the chunk.
        constexpr qint64 kTellEveryBytes = 64 * 1024;
        struct Told {
            qint64 received = 0;
            qint64 told = 0;
        };
        auto told = std::make_shared<Told>();
        request.bodySink = [sink = std::move(request.bodySink), downloaded = hooks_.downloaded,
                            told](const QByteArray& chunk) {
            if (!sink(chunk)) return false;
            told->received += chunk.size();
            if (told->received - told->told >= kTellEveryBytes || told->told == 0) {
                told->told = told->received;
                downloaded(told->received);
            }
            return true;
        };
    }
    request.bodyRoom = spool->room();
    request.maxBodyBytes = context_->options.maxSnapshotBytes;
    QString failure;
    try {
        SyncHttpResponse response = co_await requests_.send(std::move(request));
        if (response.isSuccess()) {
            const QFuture<bool> writing =
                QtConcurrent::run([spool] { return spool->finishWriting(); });
            if (!co_await awaitFuture(writing)) {
                throw PlainException(QStringLiteral(
                    "There is not enough free space on this device to download the business"));
            }
            context_->log(
                QStringLiteral("Downloaded the business snapshot: %1 bytes").arg(spool->bytes()));
        }
        co_return response;
    } catch (const SyncAnswerTooLargeError& e) {
        constexpr qint64 kMiB = qint64(1) << 20;
        const qint64 limit = e.limit();
        const QString size = limit >= 1024 * kMiB && limit % (1024 * kMiB) == 0
                                 ? QStringLiteral("%1 GiB").arg(limit / (1024 * kMiB))
                                 : QStringLiteral("%1 MiB").arg(limit / kMiB);
        failure = QStringLiteral(
                      "This business is too large to download: the server's copy is larger "
                      "than %1")
                      .arg(size);
    }
    throw PlainException(failure);
}

Task<int> BusinessImporter::restoreFromSyncCode(QString syncCode, bool reconcileMissingSyncedRows) {
    const QString code = normalizePairingCodeInput(syncCode);
    if (code.isEmpty()) co_return 0;
    // A join may be cancelled by its user; a pass's own restore runs to its end.
    const std::shared_ptr<SyncCancellation> cancellation =
        reconcileMissingSyncedRows ? nullptr : startUserRestore();
    SyncBusyScope busy(hooks_.setBusy);
    const QString baseUrl = context_->options.baseUrl.trimmed();
    const QString endpoint = buildSyncEndpoint(
        baseUrl, QStringLiteral("export_business.php?app_type=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(context_->options.appType)));
    context_->log(QStringLiteral("GET %1 for restore").arg(endpoint));
    auto spool = std::make_shared<SnapshotSpool>(downloadFolder());
    SyncHttpRequest request = SyncHttpRequest::get(QUrl(endpoint), code);
    request.cancellation = cancellation;
    const SyncHttpResponse response =
        co_await download(std::move(request), spool, cancellation != nullptr);
    const QString text = response.text();
    requests_.logHttpResponse(QStringLiteral("restore_export"), text, response.status, code);
    if (!response.isSuccess()) {
        throw PlainException(SyncRequests::serverErrorMessage(
            text, QStringLiteral("Restore request failed (%1)").arg(response.status)));
    }
    SnapshotScan scan =
        co_await readSpooled(spool, QStringLiteral("export_business.php"), cancellation);
    if (!scan.isObject || !scan.ok) throw PlainException(QStringLiteral("Invalid restore payload"));
    co_return co_await importSpooled(spool, std::move(scan), baseUrl, code,
                                     reconcileMissingSyncedRows, cancellation);
}

Task<int> BusinessImporter::restoreFromRecoveryCode(QString recoveryCode) {
    if (normalizeRecoveryCodeInput(recoveryCode).size() < kShortestRecoveryCode) co_return 0;
    const std::shared_ptr<SyncCancellation> cancellation = startUserRestore();
    SyncBusyScope busy(hooks_.setBusy);
    const QString baseUrl = context_->options.baseUrl.trimmed();
    const QString endpoint = buildSyncEndpoint(baseUrl, QStringLiteral("recover_business.php"));
    SyncJson body = SyncJson::object();
    body["recovery_code"] = syncJsonText(recoveryCode);
    body["app_type"] = syncJsonText(context_->options.appType);
    context_->log(QStringLiteral("POST %1 for recovery restore").arg(endpoint));
    auto spool = std::make_shared<SnapshotSpool>(downloadFolder());
    SyncHttpRequest request = SyncHttpRequest::postJson(QUrl(endpoint), syncJsonBytes(body));
    request.cancellation = cancellation;
    const SyncHttpResponse response = co_await download(std::move(request), spool, true);
    const QString text = response.text();
    // The answer may echo the recovery code: it is kept out of the log line.
    requests_.logHttpResponse(QStringLiteral("recover_business"), text, response.status,
                              recoveryCode);
    if (!response.isSuccess()) {
        throw PlainException(SyncRequests::serverErrorMessage(
            text, QStringLiteral("Recovery request failed (%1)").arg(response.status)));
    }
    SnapshotScan scan =
        co_await readSpooled(spool, QStringLiteral("recover_business.php"), cancellation);
    if (!scan.isObject || !scan.ok)
        throw PlainException(QStringLiteral("Invalid recovery payload"));
    std::optional<QString> code;
    if (scan.business && scan.business->is_object())
        code = syncJsonString(*scan.business, "sync_code");
    const QString pairing = code ? normalizePairingCodeInput(*code) : QString();
    if (pairing.isEmpty())
        throw PlainException(QStringLiteral("Server did not return a pairing code"));
    co_return co_await importSpooled(spool, std::move(scan), baseUrl, pairing, false, cancellation);
}

Task<SnapshotScan> BusinessImporter::readSpooled(std::shared_ptr<void> spoolHandle, QString script,
                                                 std::shared_ptr<SyncCancellation> cancellation) {
    auto spool = std::static_pointer_cast<SnapshotSpool>(spoolHandle);
    const QString path = spool->path();
    // Read off the main thread: a snapshot may be hundreds of megabytes.
    const QFuture<SpoolRead> scanning =
        QtConcurrent::run([path, cancellation] { return scanSpool(path, cancellation); });
    SpoolRead read = co_await awaitFuture(scanning);
    throwIfEnded(cancellation);
    if (!read.error.isEmpty()) throw PlainException(read.error);
    if (read.scan.outcome == SnapshotScan::Outcome::tooDeep) {
        const QString refusal = syncJsonTooDeepRefusal(script);
        context_->log(refusal);
        throw PlainException(refusal);
    }
    if (read.scan.outcome == SnapshotScan::Outcome::valueTooLarge) {
        context_->log(QStringLiteral("Refused the answer of %1 as malformed: it holds a value "
                                     "larger than %2 MiB")
                          .arg(script)
                          .arg(kSnapshotLargestValueBytes / (1024 * 1024)));
    }
    if (read.scan.outcome != SnapshotScan::Outcome::read) read.scan.isObject = false;
    co_return std::move(read.scan);
}

Task<int> BusinessImporter::importSpooled(std::shared_ptr<void> spoolHandle, SnapshotScan scan,
                                          QString baseUrl, QString syncCode,
                                          bool reconcileMissingSyncedRows,
                                          std::shared_ptr<SyncCancellation> cancellation) {
    if (!scan.tablesIsObject) co_return 0;
    auto state = std::make_shared<SnapshotImport>();
    state->syncCode = syncCode;
    std::exception_ptr failure;
    try {
        co_return co_await importInto(state, std::move(spoolHandle), std::move(scan), baseUrl,
                                      syncCode, reconcileMissingSyncedRows, cancellation);
    } catch (const SyncStoppedError&) {
        // The engine stopped (a wipe may be under way): the next start removes what is left.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // A business this import was bringing onto the device is not left half written.
    if (state->newBusiness && state->business) {
        const QString businessId = *state->business;
        std::shared_ptr<AppDatabase> db = context_->db;
        const QFuture<int64_t> removing = db->run([businessId, db](DbSession& s) {
            const int64_t removed =
                unfinished_join_rows::removeRowsWithoutBusiness(s, QStringList{businessId});
            unfinished_join_rows::forget(db->preferences(), businessId);
            return removed;
        });
        try {
            const int64_t removed = co_await awaitFuture(removing);
            if (removed > 0) {
                context_->log(QStringLiteral("Removed the %1 rows the unfinished import of %2 had "
                                             "written")
                                  .arg(removed)
                                  .arg(businessId));
            }
        } catch (const std::exception& e) {
            context_->log(QStringLiteral("Rows of the unfinished import of %1 are removed at the "
                                         "next start: %2")
                              .arg(businessId, errorDisplayText(e)));
        }
    }
    std::rethrow_exception(failure);
}

Task<int> BusinessImporter::importInto(std::shared_ptr<SnapshotImport> state,
                                       std::shared_ptr<void> spoolHandle, SnapshotScan scan,
                                       QString baseUrl, QString syncCode,
                                       bool reconcileMissingSyncedRows,
                                       std::shared_ptr<SyncCancellation> cancellation) {
    auto spool = std::static_pointer_cast<SnapshotSpool>(spoolHandle);
    const QString path = spool->path();
    const auto tellImported = [this, state, cancellation] {
        if (cancellation && hooks_.imported) hooks_.imported(state->count);
    };
    tellImported();
    // Images are downloaded before the jobs, which must not wait for the network; a marker
    // that cannot be downloaded is stored and left to the repair.
    auto businesses = std::make_shared<std::vector<SyncJson>>(std::move(scan.businesses));
    for (SyncJson& row : *businesses) {
        if (!rowNamesImage(row, QStringLiteral("businesses"))) continue;
        const std::optional<QString> id = syncJsonString(row, "id");
        if (!id || id->isEmpty()) continue;
        row = co_await materializeRowAssets(hooks_.assets, row, *id, baseUrl, syncCode,
                                            QStringLiteral("businesses"));
    }
    const int64_t serverCursor = scan.serverCursor && scan.serverCursor->is_number()
                                     ? syncJsonInteger(*scan.serverCursor).value_or(0)
                                     : 0;
    // Downloads fail quietly once the engine stopped; the import then writes nothing.
    throwIfEnded(cancellation);
    const auto flushLog = [this, state] {
        for (const QString& line : state->log) context_->log(line);
        state->log.clear();
    };
    std::shared_ptr<AppDatabase> db = context_->db;
    const QFuture<void> choosing = db->run([state, businesses, db](DbSession& s) {
        state->chooseBusiness(s, *businesses);
        if (!state->newBusiness || !state->business) return;
        // Noted before its first row is written: a kill from here on is mended at the next
        // start. Rows an earlier join or recovery left without their business go now.
        unfinished_join_rows::note(db->preferences(), *state->business);
        unfinished_join_rows::removeLeftoverRows(s, db->preferences());
    });
    co_await awaitFuture(choosing);

    // The next run of spans is read from the file while the database writes this one.
    const auto readAhead = [path](std::vector<SnapshotSpan> spans) {
        return QtConcurrent::run([path, spans = std::move(spans)] {
            return std::make_shared<RunRead>(readRunOffThread(path, spans));
        });
    };
    const std::vector<SpanRun> runs = spanRuns(scan.spans, state->newBusiness);
    const auto spansOf = [&scan](const SpanRun& run) {
        const auto first = scan.spans.begin() + qsizetype(run.first);
        return std::vector<SnapshotSpan>(first, first + qsizetype(run.count));
    };
    QFuture<std::shared_ptr<RunRead>> next;
    if (!runs.empty()) next = readAhead(spansOf(runs.front()));
    for (size_t k = 0; k < runs.size(); ++k) {
        auto spans = std::make_shared<std::vector<SnapshotSpan>>(spansOf(runs[k]));
        const std::shared_ptr<RunRead> read = co_await awaitFuture(next);
        throwIfEnded(cancellation);
        if (k + 1 < runs.size()) next = readAhead(spansOf(runs[k + 1]));
        if (!read->error.isEmpty()) throw PlainException(read->error);
        for (size_t i = 0; i < spans->size(); ++i) {
            const QString& table = (*spans)[i].table;
            if (syncImageColumn(table).isEmpty()) continue;
            for (SyncJson& row : read->rows[i]) {
                if (!rowNamesImage(row, table)) continue;
                const std::optional<QString> id = syncJsonString(row, "id");
                if (!id || id->isEmpty()) continue;
                row = co_await materializeRowAssets(hooks_.assets, row, *id, baseUrl, syncCode,
                                                    table);
            }
        }
        throwIfEnded(cancellation);
        const QFuture<void> writing = db->run([state, read, spans](DbSession& s) {
            s.transaction([&] {
                for (size_t i = 0; i < spans->size(); ++i)
                    state->writeRows(s, (*spans)[i].table, read->rows[i]);
            });
        });
        co_await awaitFuture(writing);
        flushLog();
        tellImported();
    }
    throwIfEnded(cancellation);
    if (state->newBusiness) {
        // Nobody sells in a business that is not here yet: its end is one job, so that it
        // comes whole or not at all.
        const QFuture<void> finishing = db->run(
            [state, businesses, serverCursor, reconcileMissingSyncedRows, db](DbSession& s) {
                state->finish(s, *businesses, serverCursor, reconcileMissingSyncedRows);
                // The business is whole from here on; a cancel that comes later changes
                // nothing.
                if (state->business)
                    unfinished_join_rows::forget(db->preferences(), *state->business);
            });
        co_await awaitFuture(finishing);
    } else {
        // The business is in use: its end goes in parts in the bulk lane, each ending as soon
        // as a job waits, so that a sale waits for one part at most however large the shop.
        for (bool done = false; !done;) {
            const QFuture<bool> finishing = db->runBulk(
                [state, businesses, serverCursor, reconcileMissingSyncedRows, db](DbSession& s) {
                    QElapsedTimer part;
                    part.start();
                    return state->finishSome(
                        s, *businesses, serverCursor, reconcileMissingSyncedRows,
                        [&] { return db->jobsWaiting() || part.elapsed() >= kFinishPartMs; });
                });
            done = co_await awaitFuture(finishing);
            flushLog();
            if (!done) context_->throwIfHalted();
        }
    }
    flushLog();
    tellImported();

    for (const QString& businessId : state->importedBusinesses) {
        co_await awaitFuture(context_->db->markBusinessAsRestoredLocally(businessId));
        std::optional<QString> deviceCode;
        if (hooks_.claimDeviceCode) {
            const QFuture<std::optional<QString>> claiming =
                hooks_.claimDeviceCode(baseUrl, syncCode);
            deviceCode = co_await awaitFuture(claiming);
        }
        if (deviceCode && !deviceCode->isEmpty()) {
            co_await awaitFuture(context_->db->ensureLocalBusinessDevice(businessId, *deviceCode));
            context_->log(QStringLiteral("Claimed server device code for %1: %2")
                              .arg(businessId, *deviceCode));
        }
        if (hooks_.assets) {
            const QFuture<void> repairing =
                hooks_.assets->repairLocalAssetMarkersForBusiness(businessId, baseUrl, syncCode);
            co_await awaitFuture(repairing);
        }
    }
    if (hooks_.notifyTablesUpdated) hooks_.notifyTablesUpdated(state->touchedTables);
    co_return state->count;
}

QString BusinessImporter::lineRepairPreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_sync_sale_lines_repaired_") + businessId;
}

Task<bool> BusinessImporter::hasSalesWithoutLines(QString businessId) {
    // Every sale of a large shop is looked at, at every pass until the repair is done: in
    // parts of a few thousand sales in the bulk lane, each ending as soon as a job waits.
    struct Looked {
        bool bare = false;
        bool done = false;
        int64_t afterRowid = 0;
    };
    auto looked = std::make_shared<Looked>();
    std::shared_ptr<AppDatabase> db = context_->db;
    while (!looked->bare && !looked->done) {
        const QFuture<void> looking = db->runBulk([looked, businessId, db](DbSession& s) {
            QElapsedTimer part;
            part.start();
            do {
                const std::optional<ResultRow> step = s.selectFirst(
                    QStringLiteral("SELECT MAX(r) AS last, MAX(bare) AS bare FROM (SELECT s.rowid "
                                   "AS r, NOT EXISTS (SELECT 1 FROM sale_items i WHERE i.sale_id "
                                   "= s.id) AS bare FROM sales s WHERE +s.business_id = ? AND "
                                   "s.rowid > ? ORDER BY s.rowid LIMIT 5000)"),
                    {businessId, looked->afterRowid});
                const SqliteValue* last = step ? step->find(QStringLiteral("last")) : nullptr;
                const SqliteValue* bare = step ? step->find(QStringLiteral("bare")) : nullptr;
                if (!last || !std::get_if<int64_t>(last)) {
                    looked->done = true;
                    return;
                }
                looked->afterRowid = *std::get_if<int64_t>(last);
                looked->bare = bare && std::get_if<int64_t>(bare) && *std::get_if<int64_t>(bare);
            } while (!looked->bare && !db->jobsWaiting() && part.elapsed() < kFinishPartMs);
        });
        co_await awaitFuture(looking);
        context_->throwIfHalted();
    }
    co_return looked->bare;
}

bool BusinessImporter::snapshotReconciliationMayBeDue(const QString& businessId) const {
    const auto deferral = deferrals_.find(businessId);
    if (deferral != deferrals_.end() && context_->elapsedMs() < deferral->second.retryAtMs) {
        return false;
    }
    const PreferencesStore& preferences = context_->db->preferences();
    return !preferences.getBool(reconciliationPreferenceKey(businessId)).value_or(false) ||
           !preferences.getBool(lineRepairPreferenceKey(businessId)).value_or(false);
}

Task<bool> BusinessImporter::maybeRunSnapshotReconciliation(QString businessId, QString syncCode) {
    PreferencesStore& preferences = context_->db->preferences();
    const QString key = reconciliationPreferenceKey(businessId);
    // Pulls used to skip sale lines that came before their sale and move on for good: a
    // business with sales that have no lines takes the snapshot once more to get them back.
    const QString repairKey = lineRepairPreferenceKey(businessId);
    const bool reconciled = preferences.getBool(key).value_or(false);
    if (reconciled && preferences.getBool(repairKey).value_or(false)) co_return true;
    if (reconciled && !co_await hasSalesWithoutLines(businessId)) co_return true;
    QString failure = QStringLiteral("Server snapshot was empty");
    try {
        const int imported = co_await restoreFromSyncCode(syncCode, true);
        if (imported >= 1) {
            preferences.setBool(key, true);
            preferences.setBool(repairKey, true);
            deferrals_.erase(businessId);
            context_->log(QStringLiteral("Completed v11 snapshot reconciliation for ") +
                          businessId);
            co_return true;
        }
    } catch (const SyncStoppedError&) {
        throw;
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    Deferral& deferral = deferrals_[businessId];
    const qint64 delay = std::min(kReconciliationRetryMaxMs,
                                  kReconciliationRetryMs << std::min(deferral.failures, 20));
    ++deferral.failures;
    deferral.retryAtMs = context_->elapsedMs() + delay;
    context_->log(QStringLiteral("Deferred v11 snapshot reconciliation for %1: %2 (next try in "
                                 "%3 s)")
                      .arg(businessId, failure)
                      .arg(delay / 1000));
    co_return false;
}

std::optional<QString> BusinessImporter::reconciliationDeferral(const QString& businessId) const {
    const auto deferral = deferrals_.find(businessId);
    if (deferral == deferrals_.end()) return std::nullopt;
    return QStringLiteral("snapshot_reconciliation_deferred");
}
