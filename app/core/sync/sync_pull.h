#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/sync/sync_asset_uploader.h"
#include "core/sync/sync_json.h"
#include "core/sync/sync_pull_apply.h"
#include "core/sync/sync_requests.h"
#include "core/sync/sync_turn_close.h"

// Asks "sync_pull.php" for the changes made to a business after its cursor, this device's
// own pushes included, one page per call, applies them in the server's order and stores the
// new cursor (or keeps the old one while a pulled image could not be downloaded).
class SyncPuller {
public:
    static constexpr int kPageLimit = 400;
    // The fewest changes a page is asked for after pages too large to read.
    static constexpr int kSmallestPageLimit = 1;
    static constexpr int64_t kStartupLookBack = 10;
    // The least wait between two snapshot reconciliations asked for by changes dropped from
    // those kept aside, doubling with each up to the most.
    static constexpr qint64 kSnapshotMarkDelayMs = 60 * 1000;
    static constexpr qint64 kSnapshotMarkMaxDelayMs = 6 * 60 * 60 * 1000;

    struct Hooks {
        // The full snapshot import for a cursor the server no longer keeps history for;
        // the number of rows imported.
        std::function<QFuture<int>(QString syncCode)> restoreFromSnapshot;
        std::function<QFuture<void>(QString businessId, int64_t serverEpoch)> checkAuthEpoch;
        std::function<void(const QStringList& tables)> notifyTablesUpdated;
        // Downloads the images the changes name; none leaves markers as received.
        std::shared_ptr<SyncAssetUploader> assets;
        // What closes the business's turn when this pull is its last, given the answer's
        // auth epoch; none for any other pull. A page that leaves nothing to write after it
        // (no image to fetch) closes the turn in its own job (takeClosedTurn).
        std::function<std::optional<SyncTurnClose>(const QString& businessId, int64_t epoch)>
            turnClose;
    };

    SyncPuller(std::shared_ptr<const SyncContext> context, const SyncRequests& requests,
               Hooks hooks)
        : context_(std::move(context)), requests_(requests), hooks_(std::move(hooks)) {}

    // True on success, a recovery from a snapshot included; false on every failure, with
    // the reason left as the business's last error. Never fails. A caller that read the
    // business's last pulled cursor in its job just before gives it, which spares a job.
    Task<bool> pullBusinessChanges(QString businessId, QString deviceId, bool isStartupRun,
                                   QString baseUrl, QString syncCode,
                                   std::optional<int64_t> storedCursor = std::nullopt);

    static int64_t requestedCursor(int64_t storedCursor, bool isStartupRun);
    // How many changes the next page of the business is asked for: kPageLimit, halved after
    // each page too large to read, back to kPageLimit once a page catches up.
    int pageLimit(const QString& businessId) const;

    // How far the last pull took the business: whether the server had nothing after the
    // page it applied (a page shorter than the limit, or no change list), and whether the
    // stored cursor moved. Both false after a failed pull.
    struct Reach {
        bool caughtUp = false;
        bool moved = false;
    };
    Reach lastReach() const { return lastReach_; }
    // What the last pull's page job found as it closed the business's turn; none when the
    // turn is still to be closed.
    std::optional<SyncTurnClosed> takeClosedTurn() { return std::exchange(closedTurn_, {}); }

    // A page answer with its body read off the main thread: the reply without its change
    // records, which are taken out as the changes to apply.
    struct ReadPage {
        SyncHttpResponse response;
        SyncJson reply;
        // Whether the reply's "changes" is an array, and how many records it held.
        bool hasChanges = false;
        size_t records = 0;
        std::vector<PulledChange> changes;
        // A successful answer's body as text, or why it is no UTF-8.
        QString text;
        bool textRead = false;
        std::exception_ptr textFailure;
    };

private:
    Task<bool> pullOnce(QString businessId, QString deviceId, bool isStartupRun, QString baseUrl,
                        QString syncCode, int64_t storedCursor);
    // `nextEndpoint` is the request of the page after this one once its cursor is stored.
    Task<bool> applyPage(QString businessId, QString baseUrl, QString syncCode,
                         QString nextEndpoint, std::vector<PulledChange> jobs, size_t records,
                         int64_t storedCursor, int64_t requested, int64_t serverCursor,
                         int64_t authEpoch, int limit);
    // The answer to the page request at `endpoint`: the one asked for ahead when it is that
    // request's and came back whole, otherwise a request sent now.
    Task<std::shared_ptr<ReadPage>> readPage(QString businessId, QString endpoint,
                                             QString syncCode);
    // Asks for the page after a full one while that one is applied: its request depends only
    // on the cursor the page ends on.
    void readAhead(QString businessId, QString endpoint, QString syncCode);
    // The change with its image downloaded, or without its image column (and the deferral
    // noted) when the download failed.
    Task<PulledChange> resolveAssets(PulledChange change, QString businessId, QString baseUrl,
                                     QString syncCode, bool* deferredAssets);
    Task<void> storeCursor(QString businessId, int64_t cursor, std::optional<QString> error);
    // After a page's job: a mark made starts the wait before the next; changes dropped
    // while a mark had to wait owe one.
    void noteSnapshotMark(const QString& businessId, bool dropped, bool marked);

    std::shared_ptr<const SyncContext> context_;
    const SyncRequests& requests_;
    Hooks hooks_;
    // Businesses whose pages are asked for in fewer changes than kPageLimit.
    std::map<QString, int> pageLimits_;
    // The page asked for ahead: used only by the next pull that sends the very same request
    // for the same business, dropped by any other pull and by every failure.
    struct PageAhead {
        QString businessId;
        QString endpoint;
        QString syncCode;
        QFuture<std::shared_ptr<ReadPage>> answer;
    };
    std::optional<PageAhead> pageAhead_;
    Reach lastReach_;
    std::optional<SyncTurnClosed> closedTurn_;
    // Kept changes dropped at their bound mark their business for a snapshot reconciliation,
    // which brings them back once their parents are on the server. Their parents may never
    // come, and the snapshot keeps them aside again: each mark waits longer than the one
    // before (kSnapshotMarkDelayMs, doubling up to kSnapshotMarkMaxDelayMs), so such a
    // server costs a snapshot now and then, not one at every pass.
    struct SnapshotMarks {
        int marks = 0;
        qint64 nextAllowedMs = 0;  // on the engine's steady count
        bool owed = false;
    };
    std::map<QString, SnapshotMarks> snapshotMarks_;
};
