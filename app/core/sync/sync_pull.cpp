#include "core/sync/sync_pull.h"

#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>
#include <unordered_set>

#include "core/database/daos/balance_settlings.h"
#include "core/database/daos/sale_engine.h"
#include "core/database/db_session.h"
#include "core/database/sync_bookkeeping.h"
#include "core/database/sync_changed_columns.h"
#include "core/errors/app_exception.h"
#include "core/sync/asset_transfer.h"
#include "core/sync/business_import.h"
#include "core/sync/pulled_assets.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_json_reader.h"
#include "core/sync/sync_parked_changes.h"
#include "core/sync/sync_payload.h"
#include "core/sync/sync_pull_apply.h"
#include "core/sync/sync_push_records.h"
#include "core/sync/sync_row_store.h"

namespace {

QString queryComponent(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A usable record of the page: an object whose table and row id are text and whose payload
// is an object. Others give none. The payload is taken out of the record: keys parsed from
// text are text, so it is used whole.
std::optional<PulledChange> readChange(SyncJson& record) {
    if (!record.is_object()) return std::nullopt;
    const auto table = syncJsonString(record, "table");
    const auto rowId = syncJsonString(record, "row_id");
    const auto payload = record.find("payload");
    if (!table || !rowId || payload == record.end() || !payload->is_object()) return std::nullopt;
    PulledChange change;
    change.table = *table;
    change.rowId = *rowId;
    change.isDelete =
        syncJsonString(record, "op").value_or(QString()).toLower() == QLatin1String("delete");
    change.payload = std::move(*payload);
    return change;
}

// The page's reply as read from the bytes as they came, off the main thread: a page of
// megabytes must not hold the window. Its usable records are taken out of it there too.
void readPageBody(SyncPuller::ReadPage& page) {
    // The text the answer is logged by, decoded here too: a page is hundreds of kilobytes.
    try {
        page.text = page.response.text();
        page.textRead = true;
    } catch (const std::exception&) {
        page.textFailure = std::current_exception();
    }
    page.reply = parseSyncJsonBytes(page.response.body);
    if (!page.reply.is_object()) return;
    const auto changes = page.reply.find("changes");
    if (changes == page.reply.end() || !changes->is_array()) return;
    page.hasChanges = true;
    page.records = changes->size();
    page.changes.reserve(page.records);
    for (SyncJson& record : *changes) {
        if (std::optional<PulledChange> change = readChange(record)) {
            page.changes.push_back(std::move(*change));
        }
    }
    changes->clear();
}

// The answer to a page request, the body of a successful one read off the main thread; the
// page comes behind a pointer: a copy of it would be made on the main thread.
Task<std::shared_ptr<SyncPuller::ReadPage>> readAnswer(SyncHttpResponse response) {
    auto page = std::make_shared<SyncPuller::ReadPage>();
    page->response = std::move(response);
    if (page->response.isSuccess()) {
        const QFuture<void> reading = QtConcurrent::run([page] { readPageBody(*page); });
        co_await awaitFuture(reading);
    }
    co_return page;
}

// A page asked for ahead holds nothing of the engine, its database least of all: it may be
// let go unread, and a wipe or a restore must not wait for it. An answer too deeply nested to
// read fails here and is left to the request sent again, which refuses it as every answer.
Task<std::shared_ptr<SyncPuller::ReadPage>> askAhead(SyncHttpRequest request,
                                                     SyncTimeouts timeouts) {
    SyncHttpResponse response = co_await awaitFuture(sendSyncRequest(request, timeouts));
    const QFuture<bool> checking =
        QtConcurrent::run([body = response.body] { return syncJsonNestsDeeperThan(body); });
    if (co_await awaitFuture(checking)) {
        throw PlainException(syncJsonTooDeepRefusal(QStringLiteral("sync_pull.php")));
    }
    const Task<std::shared_ptr<SyncPuller::ReadPage>> reading = readAnswer(std::move(response));
    co_return co_await reading;
}

QString pageEndpoint(const QString& baseUrl, int64_t requested, int limit, const QString& deviceId,
                     const QString& appType) {
    // This device's own changes come back too: only the server's order tells which of two
    // devices' copies of a row is the newer, so every device applies the whole log in that
    // order and ends on the server's last copy.
    const QString script =
        QStringLiteral("sync_pull.php?after_cursor=%1&limit=%2&device_id=%3&app_type=%4")
            .arg(requested)
            .arg(limit)
            .arg(queryComponent(deviceId), queryComponent(appType));
    return buildSyncEndpoint(baseUrl, script);
}

std::optional<int64_t> integerField(const SyncJson& reply, const char* key) {
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_number()) return std::nullopt;
    return syncJsonInteger(*it);
}

// The ids the page applied per table, chunked for the tombstone marks.
const QStringList& tombstoneTables() {
    static const QStringList tables = {QStringLiteral("products"), QStringLiteral("categories"),
                                       QStringLiteral("customers"), QStringLiteral("sale_items")};
    return tables;
}

}  // namespace

