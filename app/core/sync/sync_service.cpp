#include "core/sync/sync_service.h"

#include <QFuture>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>

#include "core/database/daos/business_dao.h"
#include "core/database/db_session.h"
#include "core/database/device_numbering.h"
#include "core/database/sync_bookkeeping.h"
#include "core/database/sync_changed_columns.h"
#include "core/errors/app_exception.h"
#include "core/sync/asset_transfer.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_turn_close.h"

namespace {

constexpr int64_t kTombstoneRetentionSeconds = 2592000;  // 30 days

QString timeText(const QDateTime& time) { return time.toString(Qt::ISODateWithMs); }

// A missing business counts as switched off.
bool isEnabledIn(DbSession& s, const QString& businessId) {
    const std::optional<BusinessesData> business = BusinessDao::getById(s, businessId);
    return business && business->syncEnabled();
}

// What a pass reads before it pushes, in one job: the rows it sends (the first of the backlog
// in push order) and how many wait in all, whether the business is still switched on, and
// the device that numbers its sales here.
struct PassRows {
    std::vector<PendingSyncRow> rows;
    size_t waiting = 0;
    bool enabled = false;
    std::optional<BusinessDevice> device;
    // The last pulled cursor, for a pull that follows with no write between; none when it
    // could not be read (the pull then reads it and reports that failure itself).
    std::optional<int64_t> cursor;
};

PassRows readPassRows(DbSession& s, const std::shared_ptr<AppDatabase>& db,
                      const QString& businessId) {
    // One read transaction: every statement outside one takes and drops the file's lock on
    // its own.
    return s.transaction([&] {
        PassRows read;
        read.enabled = isEnabledIn(s, businessId);
        if (!SyncBookkeeping::hasPendingSyncRowsForBusiness(s, businessId)) {
            try {
                read.cursor = SyncBookkeeping::lastPulledCursorForBusiness(s, businessId);
            } catch (const std::exception&) {
                read.cursor.reset();
            }
            return read;
        }
        read.rows = SyncBookkeeping::firstPendingSyncRowsForBusiness(
            s, businessId, SyncPusher::readTableOrder(), SyncPusher::kRowsReadPerPass);
        read.waiting = read.rows.size();
        // A read that took fewer rows than it could has taken every one: only a longer
        // backlog needs counting.
        if (read.rows.size() >= SyncPusher::kRowsReadPerPass) {
            const PendingSyncCounts counts =
                SyncBookkeeping::pendingSyncCountsForBusiness(s, businessId);
            read.waiting = std::max(read.waiting, size_t(counts.pending + counts.failed));
        }
        if (read.enabled) {
            read.device =
                DeviceNumbering(s, db->preferences()).preferredBusinessDeviceForSync(businessId);
        }
        return read;
    });
}

// A row that was synced and has since been edited here in columns that travel.
bool isEditedHere(const PendingSyncRow& row) {
    return row.changedColumns && !row.changedColumns->isEmpty();
}

SyncServiceHooks withDefaultAssetTransfer(SyncServiceHooks hooks,
                                          const std::shared_ptr<SyncContext>& context) {
    if (!hooks.assetUploader) hooks.assetUploader = std::make_shared<SyncAssetTransfer>(context);
    return hooks;
}

}  // namespace

std::shared_ptr<SyncService> SyncService::create(std::shared_ptr<AppDatabase> db,
                                                 SyncServiceOptions options,
                                                 SyncServiceHooks hooks) {
    return std::shared_ptr<SyncService>(
        new SyncService(std::move(db), std::move(options), std::move(hooks)));
}

