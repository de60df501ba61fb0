#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

// What the rest of the app may ask of the cloud sync engine; screens and their tests take
// this interface, so a fake can stand in for the engine (SyncService is the real one, made
// by syncServiceProvider).
//
//   auto engine = container.read(syncServiceProvider);
//   whenFinished(engine->runOnce(), this, [](QFuture<void>) { /* never fails */ });
//   whenFinished(engine->pushRemoteSyncPolicy(id, false, code), this, [](QFuture<void> f) {
//       try { f.waitForFinished(); } catch (const std::exception& e) { /* saved locally */ }
//   });
class SyncEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~SyncEngine() override = default;

    virtual void start() = 0;
    // Timers, the change subscription and sockets are gone afterwards; a running pass ends
    // at its next request or step, writing nothing more and scheduling nothing. Idempotent.
    virtual void stop() = 0;
    // stop(), then a future that finishes once the pass under way, if any, has ended (at
    // once when none runs). The device wipe and the account deletion wait for it before they
    // erase anything, so that nothing a pass still had in hand lands after them.
    virtual QFuture<void> stopAndWait() {
        stop();
        return QtFuture::makeReadyFuture();
    }
    virtual void dispose() = 0;
    // One pass over every business. Completes at once, without a pass, while another pass
    // runs (one rerun follows it) or while the retry backoff holds; never fails.
    virtual QFuture<void> runOnce(bool isStartupRun = false) = 0;
    virtual void clearRetryBackoff() = 0;
    // Publishes the business's online-sync switch to the server. Fails with the reason when
    // the server could not be told; a switch-off that could not be published is retried by
    // every pass, and until it is published the server's policy cannot switch the business
    // back on.
    virtual QFuture<void> pushRemoteSyncPolicy(QString businessId, bool enabled,
                                               QString syncCode) = 0;
    // Stores a fresh pairing code and marks the business's rows for upload; the new code.
    // StateError "Business not found" or "Turn on online sync before regenerating the
    // pairing code.".
    virtual QFuture<QString> regeneratePairingCode(QString businessId) = 0;
    // Imports the snapshot of the business that owns the pairing code (trimmed, upper
    // case); the number of rows imported, 0 for an empty code. Fails with the server's
    // error text, "Restore request failed (<status>)" or "Invalid restore payload".
    virtual QFuture<int> restoreBusinessFromSyncCode(QString syncCode,
                                                     bool reconcileMissingSyncedRows = false) {
        Q_UNUSED(syncCode);
        Q_UNUSED(reconcileMissingSyncedRows);
        return QtFuture::makeReadyFuture(0);
    }
    // Recovers a business by its recovery code, sent as typed; 0 without a request for a
    // code of fewer than 16 letters and digits. Fails with the server's error text,
    // "Recovery request failed (<status>)", "Server did not return a pairing code" or
    // "Invalid recovery payload".
    virtual QFuture<int> restoreBusinessFromRecoveryCode(QString recoveryCode) {
        Q_UNUSED(recoveryCode);
        return QtFuture::makeReadyFuture(0);
    }
    // Ends the join or recovery under way (the two calls above, a join without
    // reconciliation): its request is aborted, the rows it wrote are removed, and its future
    // fails with "Cancelled". One whose business is written already ends as it would have.
    virtual void cancelRestore() {}
    // True while an import, a recovery or a start-up profile refresh runs.
    virtual bool busy() const = 0;
    virtual QString expectedAppType() const = 0;

signals:
    void busyChanged(bool busy);
    // How far a join or recovery has come: the bytes of the server's answer received so far,
    // then the rows imported so far.
    void restoreDownloaded(qint64 bytes);
    void restoreImported(qint64 rows);
};