int SyncPuller::pageLimit(const QString& businessId) const {
    const auto it = pageLimits_.find(businessId);
    return it == pageLimits_.end() ? kPageLimit : it->second;
}

int64_t SyncPuller::requestedCursor(int64_t storedCursor, bool isStartupRun) {
    const int64_t lookBack = isStartupRun ? kStartupLookBack : 0;
    return storedCursor > lookBack ? storedCursor - lookBack : 0;
}

Task<void> SyncPuller::storeCursor(QString businessId, int64_t cursor,
                                   std::optional<QString> error) {
    // A pull that moves nothing writes nothing: an idle till pulls every 10 s.
    const QFuture<void> storing = context_->db->run([businessId, cursor, error](DbSession& s) {
        SyncBookkeeping::updatePullCursorIfChanged(s, businessId, cursor, error);
    });
    co_await awaitFuture(storing);
}

void SyncPuller::readAhead(QString businessId, QString endpoint, QString syncCode) {
    const SyncHttpRequest request = SyncHttpRequest::get(QUrl(endpoint), syncCode);
    const Task<std::shared_ptr<ReadPage>> asking = askAhead(request, context_->options.timeouts);
    pageAhead_ =
        PageAhead{std::move(businessId), std::move(endpoint), std::move(syncCode), asking.future()};
}

Task<std::shared_ptr<SyncPuller::ReadPage>> SyncPuller::readPage(QString businessId,
                                                                 QString endpoint,
                                                                 QString syncCode) {
    std::optional<PageAhead> ahead = std::exchange(pageAhead_, std::nullopt);
    if (ahead && ahead->businessId == businessId && ahead->endpoint == endpoint &&
        ahead->syncCode == syncCode) {
        // An answer asked for ahead that failed, or that is not a page, tells nothing of
        // now: the request is sent again, as it would have been.
        std::shared_ptr<ReadPage> page;
        try {
            page = co_await awaitFuture(ahead->answer);
        } catch (const std::exception&) {
        }
        // An answer that arrives after the engine stopped is dropped unread.
        context_->throwIfHalted();
        if (page && page->response.isSuccess()) co_return page;
    }
    const SyncHttpRequest request = SyncHttpRequest::get(QUrl(endpoint), syncCode);
    SyncHttpResponse response = co_await requests_.send(request, SyncAnswerReading::none);
    const Task<std::shared_ptr<ReadPage>> reading = readAnswer(std::move(response));
    co_return co_await reading;
}

Task<bool> SyncPuller::pullBusinessChanges(QString businessId, QString deviceId, bool isStartupRun,
                                           QString baseUrl, QString syncCode,
                                           std::optional<int64_t> storedCursor) {
    int64_t stored = 0;
    QString failure;
    lastReach_ = Reach{};
    closedTurn_.reset();
    try {
        if (storedCursor) {
            stored = *storedCursor;
        } else {
            stored = co_await awaitFuture(context_->db->lastPulledCursorForBusiness(businessId));
        }
        co_return co_await pullOnce(businessId, deviceId, isStartupRun, baseUrl, syncCode, stored);
    } catch (const SyncStoppedError&) {
        pageAhead_.reset();
        throw;  // the stopped engine records nothing
    } catch (const SyncAnswerTooLargeError& e) {
        // A page of long rows past the limit would be asked for again at every pass: the
        // next one asks for fewer changes.
        const int limit = pageLimit(businessId);
        const int next = std::max(kSmallestPageLimit, limit / 2);
        pageLimits_[businessId] = next;
        failure = errorDisplayText(e);
        context_->log(QStringLiteral("Pull page of %1 changes larger than %2 bytes; asking for %3 "
                                     "changes next")
                          .arg(limit)
                          .arg(e.limit())
                          .arg(next));
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    // The page asked for ahead followed a page that did not go in.
    pageAhead_.reset();
    context_->log(QStringLiteral("Pull failed: ") + failure);
    try {
        co_await storeCursor(businessId, stored, QStringLiteral("pull_exception"));
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("Pull failure could not be recorded: ") + errorDisplayText(e));
    }
    co_return false;
}