SyncService::SyncService(std::shared_ptr<AppDatabase> db, SyncServiceOptions options,
                         SyncServiceHooks hooks)
    : context_(std::make_shared<SyncContext>(SyncContext{std::move(db), std::move(options)})),
      hooks_(withDefaultAssetTransfer(std::move(hooks), context_)),
      requests_(context_),
      policy_(context_, requests_, [this] { clearRetryBackoff(); }),
      identity_(context_, requests_),
      pusher_(context_, requests_, hooks_.assetUploader),
      puller_(context_, requests_,
              SyncPuller::Hooks{
                  [this](QString code) { return restoreBusinessFromSyncCode(code, true); },
                  [this](QString businessId, int64_t epoch) {
                      // The pull of a pass asks last: its pass checks in the job that closes
                      // the business's turn.
                      if (pullingBusiness_ == businessId) {
                          pulledAuthEpoch_ = epoch;
                          return QtFuture::makeReadyFuture();
                      }
                      return maybeLogoutAfterServerAuthEpochBump(businessId, epoch);
                  },
                  [this](const QStringList& tables) { notifyTablesUpdated(tables); },
                  hooks_.assetUploader,
                  [this](const QString& businessId, int64_t epoch) -> std::optional<SyncTurnClose> {
                      if (closingTurnOf_ != businessId) return std::nullopt;
                      return turnClose(businessId, epoch);
                  }}),
      importer_(context_, requests_,
                BusinessImporter::Hooks{
                    [this](bool busy) { setBusy(busy); },
                    [this](QString baseUrl, QString code) {
                        return claimServerDeviceCode(baseUrl, code);
                    },
                    [this](const QStringList& tables) { notifyTablesUpdated(tables); },
                    hooks_.assetUploader, [this](qint64 bytes) { emit restoreDownloaded(bytes); },
                    [this](qint64 rows) { emit restoreImported(rows); }}),
      refresher_(context_, requests_,
                 ProfileRefresher::Hooks{
                     [this](bool busy) { setBusy(busy); },
                     [this](const QStringList& tables) { notifyTablesUpdated(tables); },
                     hooks_.assetUploader}) {}

SyncService::~SyncService() = default;

void SyncService::start() {
    context_->log(QStringLiteral("Sync service started"));
    stopped_ = false;
    context_->halted = false;
    if (!periodicTimer_) {
        periodicTimer_ = std::make_unique<QTimer>();
        periodicTimer_->setInterval(context_->options.intervals.periodicMs);
        connect(periodicTimer_.get(), &QTimer::timeout, this, [this] { requestSync(); });
        periodicTimer_->start();
    }
    runOnce(true);
    refreshRealtime();
    if (!tableUpdatesSubscription_) {
        tableUpdatesSubscription_ = context_->db->tableUpdates().listen(
            [this](const TableUpdates&) { schedulePendingLocalChangeSync(); });
    }
}

void SyncService::stop() {
    context_->log(QStringLiteral("Sync service stopped"));
    stopped_ = true;
    // A pass under way ends at its next request or step and writes nothing more.
    context_->halted = true;
    rerunRequested_ = false;
    periodicTimer_.reset();
    pendingLocalChangeTimer_.reset();
    tableUpdatesSubscription_.reset();
    closeRealtime();
}

QFuture<void> SyncService::stopAndWait() {
    stop();
    if (!running_) return QtFuture::makeReadyFuture();
    return currentPass_;
}

void SyncService::dispose() {
    stop();
    disposed_ = true;
}

void SyncService::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged(busy);
}

void SyncService::clearRetryBackoff() {
    nextRetryAt_.reset();
    consecutiveFailures_ = 0;
}

void SyncService::requestSync() {
    // A local-change check or a realtime notice still under way when the service stopped
    // starts nothing: the database may be wiped or closed by then.
    if (stopped_) return;
    if (running_) {
        rerunRequested_ = true;
        return;
    }
    runOnce(false);
}

void SyncService::schedulePendingLocalChangeSync() {
    if (stopped_) return;
    if (!pendingLocalChangeTimer_) {
        pendingLocalChangeTimer_ = std::make_unique<QTimer>();
        pendingLocalChangeTimer_->setSingleShot(true);
        pendingLocalChangeTimer_->setInterval(context_->options.intervals.localChangeDebounceMs);
        connect(pendingLocalChangeTimer_.get(), &QTimer::timeout, this,
                [this] { checkPendingLocalChanges(); });
    }
    pendingLocalChangeTimer_->start();  // restarts a running one
}

Task<void> SyncService::checkPendingLocalChanges() {
    auto self = shared_from_this();
    try {
        const auto businesses = co_await awaitFuture(context_->db->businessDao().all());
        for (const BusinessesData& business : businesses) {
            if (!business.syncEnabled()) continue;
            const QString id = business.id();
            const QFuture<bool> checking = context_->db->run([id](DbSession& s) {
                return SyncBookkeeping::hasPendingSyncRowsForBusiness(s, id);
            });
            if (co_await awaitFuture(checking)) {
                context_->log(QStringLiteral("Local changes checked: business %1 has rows waiting")
                                  .arg(business.id()));
                requestSync();
                co_return;
            }
        }
        context_->log(
            QStringLiteral("Local changes checked: no business with online sync has rows waiting"));
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("Immediate local-change sync deferred: ") +
                      errorDisplayText(e));
    }
}

