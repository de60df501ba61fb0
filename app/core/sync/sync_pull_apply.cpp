#include "core/sync/sync_pull_apply.h"

#include <sqlite3.h>

#include <QAnyStringView>
#include <algorithm>

#include "core/database/db_session.h"
#include "core/database/sync_bookkeeping.h"
#include "core/database/sync_changed_columns.h"
#include "core/database/sync_unanswered_pushes.h"
#include "core/errors/app_exception.h"
#include "core/errors/sqlite_exception.h"
#include "core/sync/sync_parked_changes.h"
#include "core/sync/sync_payload.h"
#include "core/sync/sync_row_store.h"

namespace {

using Kind = PulledChangeOutcome::Kind;

QString payloadBusinessText(const SyncJson& payload) {
    const auto it = payload.find("business_id");
    if (it == payload.end() || it->is_null()) return QStringLiteral("null");
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// A delete names at most its business: the statement itself is limited to this business,
// so only a payload naming another business is refused here.
bool isDeleteForBusiness(const QString& businessId, const PulledChange& change) {
    if (change.table == QLatin1String("businesses")) return change.rowId == businessId;
    const auto it = change.payload.find("business_id");
    if (it == change.payload.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    const QString named = QString::fromStdString(it->get<std::string>());
    return named.isEmpty() || named == businessId;
}

std::optional<QString> openOrderCandidate(DbSession& s, const PulledChange& change) {
    if (change.table == QLatin1String("sales")) return change.rowId;
    if (change.table != QLatin1String("sale_items")) return std::nullopt;
    const auto saleId = syncJsonString(change.payload, "sale_id");
    if (saleId && !saleId->isEmpty()) return saleId;
    if (!change.isDelete) return std::nullopt;
    const SqliteValue local = s.selectValue(
        QStringLiteral("SELECT sale_id FROM sale_items WHERE id = ? LIMIT 1"), {change.rowId});
    if (const auto* text = std::get_if<QString>(&local)) {
        if (!text->isEmpty()) return *text;
    }
    return std::nullopt;
}

// The statements that keep a row's sync status, for the table whose rows the pull writes on
// its own (a sale's refund made elsewhere). Made once: a text made again is formatted and
// hashed again.
struct StatusStatements {
    QString read;
    QString backTo;
};

StatusStatements statusStatementsFor(const QString& table) {
    return {QStringLiteral("SELECT sync_status FROM %1 WHERE id = ?").arg(table),
            QStringLiteral("UPDATE %1 SET sync_status = ? WHERE id = ? AND sync_status IS NOT ?")
                .arg(table)};
}

const StatusStatements& statusStatements(const QString& table) {
    static const StatusStatements sales = statusStatementsFor(QStringLiteral("sales"));
    if (table == QLatin1String("sales")) return sales;
    throw ArgumentError(QStringLiteral("No kept sync status for table: ") + table);
}

// Runs a write of the pull's own on one row of sales and leaves the row's sync
// status as it was: the update trigger would make a synced or failed row pending, and the
// changed-columns entry the write opened for a synced row is dropped. For writes that follow
// from pulled rows only, which the server holds already.
template <class Write>
void keepingSyncStatus(DbSession& s, const QString& table, const QString& rowId, Write write) {
    const StatusStatements& statements = statusStatements(table);
    const SqliteValue status = s.selectValue(statements.read, {rowId});
    write(status);
    const QString* text = std::get_if<QString>(&status);
    if (!text) return;
    // The entry the write opened for a synced row goes first: with the row waiting and no
    // entry left, putting its status back runs neither trigger. A row of any other status
    // keeps its entry.
    if (*text == QLatin1String("synced")) sync_changed_columns::forgetRow(s, table, rowId);
    s.execute(statements.backTo, {status, rowId, status});
}

// A refund made elsewhere reaches a sale that still waits for upload here.
void mergeRemoteRefund(DbSession& s, const PulledChange& change, PulledChangeOutcome& out) {
    if (change.table != QLatin1String("sales")) return;
    const auto it = change.payload.find("refunded_at");
    if (it == change.payload.end()) return;
    const std::optional<QDateTime> remote = syncToDateTimeOrNull(*it);
    if (!remote) return;
    const auto local = s.selectFirst(
        QStringLiteral("SELECT refunded_at FROM sales WHERE id = ? LIMIT 1"), {change.rowId});
    if (!local || !isNull(*local->find(QStringLiteral("refunded_at")))) return;
    // The update trigger would turn a failed sale pending; the merge leaves its status alone.
    keepingSyncStatus(s, QStringLiteral("sales"), change.rowId, [&](const SqliteValue&) {
        s.execute(QStringLiteral("UPDATE sales SET refunded_at = ? WHERE id = ?"),
                  {int64_t(remote->toSecsSinceEpoch()), change.rowId});
    });
    out.touchedTables << QStringLiteral("sales");
}

// A stock adjustment new to this device, staged until its row is in: the stock follows the
// adjustment, which travels as a row of its own, and moves with the page's others.
struct StagedStockMove {
    QString productId;
    int64_t delta = 0;
    SqliteValue at;
};

std::optional<StagedStockMove> stockMoveOf(const SyncJson& payload, const QDateTime& now) {
    const auto productId = syncJsonString(payload, "product_id");
    if (!productId || productId->isEmpty()) return std::nullopt;
    const auto deltaIt = payload.find("quantity_delta");
    if (deltaIt == payload.end()) return std::nullopt;
    const std::optional<int64_t> delta = syncJsonInteger(*deltaIt);
    if (!delta || *delta == 0) return std::nullopt;
    // Now in seconds only when the adjustment has no time of its own: a local time's seconds
    // cost a read of the system's zone.
    const auto createdIt = payload.find("created_at");
    std::optional<SqliteValue> bound;
    if (createdIt != payload.end()) bound = syncBindValue(*createdIt);
    return StagedStockMove{*productId, *delta,
                           bound ? *bound : SqliteValue(int64_t(now.toSecsSinceEpoch()))};
}

// The payload as the row is written: the local stock is never the server's, and the row
// is the server's copy.
void prepareServerRow(PulledChange& change) {
    SyncJson& row = change.payload;
    if (change.table == QLatin1String("products")) row.erase("stock_qty");
    row["sync_status"] = "synced";
}

// The row as the server has it, over a local row read already and not waiting for upload.
void applyUpsert(DbSession& s, const PulledChange& change, const SyncUpsertBuild& build,
                 const sync_row_store::LocalRow& local, const QDateTime& now,
                 bool entriesOfDeletedRowsPossible, std::optional<StagedStockMove>& stockMove,
                 PulledChangeOutcome& out) {
    const SyncJson& row = change.payload;
    const auto result = sync_row_store::writeServerRow(s, change.table, change.rowId, build, row,
                                                       local, entriesOfDeletedRowsPossible);
    if (result == sync_row_store::UpsertResult::skippedIdMissing) {
        out.log << QStringLiteral("Skip restore row for %1: id missing").arg(change.table);
        return;
    }
    if (result != sync_row_store::UpsertResult::written) return;
    out.touchedTables << change.table;
    if (change.table == QLatin1String("stock_adjustments") && !local.exists) {
        stockMove = stockMoveOf(row, now);
        if (stockMove) out.touchedTables << QStringLiteral("products");
    }
    out.kind = Kind::applied;
}

// The remote copy's columns the local row did not change, written into the row that
// still waits for upload; the row's own changes stay its own.
void mergeIntoWaitingRow(DbSession& s, const PulledChange& change,
                         const QSet<QString>& localColumns, PulledChangeOutcome& out) {
    SyncJson row = SyncJson::object();
    for (auto it = change.payload.begin(); it != change.payload.end(); ++it) {
        const QString column = QString::fromStdString(it.key());
        if (localColumns.contains(column) || column == QLatin1String("sync_status")) continue;
        if (change.table == QLatin1String("products") && column == QLatin1String("stock_qty")) {
            continue;
        }
        row[it.key()] = it.value();
    }
    const QString table = syncTableShape(change.table)->table;
    const SqliteValue status = s.selectValue(
        QStringLiteral("SELECT sync_status FROM %1 WHERE id = ?").arg(table), {change.rowId});
    sync_row_store::upsertFromPayload(s, change.table, row);
    // The write above went through the row's triggers as if made here: the row keeps its
    // status (a failed row stays failed) and its own changed columns. A row the write left
    // as it was holds its status still, and setting it again would turn it pending.
    s.execute(QStringLiteral("UPDATE %1 SET sync_status = ? WHERE id = ? AND sync_status IS "
                             "NOT ?")
                  .arg(table),
              {status, change.rowId, status});
    sync_changed_columns::write(s, change.table, change.rowId, localColumns);
    out.touchedTables << change.table;
    out.kind = Kind::merged;
}

// Columns whose change tells nothing of a person's edit: the row's bookkeeping.
bool isBookkeeping(const QString& column) {
    return column == QLatin1String("sync_status") || column == QLatin1String("updated_at");
}

// The pulled row's own columns as the upsert stores them, bookkeeping left out, of those
// `takes` keeps.
template <class Takes>
QHash<QString, SqliteValue> storedValues(const PulledChange& change, Takes takes) {
    QHash<QString, SqliteValue> out;
    for (auto it = change.payload.begin(); it != change.payload.end(); ++it) {
        const QString column = QString::fromStdString(it.key());
        if (isBookkeeping(column) || !takes(column)) continue;
        if (const auto value = syncStoredValue(change.table, column, it.value())) {
            out.insert(column, *value);
        }
    }
    return out;
}

// Runs `apply` behind a savepoint of its own; a change the database refuses (a constraint)
// or that is malformed is rolled back alone, logged and skipped, so one record never stops a
// page. False for a change so skipped.
template <class F>
bool skippingRefused(DbSession& s, const PulledChange& change, PulledChangeOutcome& out, F apply) {
    try {
        s.transaction(apply);
        return true;
    } catch (const SqliteException& e) {
        if (e.primaryCode() != SQLITE_CONSTRAINT) throw;
        out = PulledChangeOutcome{};
        out.log << QStringLiteral("Skipping change the database refused for table=%1 row=%2: %3")
                       .arg(change.table, change.rowId, e.sqliteMessage());
    } catch (const PlainException& e) {
        out = PulledChangeOutcome{};
        out.log << QStringLiteral("Skipping malformed change for table=%1 row=%2: %3")
                       .arg(change.table, change.rowId, e.message());
    }
    return false;
}

}  // namespace

PulledChangeApplier::PulledChangeApplier(DbSession& s, QString businessId, QDateTime now)
    : s_(s),
      businessId_(std::move(businessId)),
      now_(std::move(now)),
      mayHoldParked_(sync_parked_changes::count(s, businessId_) > 0),
      entriesOfDeletedRowsPossible_(sync_changed_columns::anyEntry(s)),
      serverCopy_(s),
      mayHoldUnanswered_(sync_unanswered_pushes::anyRemembered(s)),
      pushed_(sync_replaced_values::live(s, now_.toMSecsSinceEpoch())) {}

PulledChangeOutcome PulledChangeApplier::apply(PulledChange& change) {
    const bool mayBeParent = !change.isDelete && (change.table == QLatin1String("sales") ||
                                                  change.table == QLatin1String("products"));
    PulledChangeOutcome out = applyOne(change);
    // A row that changes kept aside may wait for: they are looked for once the page is in.
    if (mayBeParent && out.kind == Kind::applied) {
        arrivedParents_.emplace_back(change.table, change.rowId);
    }
    return out;
}

void PulledChangeApplier::readPresence(const std::vector<PulledChange>& changes) {
    QHash<QString, QStringList> named;
    QHash<QString, QSet<QString>> parents;
    for (const PulledChange& change : changes) {
        if (change.rowId.isEmpty() || !syncTableShape(change.table)) continue;
        named[change.table] << change.rowId;
        if (auto parent = sync_parked_changes::namedParent(change)) {
            parents[parent->table].insert(std::move(parent->rowId));
        }
    }
    for (auto it = named.begin(); it != named.end(); ++it) {
        const QSet<QString> held = sync_row_store::existingIds(s_, it.key(), it.value());
        QSet<QString>& absent = absent_[it.key()];
        for (const QString& id : it.value()) {
            if (!held.contains(id)) absent.insert(id);
        }
    }
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        heldParents_.read(s_, it.key(), QStringList(it->cbegin(), it->cend()));
    }
}

PulledChangeOutcome PulledChangeApplier::applyOne(PulledChange& change) {
    DbSession& s = s_;
    const QString& businessId = businessId_;
    PulledChangeOutcome out;
    if (!syncTableShape(change.table)) {
        out.log << (change.isDelete
                        ? QStringLiteral("Delete op ignored for table=%1 row=%2 (no "
                                         "local tombstone support)")
                              .arg(change.table, change.rowId)
                        : QStringLiteral("Skip restore for unknown table: %1").arg(change.table));
        return out;
    }
    // A product's own change comes after the stock moves the page brought before it.
    if (change.table == QLatin1String("products") && stockMoves_.holds(change.rowId)) {
        stockMoves_.apply(s, businessId);
    }
    // Found once: a row known absent is no longer once its change is judged below.
    QSet<QString>* absentOfTable = nullptr;
    QSet<QString>::iterator absentAt;
    if (const auto table = absent_.find(change.table); table != absent_.end()) {
        absentOfTable = &table.value();
        absentAt = absentOfTable->find(change.rowId);
    }
    const bool knownAbsent = absentOfTable && absentAt != absentOfTable->end();
    // A sale or product is read again once a change of its own may have written or
    // deleted it.
    heldParents_.forget(change.table, change.rowId);
    const std::optional<sync_parked_changes::Parent> named =
        sync_parked_changes::namedParent(change);
    const bool parentHeld = named && heldParents_.find(named->table, named->rowId);
    if (const auto parent =
            parentHeld ? std::nullopt
                       : sync_parked_changes::missingParent(s, businessId, change, knownAbsent)) {
        const bool first = s.transaction(
            [&] { return sync_parked_changes::park(s, businessId, change, *parent, now_); });
        mayHoldParked_ = true;
        out.kind = Kind::parked;
        // A server may hand thousands of them, and hand them again: the first few of a page
        // are named, every one is counted in the page's line.
        if (first && namedParked_ < kParkedNamedPerPage) {
            ++namedParked_;
            out.log << QStringLiteral("Kept %1 row=%2 aside until %3 row=%4 arrives")
                           .arg(change.table, change.rowId, parent->table, parent->rowId);
        }
        return out;
    }
    // Everything the tests below ask of the local row, in one read.
    if (knownAbsent) absentOfTable->erase(absentAt);
    sync_row_store::LocalRow local =
        knownAbsent ? sync_row_store::LocalRow{}
                    : sync_row_store::readLocalRow(s, change.table, change.rowId);
    const bool forBusiness = change.isDelete ? isDeleteForBusiness(businessId, change)
                                             : sync_row_store::isPayloadForBusiness(
                                                   s, businessId, change.table, change.rowId,
                                                   change.payload, local, &heldParents_);
    if (!forBusiness) {
        out.log << QStringLiteral(
                       "Skipping cross-business payload for table=%1 row=%2 "
                       "business=%3 payload_business=%4")
                       .arg(change.table, change.rowId, businessId,
                            payloadBusinessText(change.payload));
        return out;
    }
    const auto payloadId = change.payload.find("id");
    if (!change.isDelete && payloadId != change.payload.end() &&
        (!payloadId->is_string() ||
         !QAnyStringView::equal(QUtf8StringView(payloadId->get_ref<const std::string&>()),
                                change.rowId))) {
        out.log << QStringLiteral(
                       "Skipping change whose payload id differs from row_id for "
                       "table=%1 row=%2")
                       .arg(change.table, change.rowId);
        return out;
    }
    out.openOrderCandidate = openOrderCandidate(s, change);
    // A newer change of the row than the copy kept aside, if any.
    if (mayHoldParked_) sync_parked_changes::drop(s, businessId, change.table, change.rowId);
    // This till's own copy of a push whose answer was lost: the push landed. A row not edited
    // since counts as pushed from here on, and the change is judged as for any pushed row;
    // one edited since waits with its newer values, as after an answer.
    std::optional<sync_unanswered_pushes::OwnCopy> ownCopy;
    if (mayHoldUnanswered_ && local.isPending() && !change.isDelete) {
        // A product's stock is never the server's.
        const auto notStock = [&change](const QString& column) {
            return change.table != QLatin1String("products") ||
                   column != QLatin1String("stock_qty");
        };
        ownCopy = sync_unanswered_pushes::ownCopy(s, syncTableShape(change.table)->table,
                                                  change.rowId, storedValues(change, notStock),
                                                  now_.toMSecsSinceEpoch());
        if (ownCopy && ownCopy->unchangedSince) {
            s.transaction([&] { countAsPushed(change, ownCopy->pushedAtMs); });
            out.log << QStringLiteral(
                           "Pulled this device's own copy of %1 row=%2 whose push got no "
                           "answer: counted as pushed")
                           .arg(change.table, change.rowId);
            local = sync_row_store::readLocalRow(s, change.table, change.rowId);
            ownCopy.reset();
        }
    }
    std::vector<sync_replaced_values::Entry> stale;
    if (!pushed_.isEmpty()) {
        if (change.isDelete) {
            if (pushed_.remove(sync_replaced_values::rowKey(change.table, change.rowId)) > 0) {
                sync_replaced_values::forgetRow(s, syncTableShape(change.table)->table,
                                                change.rowId);
            }
        } else {
            stale = takeStaleColumns(change);
        }
    }
    if (local.isPending()) {
        const std::optional<QSet<QString>> localColumns =
            change.isDelete ? std::nullopt
                            : sync_changed_columns::read(s, change.table, change.rowId);
        if (localColumns) {
            skippingRefused(s, change, out, [&] {
                // This till's own copy of a push whose answer was lost, of a row edited since,
                // holds in the columns not changed here what the row held when it went out:
                // older than any other till's copy merged since.
                if (ownCopy) {
                    out.kind = Kind::deferredLocal;
                } else {
                    mergeIntoWaitingRow(s, change, *localColumns, out);
                }
                keepStaleColumns(change, stale, out);
            });
            return out;
        }
        out.kind = Kind::deferredLocal;
        if (!change.isDelete) mergeRemoteRefund(s, change, out);
        return out;
    }
    if (change.isDelete) {
        skippingRefused(s, change, out, [&] {
            entriesOfDeletedRowsPossible_ = true;
            if (sync_row_store::applyDeleteFromPayload(s, businessId, change.table, change.rowId,
                                                       change.payload, now_, out.log)) {
                out.touchedTables << change.table;
                out.kind = Kind::applied;
            }
        });
        return out;
    }
    prepareServerRow(change);
    const SyncUpsertBuild build = buildSyncUpsert(change.table, change.payload, !local.exists);
    // A synced row that holds the change already (most often this device's own push coming
    // back) is left alone: no savepoint, no statement, no trigger. Its outcome is that of a
    // write that changed nothing.
    if (local.status == QLatin1String("synced") &&
        build.outcome == SyncUpsertBuild::Outcome::statement &&
        sync_row_store::holdsAlready(s, build.statement)) {
        if (entriesOfDeletedRowsPossible_) {
            sync_changed_columns::forgetSynced(s, syncTableShape(change.table)->table,
                                               {change.rowId});
        }
        out.touchedTables << change.table;
        out.kind = Kind::applied;
        if (!stale.empty()) {
            skippingRefused(s, change, out, [&] { keepStaleColumns(change, stale, out); });
        }
        return out;
    }
    std::optional<StagedStockMove> stockMove;
    const bool written = skippingRefused(s, change, out, [&] {
        stockMove.reset();
        applyUpsert(s, change, build, local, now_, entriesOfDeletedRowsPossible_, stockMove, out);
        if (out.kind == Kind::applied) keepStaleColumns(change, stale, out);
    });
    if (written && stockMove)
        stockMoves_.add(stockMove->productId, stockMove->delta, stockMove->at);
    return out;
}

std::vector<sync_replaced_values::Entry> PulledChangeApplier::takeStaleColumns(
    PulledChange& change) {
    std::vector<sync_replaced_values::Entry> stale;
    const auto found = pushed_.find(sync_replaced_values::rowKey(change.table, change.rowId));
    if (found == pushed_.end()) return stale;
    sync_replaced_values::PushedRow& pushed = found.value();
    const QString table = syncTableShape(change.table)->table;
    // The pulled row as the upsert stores it, of the columns the server is known to hold.
    std::optional<QHash<QString, SqliteValue>> known =
        sync_replaced_values::known(s_, table, change.rowId);
    const QHash<QString, SqliteValue> pulled = storedValues(
        change, [&known](const QString& column) { return !known || known->contains(column); });
    const auto pulledOf = [&](const QString& column) -> const SqliteValue* {
        const auto it = pulled.constFind(column);
        return it == pulled.cend() ? nullptr : &it.value();
    };
    bool holdsSent = false;
    bool setsBack = false;
    for (const sync_replaced_values::Entry& entry : pushed.columns) {
        const SqliteValue* value = pulledOf(entry.column);
        if (!value) continue;
        if (sync_replaced_values::sameStoredValue(*value, entry.sent)) {
            holdsSent = true;
        } else {
            setsBack = true;
        }
    }
    if (holdsSent && !setsBack) {
        // The server holds what was sent (most often the push's own copy): a copy that
        // sets it back from here on came after it.
        if (!pushed.echoed) {
            pushed.echoed = true;
            sync_replaced_values::markEchoed(s_, table, change.rowId);
        }
    } else if (setsBack && pushed.echoed) {
        // Whether the row changes a column but `column` against the server's copy known here.
        const auto changesAnotherColumn = [&](const QString& column) {
            if (!known) return false;
            for (auto it = pulled.cbegin(); it != pulled.cend(); ++it) {
                if (it.key() == column) continue;
                const auto held = known->constFind(it.key());
                if (held != known->cend() &&
                    !sync_replaced_values::sameStoredValue(it.value(), held.value())) {
                    return true;
                }
            }
            return false;
        };
        for (auto it = pushed.columns.begin(); it != pushed.columns.end();) {
            const SqliteValue* value = pulledOf(it->column);
            if (!value || sync_replaced_values::sameStoredValue(*value, it->sent)) {
                ++it;
                continue;
            }
            const bool backToReplaced = std::any_of(
                it->replaced.begin(), it->replaced.end(), [&](const SqliteValue& replaced) {
                    return sync_replaced_values::sameStoredValue(*value, replaced);
                });
            // Set back alone, it is a person's change; with another column changed, the
            // other till's whole row from before this push.
            if (backToReplaced && changesAnotherColumn(it->column)) {
                stale.push_back(*it);
                ++it;
                continue;
            }
            // A person's change, or a newer one from elsewhere: it stands, and so does
            // whatever follows it.
            sync_replaced_values::forget(s_, table, change.rowId, it->column);
            it = pushed.columns.erase(it);
        }
    }
    // Before the server held what was sent, any copy is older than the push: the push's own
    // copy follows it in the server's order, and the row is taken as it comes.
    if (pushed.columns.empty()) {
        sync_replaced_values::forgetRow(s_, table, change.rowId);
        pushed_.erase(found);
    } else {
        sync_replaced_values::setKnown(s_, table, change.rowId, pulled);
    }
    for (const sync_replaced_values::Entry& entry : stale)
        change.payload.erase(entry.column.toStdString());
    return stale;
}

void PulledChangeApplier::keepStaleColumns(const PulledChange& change,
                                           const std::vector<sync_replaced_values::Entry>& stale,
                                           PulledChangeOutcome& out) {
    if (stale.empty()) return;
    const QString table = syncTableShape(change.table)->table;
    sync_replaced_values::keepAsChangedHere(s_, table, change.rowId, stale);
    QStringList columns;
    for (const sync_replaced_values::Entry& entry : stale) columns << entry.column;
    out.log << QStringLiteral(
                   "Kept %1 of %2 row=%3 over a copy that set it back to the value it replaced; "
                   "pushing it again")
                   .arg(columns.join(QLatin1Char(',')), change.table, change.rowId);
    if (!out.touchedTables.contains(change.table)) out.touchedTables << change.table;
    out.kind = Kind::merged;
}

std::vector<std::pair<PulledChange, PulledChangeOutcome>> PulledChangeApplier::applyArrived() {
    if (!mayHoldParked_ || arrivedParents_.empty()) return {};
    std::vector<sync_parked_changes::Parent> parents;
    parents.reserve(arrivedParents_.size());
    for (auto& [table, rowId] : arrivedParents_) parents.push_back({table, rowId});
    arrivedParents_.clear();
    return applyTaken(sync_parked_changes::takeArrivedFor(s_, businessId_, parents));
}

std::vector<std::pair<PulledChange, PulledChangeOutcome>> PulledChangeApplier::applyAllArrived() {
    if (!mayHoldParked_) return {};
    arrivedParents_.clear();
    return applyTaken(sync_parked_changes::takeArrived(s_, businessId_));
}

std::vector<std::pair<PulledChange, PulledChangeOutcome>> PulledChangeApplier::applyTaken(
    std::vector<PulledChange> taken) {
    std::vector<std::pair<PulledChange, PulledChangeOutcome>> outcomes;
    for (PulledChange& change : taken) {
        PulledChange kept{change.table, change.rowId, change.isDelete, SyncJson::object()};
        PulledChangeOutcome outcome = apply(change);
        outcomes.emplace_back(std::move(kept), std::move(outcome));
    }
    return outcomes;
}

void PulledChangeApplier::countAsPushed(const PulledChange& change, qint64 pushedAtMs) {
    const QString table = syncTableShape(change.table)->table;
    sync_replaced_values::remember(s_, table, {change.rowId}, pushedAtMs);
    sync_unanswered_pushes::forget(s_, table, {change.rowId});
    SyncBookkeeping::markRowsSyncStatus(s_, {change.rowId}, SyncStatus::synced, table);
    if (auto pushed = sync_replaced_values::pushedRow(s_, table, change.rowId)) {
        pushed_.insert(sync_replaced_values::rowKey(change.table, change.rowId),
                       std::move(*pushed));
    }
}

void PulledChangeApplier::moveStock() { stockMoves_.apply(s_, businessId_); }

std::vector<std::pair<PulledChange, PulledChangeOutcome>> applyArrivedParkedChanges(
    DbSession& s, const QString& businessId, const QDateTime& now) {
    PulledChangeApplier applier(s, businessId, now);
    auto outcomes = applier.applyAllArrived();
    applier.moveStock();
    return outcomes;
}