Task<bool> SyncPuller::pullOnce(QString businessId, QString deviceId, bool isStartupRun,
                                QString baseUrl, QString syncCode, int64_t stored) {
    const int64_t requested = requestedCursor(stored, isStartupRun);
    const int limit = pageLimit(businessId);
    const QString endpoint =
        pageEndpoint(baseUrl, requested, limit, deviceId, context_->options.appType);
    context_->log(QStringLiteral("GET ") + endpoint);
    const Task<std::shared_ptr<ReadPage>> reading = readPage(businessId, endpoint, syncCode);
    const std::shared_ptr<ReadPage> read = co_await reading;
    ReadPage& page = *read;
    const SyncHttpResponse& response = page.response;
    if (page.textFailure) std::rethrow_exception(page.textFailure);
    const QString text = page.textRead ? std::move(page.text) : response.text();
    requests_.logHttpResponse(QStringLiteral("sync_pull"), text, response.status, syncCode);

    if (!response.isSuccess()) {
        if (co_await requests_.handleConflictResponse(text, businessId, response.status)) {
            co_await storeCursor(businessId, stored, QStringLiteral("pull_conflict_409"));
        } else if (SyncRequests::isUnknownSyncCodeResponse(response)) {
            co_await awaitFuture(context_->db->markBusinessTreePending(businessId));
            co_await storeCursor(businessId, 0,
                                 QStringLiteral("pull_unknown_sync_code_seed_pending"));
            context_->log(QStringLiteral("Server does not know sync code for business %1. Marked "
                                         "local tree pending for re-seed.")
                              .arg(businessId));
        } else {
            co_await storeCursor(businessId, stored,
                                 QStringLiteral("pull_http_%1").arg(response.status));
        }
        co_return false;
    }

    context_->throwIfHalted();
    const SyncJson& reply = page.reply;
    const auto ok = reply.is_object() ? reply.find("ok") : reply.end();
    if (!reply.is_object() || ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) {
        co_await storeCursor(businessId, stored, QStringLiteral("pull_invalid_payload"));
        co_return false;
    }

    const auto reset = reply.find("reset_required");
    if (reset != reply.end() && reset->is_boolean() && reset->get<bool>()) {
        context_->log(QStringLiteral("Pull cursor for %1 predates retained history; recovering "
                                     "from a full server snapshot")
                          .arg(businessId));
        QString error = QStringLiteral("Server snapshot was empty");
        try {
            const int imported = co_await awaitFuture(hooks_.restoreFromSnapshot(syncCode));
            if (imported > 0) {
                // The snapshot leaves rows that wait for upload as they are: the changes
                // after its cursor are still to come.
                lastReach_ = Reach{false, true};
                co_return true;
            }
        } catch (const SyncStoppedError&) {
            throw;
        } catch (const std::exception& e) {
            error = errorDisplayText(e);
        }
        co_await storeCursor(businessId, stored, QStringLiteral("pull_snapshot_recovery_failed"));
        context_->log(QStringLiteral("Snapshot recovery failed: ") + error);
        co_return false;
    }

    const int64_t serverCursor = integerField(reply, "server_cursor").value_or(stored);
    const int64_t authEpoch = integerField(reply, "auth_epoch").value_or(0);
    if (page.hasChanges && page.records > size_t(limit)) {
        // The server was asked for one page: more than that is no answer of this protocol.
        context_->log(QStringLiteral("Pull page refused: %1 changes, more than the %2 asked for")
                          .arg(page.records)
                          .arg(limit));
        co_await storeCursor(businessId, stored, QStringLiteral("pull_invalid_payload"));
        co_return false;
    }
    if (!page.hasChanges) {
        co_await storeCursor(businessId, serverCursor, std::nullopt);
        lastReach_ = Reach{true, serverCursor != stored};
        co_await awaitFuture(hooks_.checkAuthEpoch(businessId, authEpoch));
        co_return true;
    }
    const QString nextEndpoint = pageEndpoint(baseUrl, requestedCursor(serverCursor, false), limit,
                                              deviceId, context_->options.appType);
    co_return co_await applyPage(businessId, baseUrl, syncCode, nextEndpoint,
                                 std::move(page.changes), page.records, stored, requested,
                                 serverCursor, authEpoch, limit);
}