Task<void> SyncService::requestRealtimeSync() {
    auto self = shared_from_this();
    if (stopped_) co_return;
    const int spread = context_->options.intervals.realtimeEditedSpreadMs;
    bool edited = false;
    if (spread > 0) {
        try {
            const QFuture<bool> checking =
                context_->db->run([](DbSession& s) { return sync_changed_columns::anyEntry(s); });
            edited = co_await awaitFuture(checking);
        } catch (const std::exception&) {
            // Unknown: the pass is asked for at once, as without edited rows.
        }
    }
    if (!edited) {
        requestSync();
        co_return;
    }
    // Two tills woken by one notice that pass at the same moment each push the whole row of
    // an edit the other has not pulled yet.
    const int wait = int(QRandomGenerator::global()->bounded(spread));
    context_->log(
        QStringLiteral("Realtime notice while edited rows wait: pass in %1 ms").arg(wait));
    QTimer::singleShot(wait, this, [this] { requestSync(); });
}

QFuture<void> SyncService::runOnce(bool isStartupRun) {
    if (running_) {
        rerunRequested_ = true;
        return QtFuture::makeReadyFuture();
    }
    if (nextRetryAt_ && !waitIsOver(*nextRetryAt_, retrySteadyEndMs_)) {
        context_->log(QStringLiteral("Sync postponed until %1 due to retry backoff")
                          .arg(timeText(*nextRetryAt_)));
        return QtFuture::makeReadyFuture();
    }
    // Set before the first wait, so that no second pass can start meanwhile.
    running_ = true;
    context_->log(QStringLiteral("Sync run started"));
    currentPass_ = runPass(isStartupRun).future();
    return currentPass_;
}

int64_t SyncService::countFailure() {
    const int64_t n = consecutiveFailures_;
    ++consecutiveFailures_;
    const SyncIntervals& intervals = context_->options.intervals;
    // 2^n, computed only while it can still be below the cap.
    const int64_t raw = n < 30 ? (int64_t(1) << n) : intervals.backoffMaxSeconds;
    const int64_t delay =
        std::clamp<int64_t>(raw, intervals.backoffMinSeconds, intervals.backoffMaxSeconds);
    nextRetryAt_ = context_->now().addSecs(delay);
    retrySteadyEndMs_ = context_->elapsedMs() + delay * 1000;
    return delay;
}

bool SyncService::waitIsOver(const QDateTime& wallEnd, qint64 steadyEndMs) const {
    return context_->now() >= wallEnd || context_->elapsedMs() >= steadyEndMs;
}

Task<void> SyncService::runPass(bool isStartupRun) {
    auto self = shared_from_this();
    QString crash;
    PassOutcome outcome = PassOutcome::skipped;
    try {
        outcome = co_await passBody(isStartupRun);
    } catch (const SyncStoppedError&) {
        // Not a failure of the server or the data: the engine was stopped under the pass.
        context_->log(QStringLiteral("Sync run ended: the service stopped"));
    } catch (const std::exception& e) {
        crash = errorDisplayText(e);
    } catch (...) {
        crash = QStringLiteral("unknown error");
    }
    if (!crash.isEmpty()) {
        const int64_t delay = countFailure();
        context_->log(QStringLiteral("Sync run crashed: ") + crash);
        context_->log(QStringLiteral("Sync run failed. retry_in=%1s next_retry_at=%2")
                          .arg(delay)
                          .arg(timeText(*nextRetryAt_)));
    } else if (outcome == PassOutcome::failed) {
        const int64_t delay = countFailure();
        context_->log(QStringLiteral("Sync run finished with failures. retry_in=%1s "
                                     "next_retry_at=%2")
                          .arg(delay)
                          .arg(timeText(*nextRetryAt_)));
    } else if (outcome == PassOutcome::clean) {
        consecutiveFailures_ = 0;
        nextRetryAt_.reset();
        context_->log(QStringLiteral("Sync run completed successfully"));
    }
    running_ = false;
    if (wipeAfterPass_) {
        wipeAfterPass_ = false;
        if (hooks_.wipeDevice) hooks_.wipeDevice();
    }
    if (stopped_) co_return;
    refreshRealtime();
    if (rerunRequested_) {
        rerunRequested_ = false;
        runOnce(false);
    }
}

