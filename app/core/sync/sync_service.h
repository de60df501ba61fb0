#pragma once

#include <QDateTime>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/schema/rows/businesses_data.h"
#include "core/state/stream.h"
#include "core/sync/business_import.h"
#include "core/sync/profile_refresh.h"
#include "core/sync/sync_device_identity.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_policy.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_pusher.h"
#include "core/sync/sync_requests.h"
#include "core/sync/sync_socket.h"

// What the engine needs of the app around it, filled by syncServiceProvider.
struct SyncServiceHooks {
    // The business of the signed-in staff member; none when nobody is signed in.
    std::function<std::optional<QString>()> signedInBusinessId;
    // The device wipe after the pairing code was regenerated on another device.
    std::function<QFuture<void>()> wipeDevice;
    // Moves the images of pushed and pulled rows; none given: SyncAssetTransfer.
    std::shared_ptr<SyncAssetUploader> assetUploader;
};

// The cloud sync engine of one database instance: runs passes over every business (the
// server's switch, the pairing code, the push of waiting rows, then the pull and the
// health report) from its own timers, local changes and callers, never two at once, and
// backs off after a pass with failures. Made through create(), owned by a shared pointer:
// a running pass keeps its engine alive until it ends.
class SyncService : public SyncEngine, public std::enable_shared_from_this<SyncService> {
    Q_OBJECT

public:
    static std::shared_ptr<SyncService> create(std::shared_ptr<AppDatabase> db,
                                               SyncServiceOptions options = {},
                                               SyncServiceHooks hooks = {});
    ~SyncService() override;

    void start() override;
    void stop() override;
    QFuture<void> stopAndWait() override;
    void dispose() override;
    QFuture<void> runOnce(bool isStartupRun = false) override;
    void clearRetryBackoff() override;
    QFuture<void> pushRemoteSyncPolicy(QString businessId, bool enabled, QString syncCode) override;
    QFuture<QString> regeneratePairingCode(QString businessId) override;
    QFuture<int> restoreBusinessFromSyncCode(QString syncCode,
                                             bool reconcileMissingSyncedRows = false) override;
    QFuture<int> restoreBusinessFromRecoveryCode(QString recoveryCode) override;
    void cancelRestore() override;
    bool busy() const override { return busy_; }
    QString expectedAppType() const override { return context_->options.appType; }

    // The device code the server gives this device for the business, or none.
    QFuture<std::optional<QString>> claimServerDeviceCode(QString baseUrl, QString syncCode);
    // After a pull: a raised auth epoch means the pairing code was regenerated elsewhere.
    // With rows still waiting nothing happens yet; with a member of this business signed
    // in the engine stops and the device is wiped; otherwise the epoch is recorded.
    QFuture<void> maybeLogoutAfterServerAuthEpochBump(QString businessId, int64_t serverEpoch);
    // Tells the watched queries of the synchronised tables among these that they changed.
    void notifyTablesUpdated(const QStringList& tables);

    // Uploads, downloads and marker repair of images and logos, for the pull and the import.
    SyncAssetUploader& assetTransfer() const { return *hooks_.assetUploader; }

    bool isRunning() const { return running_; }
    int64_t consecutiveFailures() const { return consecutiveFailures_; }
    std::optional<QDateTime> nextRetryAt() const { return nextRetryAt_; }
    std::optional<QDateTime> nextPolicyProbeAt() const { return nextPolicyProbeAt_; }
    QString deviceId() { return identity_.ensureDeviceId(); }

protected:
    SyncService(std::shared_ptr<AppDatabase> db, SyncServiceOptions options,
                SyncServiceHooks hooks);