Task<PulledChange> SyncPuller::resolveAssets(PulledChange change, QString businessId,
                                             QString baseUrl, QString syncCode,
                                             bool* deferredAssets) {
    change.payload = co_await materializeRowAssets(hooks_.assets, change.payload, change.rowId,
                                                   baseUrl, syncCode, change.table);
    if (!rowKeepsAssetMarker(change.payload, change.table)) co_return change;
    const std::string column = syncImageColumn(change.table).toStdString();
    if (change.table == QLatin1String("products")) {
        context_->log(QStringLiteral("Deferred remote products image materialization for row=") +
                      change.rowId);
    } else {
        context_->log(QStringLiteral("Deferred remote business logo materialization for row=") +
                      change.rowId);
        const QString marker =
            QString::fromStdString(change.payload[column].get<std::string>()).trimmed();
        if (hooks_.assets) hooks_.assets->setPendingBusinessLogoAssetRef(marker, businessId);
    }
    // The local image stays as it is until the download succeeds.
    change.payload.erase(column);
    *deferredAssets = true;
    co_return change;
}

namespace {

// Only a change that will write its image downloads it: one of another business, or of a
// row that waits for upload with its own image, is left to the apply step to refuse.
bool writesImage(DbSession& s, const QString& businessId, const PulledChange& change) {
    const QString column = syncImageColumn(change.table);
    if (change.isDelete || column.isEmpty()) return false;
    const sync_row_store::LocalRow local =
        sync_row_store::readLocalRow(s, change.table, change.rowId);
    if (!sync_row_store::isPayloadForBusiness(s, businessId, change.table, change.rowId,
                                              change.payload, local)) {
        return false;
    }
    if (!local.isPending()) return true;
    const auto changedHere = sync_changed_columns::read(s, change.table, change.rowId);
    return changedHere && !changedHere->contains(column);
}

// The rows a page applied by table, each once: a page names hundreds of rows, too many to
// look for each again among those before it.
class AppliedIds {
public:
    void add(const QString& table, const QString& rowId) {
        if (!seen_.insert(Key{table, rowId}).second) return;
        for (auto& [name, ids] : entries_) {
            if (name == table) {
                ids << rowId;
                return;
            }
        }
        entries_.emplace_back(table, QStringList{rowId});
    }
    SyncIdGroups take() { return SyncIdGroups(std::move(entries_)); }

private:
    using Key = std::pair<QString, QString>;
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept {
            return qHashMulti(0, key.first, key.second);
        }
    };
    std::unordered_set<Key, KeyHash> seen_;
    std::vector<std::pair<QString, QStringList>> entries_;
};

// What one page did, applied in one job.
struct AppliedPage {
    SyncIdGroups applied;
    QStringList touched;
    QStringList log;
    bool deferredLocal = false;
    int parked = 0;
    int merged = 0;
    // Kept changes dropped for their age or their number.
    int64_t dropped = 0;
    // The business was marked for a snapshot reconciliation, which brings dropped changes back.
    bool markedForSnapshot = false;
    // A product image or the logo still waits for its download.
    bool markersLeft = false;
    // The business's turn, closed after the page when it was asked to and nothing is left
    // to write after it.
    std::optional<SyncTurnClosed> closed;
};

void addOnce(QStringList& list, const QString& value) {
    if (!list.contains(value)) list << value;
}

// The sales whose open order may need its totals made again, each once, in the order first
// named: every sale and line of a page names one, and a list's own search for each was a
// pass over all those before.
class OpenOrderCandidates {
public:
    void add(const QString& saleId) {
        if (!seen_.contains(saleId)) {
            seen_.insert(saleId);
            ids_ << saleId;
        }
    }
    const QStringList& ids() const { return ids_; }

private:
    QSet<QString> seen_;
    QStringList ids_;
};