Task<SyncService::PassOutcome> SyncService::passBody(bool isStartupRun) {
    const QString baseUrl = context_->options.baseUrl.trimmed();
    if (baseUrl.isEmpty()) {
        context_->log(QStringLiteral("Skipped: server URL is empty"));
        co_return PassOutcome::skipped;
    }
    context_->log(QStringLiteral("Using server base URL: ") + baseUrl);
    const QString deviceId = identity_.ensureDeviceId();
    const auto businesses = co_await awaitFuture(context_->db->businessDao().all());
    context_->log(QStringLiteral("Found %1 businesses").arg(businesses.size()));

    const bool anyEnabled = std::any_of(businesses.begin(), businesses.end(),
                                        [](const BusinessesData& b) { return b.syncEnabled(); });
    if (!anyEnabled && !isStartupRun && nextPolicyProbeAt_ &&
        !waitIsOver(*nextPolicyProbeAt_, policyProbeSteadyEndMs_)) {
        context_->log(QStringLiteral("Skip sync run: all businesses have sync disabled. "
                                     "next_policy_probe_at=%1")
                          .arg(timeText(*nextPolicyProbeAt_)));
        co_return PassOutcome::skipped;
    }

    bool someEnabled = false;
    bool failureSeen = false;
    for (const BusinessesData& business : businesses) {
        context_->throwIfHalted();
        bool enabled = false;
        const bool ok = co_await syncBusiness(business, deviceId, isStartupRun, baseUrl, &enabled);
        someEnabled = someEnabled || enabled;
        failureSeen = failureSeen || !ok;
    }

    if (someEnabled) {
        nextPolicyProbeAt_.reset();
    } else if (!businesses.empty()) {
        const int64_t probeSeconds = context_->options.intervals.allOffPolicyProbeSeconds;
        nextPolicyProbeAt_ = context_->now().addSecs(probeSeconds);
        policyProbeSteadyEndMs_ = context_->elapsedMs() + probeSeconds * 1000;
    } else {
        nextPolicyProbeAt_.reset();
    }
    co_return failureSeen ? PassOutcome::failed : PassOutcome::clean;
}

Task<bool> SyncService::isEnabledNow(QString businessId) {
    const QFuture<bool> reading =
        context_->db->run([businessId](DbSession& s) { return isEnabledIn(s, businessId); });
    co_return co_await awaitFuture(reading);
}