    void setBusy(bool busy);
    // The steps other parts of the engine fill in; each reports failure by its result.
    // Start-up pass only: the business's profile from the server.
    virtual Task<void> refreshStartupProfile(BusinessesData business, QString baseUrl,
                                             QString syncCode);
    // Once nothing waits for push: the one-time reconciliation with the server's snapshot.
    virtual Task<bool> reconcileSnapshot(BusinessesData business, QString baseUrl,
                                         QString syncCode);
    // storedCursor: the business's last pulled cursor, when the pass read it just before.
    virtual Task<bool> pullBusiness(BusinessesData business, QString deviceId, bool isStartupRun,
                                    QString baseUrl, QString syncCode,
                                    std::optional<int64_t> storedCursor);
    // Opens and closes the realtime sockets of the enabled businesses.
    virtual void refreshRealtime();
    virtual void closeRealtime();

private:
    enum class PassOutcome { skipped, clean, failed };
    // The most pages a pass pulls before it pushes rows edited here.
    static constexpr int kPagesBeforePush = 10;

    void requestSync();
    void schedulePendingLocalChangeSync();
    Task<void> checkPendingLocalChanges();
    // A pass asked for by a realtime notice, spread out while rows edited here wait.
    Task<void> requestRealtimeSync();
    Task<void> runPass(bool isStartupRun);
    Task<PassOutcome> passBody(bool isStartupRun);
    // One business of a pass; false when it saw a failure.
    Task<bool> syncBusiness(BusinessesData business, QString deviceId, bool isStartupRun,
                            QString baseUrl, bool* enabled);
    Task<bool> isEnabledNow(QString businessId);
    // Pulls the business's pages until the server has no more (at most kPagesBeforePush);
    // true when the pull caught up, false when it failed or more pages wait.
    Task<bool> pullBeforePush(BusinessesData business, QString deviceId, bool isStartupRun,
                              QString baseUrl, QString syncCode);
    Task<int> restoreTask(Task<int> restore);
    Task<void> epochBumpCheck(QString businessId, int64_t serverEpoch);
    bool isMemberOfBusinessSignedIn(const QString& businessId) const;
    // What closes the business's turn after its pull, as of now.
    SyncTurnClose turnClose(const QString& businessId, std::optional<int64_t> serverEpoch) const;
    // Logs what the check found and stops the engine for a wipe; true when the wipe is to
    // start now (no pass is running).
    bool actOnAuthEpochCheck(const AuthEpochCheck& check, const QString& businessId,
                             int64_t serverEpoch);
    // Counts a failure; the delay in seconds.
    int64_t countFailure();

    std::shared_ptr<SyncContext> context_;
    SyncServiceHooks hooks_;
    SyncRequests requests_;
    SyncPolicy policy_;
    SyncDeviceIdentity identity_;
    SyncPusher pusher_;
    SyncPuller puller_;
    BusinessImporter importer_;
    ProfileRefresher refresher_;

    bool busy_ = false;
    bool running_ = false;
    bool rerunRequested_ = false;
    bool stopped_ = true;
    bool disposed_ = false;
    // Set by the auth-epoch check inside a pass: the device wipe starts once the pass ends.
    bool wipeAfterPass_ = false;
    // The business a pass is pulling, and the auth epoch its pull's answer gave.
    std::optional<QString> pullingBusiness_;
    // The business whose turn the pull under way closes (its last pull of the pass).
    std::optional<QString> closingTurnOf_;
    std::optional<int64_t> pulledAuthEpoch_;
    QFuture<void> currentPass_;
    std::unique_ptr<QTimer> periodicTimer_;
    std::unique_ptr<QTimer> pendingLocalChangeTimer_;
    std::optional<StreamSubscription> tableUpdatesSubscription_;
    // Made at the first start, when the engine's owner is known.
    std::shared_ptr<SyncRealtimeSockets> realtime_;
    int64_t consecutiveFailures_ = 0;
    std::optional<QDateTime> nextRetryAt_;
    std::optional<QDateTime> nextPolicyProbeAt_;
    // The same two moments on the steady count, which a clock set back does not move: a wait
    // is over once either the wall clock or the steady count has reached its end.
    qint64 retrySteadyEndMs_ = 0;
    qint64 policyProbeSteadyEndMs_ = 0;
    bool waitIsOver(const QDateTime& wallEnd, qint64 steadyEndMs) const;
};