void takeOutcome(AppliedPage& page, AppliedIds& appliedIds, OpenOrderCandidates& openOrders,
                 const QString& table, const QString& rowId, const PulledChangeOutcome& outcome) {
    page.log << outcome.log;
    if (outcome.openOrderCandidate) openOrders.add(*outcome.openOrderCandidate);
    for (const QString& touched : outcome.touchedTables) addOnce(page.touched, touched);
    switch (outcome.kind) {
        case PulledChangeOutcome::Kind::applied:
            appliedIds.add(table, rowId);
            break;
        case PulledChangeOutcome::Kind::deferredLocal:
            page.deferredLocal = true;
            break;
        case PulledChangeOutcome::Kind::parked:
            ++page.parked;
            break;
        case PulledChangeOutcome::Kind::merged:
            // Its local columns won over the pulled ones.
            ++page.merged;
            page.deferredLocal = true;
            break;
        case PulledChangeOutcome::Kind::skipped:
            break;
    }
}

// A sale whose balance was settled, or whose order was closed, here and on another till
// before either heard of the other holds the payments of both once the other's come: one
// settling is kept, the same on every device, the other's payments are set aside
// (balance_settlings.h), and the sale is made from the payments kept. A sale pulled again is
// made so too.
void keepOneSettlingOfPulledPayments(DbSession& s, const QString& businessId,
                                     const SyncIdGroups& applied, const QDateTime& now,
                                     AppliedPage& page) {
    QStringList payments;
    QStringList sales;
    for (const auto& [table, ids] : applied.entries()) {
        if (table == QLatin1String("sale_payment_splits")) payments << ids;
        if (table == QLatin1String("sales")) sales << ids;
    }
    try {
        const QStringList changed = s.transaction([&] {
            return balance_settlings::keepOneSettlingAfterPull(s, businessId, payments, sales, now);
        });
        for (const QString& sale : changed) {
            page.log << QStringLiteral(
                            "Sale=%1 was settled on two devices: kept the earlier "
                            "settling, set the other's payments aside")
                            .arg(sale);
        }
        if (!changed.isEmpty()) {
            addOnce(page.touched, QStringLiteral("sale_payment_splits"));
            addOnce(page.touched, QStringLiteral("sales"));
        }
    } catch (const std::exception& e) {
        page.log << QStringLiteral("Settlings of pulled payments not checked: %1")
                        .arg(errorDisplayText(e));
    }
}

// Whether a page that drops kept changes may mark its business for the snapshot that brings
// them back, and whether a mark is owed for changes dropped while it might not.
struct SnapshotMark {
    bool allowed = true;
    bool owed = false;
};