Task<bool> SyncService::syncBusiness(BusinessesData business, QString deviceId, bool isStartupRun,
                                     QString baseUrl, bool* enabled) {
    const QString id = business.id();
    const std::optional<bool> remote = co_await policy_.applyRemoteSyncPolicy(business, baseUrl);
    *enabled = remote ? *remote : business.syncEnabled();
    if (!*enabled) {
        context_->log(QStringLiteral("Skip business %1: sync disabled").arg(id));
        co_return true;
    }

    context_->throwIfHalted();
    const std::optional<QString> code =
        co_await policy_.ensureValidSyncCodeForEnabledBusiness(business);
    if (!code) {
        context_->log(QStringLiteral("Skip business %1: failed to ensure valid sync code").arg(id));
        co_return false;
    }
    if (isStartupRun) co_await refreshStartupProfile(business, baseUrl, *code);

    bool failureSeen = false;
    // Built before the co_await: GCC 12 destroys the temporaries of a co_await expression
    // twice.
    const QFuture<PassRows> reading = context_->db->run(
        [db = context_->db, id](DbSession& s) { return readPassRows(s, db, id); });
    PassRows read = co_await awaitFuture(reading);
    context_->throwIfHalted();
    // Every push carries the whole row: a row edited here since it was last synced is
    // brought up to the server's copy of the columns it did not change before it goes, or
    // this push would undo another till's newer change of them. The pull merges column by
    // column into rows that wait.
    bool heldBack = false;
    if (read.enabled && std::any_of(read.rows.begin(), read.rows.end(), isEditedHere)) {
        const bool upToDate =
            co_await pullBeforePush(business, deviceId, isStartupRun, baseUrl, *code);
        context_->throwIfHalted();
        const QFuture<PassRows> rereading = context_->db->run(
            [db = context_->db, id](DbSession& s) { return readPassRows(s, db, id); });
        read = co_await awaitFuture(rereading);
        context_->throwIfHalted();
        if (!upToDate) {
            // Their other columns may be older than the server's: they wait for a pass
            // whose pull catches up.
            const auto kept = std::remove_if(read.rows.begin(), read.rows.end(), isEditedHere);
            const size_t edited = size_t(read.rows.end() - kept);
            read.rows.erase(kept, read.rows.end());
            read.waiting -= std::min(read.waiting, edited);
            heldBack = edited > 0;
            if (heldBack) {
                context_->log(QStringLiteral("Business %1: %2 rows edited here wait until the "
                                             "pull catches up")
                                  .arg(id)
                                  .arg(edited));
            }
        }
    }
    std::vector<PendingSyncRow> rows = std::move(read.rows);
    const size_t waiting = read.waiting;
    // With nothing to push, what the pull needs to know was read in the same job.
    bool left = heldBack;
    bool enabledNow = read.enabled;
    std::optional<int64_t> cursor = read.cursor;
    if (rows.empty()) {
        context_->log(QStringLiteral("Business %1: no pending rows").arg(id));
    } else {
        if (!read.enabled) {
            context_->log(QStringLiteral("Skip push for business %1: sync disabled").arg(id));
            co_return true;
        }
        const std::optional<BusinessDevice>& device = read.device;
        const QString pushUrl = buildSyncEndpoint(baseUrl, QStringLiteral("sync_push.php"));
        // A business row that waits for local columns only has nothing to seed.
        const auto businessRow =
            std::find_if(rows.begin(), rows.end(), [](const PendingSyncRow& row) {
                return row.table == QLatin1String("businesses") &&
                       !(row.changedColumns && row.changedColumns->isEmpty());
            });
        if (businessRow != rows.end()) {
            context_->log(
                QStringLiteral("Business %1: seed push (business row, no logo) before full batch")
                    .arg(id));
            const bool seeded = co_await pusher_.pushBusinessSeedFirst(id, *businessRow, deviceId,
                                                                       device, pushUrl, *code);
            if (!seeded) {
                context_->log(QStringLiteral("Business %1: seed push failed; skip full push and "
                                             "pull this run")
                                  .arg(id));
                co_return false;
            }
        }
        context_->log(QStringLiteral("Business %1: pushing %2 pending rows").arg(id).arg(waiting));
        if (!co_await pusher_.pushPendingRows(id, std::move(rows), waiting, deviceId, device,
                                              pushUrl, *code)) {
            failureSeen = true;
        }
        context_->throwIfHalted();
        // Whether any row is left (the first one found answers it) and whether the business
        // is still switched on, in one job; the one-time reconciliation, when it is due,
        // writes the business row, which is read again after it.
        const QFuture<std::pair<bool, bool>> checking = context_->db->run([id](DbSession& s) {
            return s.transaction([&] {
                return std::pair(SyncBookkeeping::hasPendingSyncRowsForBusiness(s, id),
                                 isEnabledIn(s, id));
            });
        });
        const std::pair<bool, bool> checked = co_await awaitFuture(checking);
        left = checked.first || heldBack;
        enabledNow = checked.second;
    }

    context_->throwIfHalted();
    if (!left && importer_.snapshotReconciliationMayBeDue(id)) {
        cursor.reset();  // the reconciliation may move it
        // A reconciliation that cannot be done now keeps a retry time of its own and counts
        // as no failure of the pass: the other businesses keep their pace.
        co_await reconcileSnapshot(business, baseUrl, *code);
        context_->throwIfHalted();
        enabledNow = co_await isEnabledNow(id);
    }

    context_->throwIfHalted();
    if (!enabledNow) {
        context_->log(QStringLiteral("Skip pull for business %1: sync disabled").arg(id));
        co_return !failureSeen;
    }
    // The pull asks for the check of its answer's auth epoch last; the job that closes this
    // business's turn makes it, which is the job of the pull's page when nothing is left to
    // write after it.
    pullingBusiness_ = id;
    closingTurnOf_ = id;
    pulledAuthEpoch_.reset();
    bool pulled = false;
    try {
        pulled = co_await pullBusiness(business, deviceId, isStartupRun, baseUrl, *code, cursor);
    } catch (...) {
        pullingBusiness_.reset();
        closingTurnOf_.reset();
        throw;
    }
    pullingBusiness_.reset();
    closingTurnOf_.reset();
    const std::optional<int64_t> serverEpoch = std::exchange(pulledAuthEpoch_, std::nullopt);
    std::optional<SyncTurnClosed> closedInPull = puller_.takeClosedTurn();
    if (!pulled) failureSeen = true;
    std::optional<QString> pullError;
    if (!pulled) pullError = QStringLiteral("pull_failed");
    if (const std::optional<QString> deferred = importer_.reconciliationDeferral(id)) {
        pullError = pullError ? *pullError + QStringLiteral("; ") + *deferred : *deferred;
    }
    context_->throwIfHalted();
    SyncTurnClosed closed;
    if (closedInPull) {
        closed = std::move(*closedInPull);
    } else {
        const SyncTurnClose close = turnClose(id, serverEpoch);
        const QFuture<SyncTurnClosed> closing =
            context_->db->run([close](DbSession& s) { return closeSyncTurn(s, close); });
        closed = co_await awaitFuture(closing);
    }
    // Inside a pass a wipe only stops the engine; the pass ends here and its end starts it.
    if (closed.epoch) actOnAuthEpochCheck(*closed.epoch, id, closed.epoch->server);
    context_->throwIfHalted();
    if (closed.health && closed.health->parked > 0) {
        context_->log(QStringLiteral("Business %1: %2 pulled changes kept aside wait for the rows "
                                     "they belong to")
                          .arg(id)
                          .arg(closed.health->parked));
    }
    if (closed.health) {
        co_await requests_.sendSyncHealth(deviceId, *closed.health, pullError, baseUrl, *code);
    } else {
        context_->log(QStringLiteral("Sync health report deferred: ") + closed.unread);
    }
    co_return !failureSeen;
}

SyncTurnClose SyncService::turnClose(const QString& businessId,
                                     std::optional<int64_t> serverEpoch) const {
    SyncTurnClose close;
    close.businessId = businessId;
    close.serverEpoch = serverEpoch;
    close.memberSignedIn = serverEpoch && isMemberOfBusinessSignedIn(businessId);
    close.purgeBefore = context_->now().addSecs(-kTombstoneRetentionSeconds);
    return close;
}

Task<bool> SyncService::pullBeforePush(BusinessesData business, QString deviceId, bool isStartupRun,
                                       QString baseUrl, QString syncCode) {
    const QString id = business.id();
    for (int page = 0; page < kPagesBeforePush; ++page) {
        // The auth epoch of these pages is checked with the pull after the push.
        pullingBusiness_ = id;
        bool pulled = false;
        try {
            pulled = co_await pullBusiness(business, deviceId, isStartupRun && page == 0, baseUrl,
                                           syncCode, std::nullopt);
        } catch (...) {
            pullingBusiness_.reset();
            throw;
        }
        pullingBusiness_.reset();
        if (!pulled) co_return false;
        const SyncPuller::Reach reach = puller_.lastReach();
        if (reach.caughtUp) co_return true;
        // A page held back by an image download comes again and again: its changes are
        // merged already, and the edits do not wait for the image.
        if (!reach.moved) co_return true;
        context_->throwIfHalted();
    }
    co_return false;
}

Task<void> SyncService::refreshStartupProfile(BusinessesData business, QString baseUrl,
                                              QString syncCode) {
    co_await refresher_.refreshBusinessProfileFromServer(business.id(), baseUrl, syncCode);
}

Task<bool> SyncService::reconcileSnapshot(BusinessesData business, QString, QString syncCode) {
    co_return co_await importer_.maybeRunSnapshotReconciliation(business.id(), syncCode);
}

Task<bool> SyncService::pullBusiness(BusinessesData business, QString deviceId, bool isStartupRun,
                                     QString baseUrl, QString syncCode,
                                     std::optional<int64_t> storedCursor) {
    auto self = shared_from_this();
    co_return co_await puller_.pullBusinessChanges(business.id(), deviceId, isStartupRun, baseUrl,
                                                   syncCode, storedCursor);
}

QFuture<int> SyncService::restoreBusinessFromSyncCode(QString syncCode,
                                                      bool reconcileMissingSyncedRows) {
    return restoreTask(
               importer_.restoreFromSyncCode(std::move(syncCode), reconcileMissingSyncedRows))
        .future();
}

QFuture<int> SyncService::restoreBusinessFromRecoveryCode(QString recoveryCode) {
    return restoreTask(importer_.restoreFromRecoveryCode(std::move(recoveryCode))).future();
}