// The page in one transaction, each change behind its own savepoint: the writes, the
// "rows waiting for upload win" test and the synced marks together, so no edit of the user
// lands in between. Then the kept changes whose sale came with the page, the open orders'
// totals and the tombstones of the applied rows.
AppliedPage applyPageInJob(DbSession& s, PreferencesStore& preferences, const QString& businessId,
                           std::vector<PulledChange>& changes, const QDateTime& now, bool caughtUp,
                           int64_t cursor, const std::optional<SyncTurnClose>& close,
                           const SnapshotMark& mark) {
    return s.transaction([&] {
        AppliedPage page;
        AppliedIds appliedIds;
        OpenOrderCandidates openOrders;
        PulledChangeApplier applier(s, businessId, now);
        applier.readPresence(changes);
        // The changes are left whole: the job lets them go once the page is in.
        for (PulledChange& change : changes) {
            const PulledChangeOutcome outcome = applier.apply(change);
            takeOutcome(page, appliedIds, openOrders, change.table, change.rowId, outcome);
        }
        for (const auto& [change, outcome] : applier.applyArrived()) {
            takeOutcome(page, appliedIds, openOrders, change.table, change.rowId, outcome);
        }
        applier.moveStock();
        page.dropped = sync_parked_changes::dropExpired(s, businessId, now);
        // Marked before the drop commits: a till stopped right after it still takes the
        // snapshot that brings the dropped changes back.
        if (mark.allowed && (page.dropped > 0 || mark.owed)) {
            preferences.setBool(BusinessImporter::reconciliationPreferenceKey(businessId), false);
            page.markedForSnapshot = true;
        }
        page.applied = appliedIds.take();
        keepOneSettlingOfPulledPayments(s, businessId, page.applied, now, page);
        // A page that fills the limit has more behind it: an open order may have come
        // without the lines the next page brings, and a total made from part of it would be
        // pushed over the right one. The open orders wait for the page that catches up.
        if (caughtUp) {
            for (const ResultRow& row :
                 s.select(QStringLiteral("SELECT id FROM sales WHERE business_id = ? AND "
                                         "order_status = 'open'"),
                          {businessId})) {
                const SqliteValue* id = row.find(QStringLiteral("id"));
                if (id && std::get_if<QString>(id)) openOrders.add(*std::get_if<QString>(id));
            }
            for (const QString& saleId : openOrders.ids()) {
                // One sale that cannot be re-totalled (a stored value the sale engine cannot
                // read) must not hold the whole business's pull back.
                try {
                    const bool changed = s.transaction([&] {
                        return SaleEngine(s, preferences)
                            .reconcileOpenOrderTotals(businessId, saleId);
                    });
                    if (changed) addOnce(page.touched, QStringLiteral("sales"));
                } catch (const std::exception& e) {
                    page.log << QStringLiteral("Open order totals not reconciled for sale=%1: %2")
                                    .arg(saleId, errorDisplayText(e));
                }
            }
        }
        for (const QString& table : tombstoneTables()) {
            for (const auto& [name, ids] : page.applied.entries()) {
                if (name == table)
                    sync_row_store::markDeleteTombstonesSynced(s, businessId, table, ids);
            }
        }
        page.markersLeft = holdsAssetMarkers(s, businessId);
        // The cursor commits with the rows it stands for: a job of its own flushed the disk
        // as often again as the page, and no moment is left where the page is in and its
        // cursor is not.
        SyncBookkeeping::updatePullCursorIfChanged(s, businessId, cursor, std::nullopt);
        // With no image to fetch, nothing writes between the page and the close of the
        // turn: one transaction and one wait fewer. A close that fails here is undone alone
        // and left to the turn's own job, which meets the failure as it would have.
        if (close && !page.markersLeft) {
            try {
                page.closed = closeSyncTurn(s, *close);
            } catch (const std::exception&) {
                page.closed.reset();
            }
        }
        return page;
    });
}

}  // namespace