void SyncService::cancelRestore() { importer_.cancelUserRestores(); }

Task<int> SyncService::restoreTask(Task<int> restore) {
    // The onboarding may let go of the engine while a restore runs; the engine lives on
    // until the restore ends.
    auto self = shared_from_this();
    co_return co_await restore;
}

QFuture<void> SyncService::pushRemoteSyncPolicy(QString businessId, bool enabled,
                                                QString syncCode) {
    return policy_.pushRemoteSyncPolicy(std::move(businessId), enabled, std::move(syncCode))
        .future();
}

QFuture<QString> SyncService::regeneratePairingCode(QString businessId) {
    return policy_.regeneratePairingCode(std::move(businessId)).future();
}

QFuture<std::optional<QString>> SyncService::claimServerDeviceCode(QString baseUrl,
                                                                   QString syncCode) {
    return identity_.claimServerDeviceCode(std::move(baseUrl), std::move(syncCode)).future();
}

QFuture<void> SyncService::maybeLogoutAfterServerAuthEpochBump(QString businessId,
                                                               int64_t serverEpoch) {
    return epochBumpCheck(std::move(businessId), serverEpoch).future();
}

Task<void> SyncService::epochBumpCheck(QString businessId, int64_t serverEpoch) {
    auto self = shared_from_this();
    const bool memberSignedIn = isMemberOfBusinessSignedIn(businessId);
    const QFuture<AuthEpochCheck> checking =
        context_->db->run([businessId, serverEpoch, memberSignedIn](DbSession& s) {
            return s.transaction(
                [&] { return checkAuthEpochIn(s, businessId, serverEpoch, memberSignedIn); });
        });
    const AuthEpochCheck check = co_await awaitFuture(checking);
    if (!actOnAuthEpochCheck(check, businessId, serverEpoch)) co_return;
    if (hooks_.wipeDevice) co_await awaitFuture(hooks_.wipeDevice());
}

bool SyncService::isMemberOfBusinessSignedIn(const QString& businessId) const {
    const std::optional<QString> signedIn =
        hooks_.signedInBusinessId ? hooks_.signedInBusinessId() : std::nullopt;
    return signedIn && *signedIn == businessId;
}

bool SyncService::actOnAuthEpochCheck(const AuthEpochCheck& check, const QString& businessId,
                                      int64_t serverEpoch) {
    if (check.waitingBusiness) {
        context_->log(QStringLiteral("Server auth_epoch=%1 > local=%2 for business %3; deferring "
                                     "device wipe until pending uploads complete (%4 rows) of "
                                     "business %5.")
                          .arg(serverEpoch)
                          .arg(check.local)
                          .arg(businessId)
                          .arg(check.waitingRows)
                          .arg(*check.waitingBusiness));
        return false;
    }
    if (!check.wipe) return false;
    context_->log(QStringLiteral("Pairing code was regenerated on another device "
                                 "(auth_epoch=%1, business %2); wiping this device")
                      .arg(serverEpoch)
                      .arg(businessId));
    stop();
    // Inside a pass the wipe waits for the pass to end, which starts it.
    if (running_) {
        wipeAfterPass_ = true;
        return false;
    }
    return true;
}

void SyncService::refreshRealtime() {
    if (!realtime_) {
        const std::weak_ptr<SyncService> weak = shared_from_this();
        SyncRealtimeSockets::Hooks hooks;
        hooks.stopped = [weak] {
            const auto service = weak.lock();
            return !service || service->stopped_;
        };
        hooks.deviceId = [weak] {
            const auto service = weak.lock();
            return service ? service->identity_.ensureDeviceId() : QString();
        };
        hooks.requestSync = [weak] {
            if (const auto service = weak.lock()) service->requestRealtimeSync();
        };
        realtime_ = std::make_shared<SyncRealtimeSockets>(context_, std::move(hooks));
    }
    realtime_->refresh();
}

void SyncService::closeRealtime() {
    if (realtime_) realtime_->disposeAll();
}

void SyncService::notifyTablesUpdated(const QStringList& tables) {
    std::vector<TableUpdate> updates;
    for (const QString& table : tables) {
        if (table == QLatin1String("sync_tombstones")) continue;
        if (SyncBookkeeping::markableTables().contains(table)) {
            updates.push_back(TableUpdate{table, std::nullopt});
        }
    }
    if (!updates.empty()) context_->db->notifyUpdates(updates);
}