Task<bool> SyncPuller::applyPage(QString businessId, QString baseUrl, QString syncCode,
                                 QString nextEndpoint, std::vector<PulledChange> jobs,
                                 size_t records, int64_t stored, int64_t requested,
                                 int64_t serverCursor, int64_t authEpoch, int limit) {
    const bool caughtUp = records < size_t(limit);
    // Caught up: the pages that follow are asked for whole again.
    if (caughtUp) pageLimits_.erase(businessId);

    // Images are downloaded before the page's job, which must not wait for the network;
    // which changes would write theirs is asked in one job.
    bool deferredAssets = false;
    // Most changes name no image at all: those need neither the question nor a download.
    std::vector<PulledChange> probes;
    std::vector<size_t> probed;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].isDelete || !rowNamesImage(jobs[i].payload, jobs[i].table)) continue;
        probes.push_back(jobs[i]);
        probed.push_back(i);
    }
    std::vector<bool> withImages;
    if (!probes.empty()) {
        const QFuture<std::vector<bool>> checking =
            context_->db->run([businessId, probes](DbSession& s) {
                std::vector<bool> out;
                out.reserve(probes.size());
                for (const PulledChange& change : probes)
                    out.push_back(writesImage(s, businessId, change));
                return out;
            });
        withImages = co_await awaitFuture(checking);
    }
    for (size_t k = 0; k < probed.size(); ++k) {
        if (!withImages[k]) continue;
        const size_t i = probed[k];
        jobs[i] = co_await resolveAssets(jobs[i], businessId, baseUrl, syncCode, &deferredAssets);
    }

    context_->throwIfHalted();  // a stopped engine writes nothing
    PreferencesStore* preferences = &context_->db->preferences();
    const QDateTime now = context_->now();
    // A change refused for a row that waits for upload is not asked for again: the local row
    // is the newer one, its push replaces the server's copy and comes back in a later page.
    // Holding the page for it would apply its older copies of other rows again at every pass,
    // and a till whose own rows wait again by then (a sale moves a product's stock) would
    // keep its cursor for good.
    const bool hold = deferredAssets;
    const int64_t cursor = hold ? stored : serverCursor;
    // A logo still to fetch is fetched by the repair after the page, which the close of the
    // turn follows.
    const std::optional<SyncTurnClose> close =
        hooks_.turnClose &&
                !(hooks_.assets && hooks_.assets->pendingBusinessLogoAssetRef(businessId))
            ? hooks_.turnClose(businessId, authEpoch)
            : std::nullopt;
    // Jobs are built before the co_await: GCC 12 destroys the temporaries of a co_await
    // expression twice.
    SnapshotMarks& marks = snapshotMarks_[businessId];
    const SnapshotMark mark{context_->elapsedMs() >= marks.nextAllowedMs, marks.owed};
    const QFuture<AppliedPage> applying =
        context_->db->run([preferences, businessId, jobs = std::move(jobs), now, caughtUp, cursor,
                           close, mark](DbSession& s) mutable {
            AppliedPage page = applyPageInJob(s, *preferences, businessId, jobs, now, caughtUp,
                                              cursor, close, mark);
            // A page's thousands of values cost about as much to free as to read: they are let
            // go on a thread of their own, neither this one nor the one that waits for it.
            QThreadPool::globalInstance()->start([applied = std::move(jobs)] {});
            return page;
        });
    // A full page has more behind it, and the request for them depends only on the cursor
    // this page stores: it is on its way while the page goes in. The answer is used only by
    // the next pull of the business when that sends the very same request.
    if (!caughtUp && !hold && serverCursor != stored) readAhead(businessId, nextEndpoint, syncCode);
    AppliedPage page = co_await awaitFuture(applying);
    closedTurn_ = std::move(page.closed);
    for (const QString& line : page.log) context_->log(line);
    const SyncIdGroups& applied = page.applied;
    const QStringList& touched = page.touched;
    const bool deferredLocal = page.deferredLocal;
    if (page.dropped > 0) {
        context_->log(QStringLiteral("Dropped %1 changes kept aside: older than %2 days or "
                                     "beyond the %3 most recent")
                          .arg(page.dropped)
                          .arg(sync_parked_changes::kKeptDays)
                          .arg(sync_parked_changes::kMostKept));
    }
    noteSnapshotMark(businessId, page.dropped > 0, page.markedForSnapshot);
    if (page.parked > 0 || page.merged > 0) {
        context_->log(QStringLiteral("Pull kept %1 changes aside and merged %2 into rows that "
                                     "wait for upload")
                          .arg(page.parked)
                          .arg(page.merged));
    }

    if (hooks_.notifyTablesUpdated) hooks_.notifyTablesUpdated(touched);
    // The repair would read what the page's job read already, and find nothing to do.
    if (hooks_.assets &&
        (page.markersLeft || hooks_.assets->pendingBusinessLogoAssetRef(businessId))) {
        const QFuture<void> repairing =
            hooks_.assets->repairLocalAssetMarkersForBusiness(businessId, baseUrl, syncCode);
        co_await awaitFuture(repairing);
    }

    lastReach_ = Reach{caughtUp, !hold && serverCursor != stored};
    context_->log(QStringLiteral("Pull applied: %1 cursor=%2 afterCursor=%3 deferred_assets=%4 "
                                 "deferred_local=%5")
                      .arg(applied.countsText())
                      .arg(serverCursor)
                      .arg(requested)
                      .arg(deferredAssets ? QStringLiteral("true") : QStringLiteral("false"),
                           deferredLocal ? QStringLiteral("true") : QStringLiteral("false")));
    co_await awaitFuture(hooks_.checkAuthEpoch(businessId, authEpoch));
    co_return true;
}

void SyncPuller::noteSnapshotMark(const QString& businessId, bool dropped, bool marked) {
    SnapshotMarks& marks = snapshotMarks_[businessId];
    if (marked) {
        const qint64 delay =
            std::min(kSnapshotMarkMaxDelayMs, kSnapshotMarkDelayMs << std::min(marks.marks, 20));
        ++marks.marks;
        marks.nextAllowedMs = context_->elapsedMs() + delay;
        marks.owed = false;
        context_->log(QStringLiteral("Business %1 marked for a snapshot reconciliation: it brings "
                                     "back the changes dropped from those kept aside")
                          .arg(businessId));
    } else if (dropped) {
        marks.owed = true;
    }
}
