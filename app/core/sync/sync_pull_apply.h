#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/sync_replaced_values.h"
#include "core/sync/pulled_stock_moves.h"
#include "core/sync/sync_json.h"
#include "core/sync/sync_row_store.h"

class DbSession;

// One change record of a pull page, as read from the reply.
struct PulledChange {
    QString table;
    QString rowId;
    bool isDelete = false;
    SyncJson payload = SyncJson::object();
};

// What applying one change did.
struct PulledChangeOutcome {
    enum class Kind {
        applied,
        // The local row waits for upload and wins: its push replaces the server's copy.
        deferredLocal,
        // Not applied and never will be: another business's row, an unknown table, a
        // malformed value, a refused delete. The cursor may move past it.
        skipped,
        // Kept aside until the row it belongs to arrives (sync_parked_changes.h).
        parked,
        // The local row waits for upload with some columns changed here: the change's other
        // columns were written, the row still waits and its push sends the merged row.
        merged,
    };
    Kind kind = Kind::skipped;
    QStringList touchedTables;
    std::optional<QString> openOrderCandidate;
    QStringList log;
};

// Applies the changes of one page (and the kept changes whose parent arrived) for the
// business inside the caller's job. Each change is judged on one read of its local row; one
// that writes does so behind a savepoint of its own: the write and its synced mark. The
// stock moves of the stock adjustments new to this device are gathered and made together
// (pulled_stock_moves.h) by moveStock, before any change of a product they move. Rethrows
// database failures other than a refused constraint.
class PulledChangeApplier {
public:
    PulledChangeApplier(DbSession& s, QString businessId, QDateTime now);

    // The change's payload is made into the row as written (the caller keeps what is left).
    PulledChangeOutcome apply(PulledChange& change);
    // Reads, in one statement per table, which rows of these changes (to be applied next, in
    // this order) the device does not hold yet, and the sales and products their lines and
    // stock adjustments name: a page of new rows then needs no read of its rows, nor of their
    // parents, one by one.
    void readPresence(const std::vector<PulledChange>& changes);
    // Kept changes whose parent this applier applied, applied as if pulled now, in arrival
    // order. With the change each outcome belongs to (its payload left out).
    std::vector<std::pair<PulledChange, PulledChangeOutcome>> applyArrived();
    // The same for every kept change whose parent is there, however it came.
    std::vector<std::pair<PulledChange, PulledChangeOutcome>> applyAllArrived();
    // Moves the stock of the adjustments applied since the last call: once the page's
    // changes, and the kept ones that followed, are in.
    void moveStock();

private:
    PulledChangeOutcome applyOne(PulledChange& change);
    // The columns this device pushed of which the change is a stale whole-row copy (see
    // sync_replaced_values.h): they are taken out of the change. Notes what the change tells
    // of the others and of the row the server holds.
    std::vector<sync_replaced_values::Entry> takeStaleColumns(PulledChange& change);
    // After the change was written without them: the row waits again with its own values.
    void keepStaleColumns(const PulledChange& change,
                          const std::vector<sync_replaced_values::Entry>& stale,
                          PulledChangeOutcome& out);
    std::vector<std::pair<PulledChange, PulledChangeOutcome>> applyTaken(
        std::vector<PulledChange> taken);
    // The row's push whose answer was lost landed, as its own copy pulled now shows: the row
    // counts as pushed, as if the answer had come (sync_unanswered_pushes.h).
    void countAsPushed(const PulledChange& change, qint64 pushedAtMs);

    DbSession& s_;
    QString businessId_;
    QDateTime now_;
    // Whether the business may have changes kept aside: none at the start of the page and
    // none kept since means there is nothing to drop or take.
    bool mayHoldParked_;
    // Whether an entry of changed columns may name a row that is gone or synced: one existed
    // at the start of the page, or a row was deleted since. Every write of the page drops
    // the entry its triggers open for a synced row, and a merged row stays waiting.
    bool entriesOfDeletedRowsPossible_;
    // By table, rows absent when the page began whose change has not yet been judged: the
    // first change of such a row finds it absent still, since only a change of its own could
    // have written it.
    QHash<QString, QSet<QString>> absent_;
    // The sales and products the page's changes name, as held when the page began; a row is
    // forgotten once a change of its own is judged, and read again by whoever needs it.
    sync_row_store::HeldRows heldParents_;
    // The sales and products applied so far whose kept changes have not been looked for.
    // As (table, id).
    std::vector<std::pair<QString, QString>> arrivedParents_;
    // The page's writes are the server's copy, not edits made here.
    sync_replaced_values::ServerCopyWrites serverCopy_;
    // Whether rows sent without an answer may be remembered: none at the start of the page
    // means none to look for.
    bool mayHoldUnanswered_;
    // What this device pushed of the columns it changed, still remembered, by row.
    QHash<QString, sync_replaced_values::PushedRow> pushed_;
    // Changes kept aside that this applier named in a log line, of at most so many.
    static constexpr int kParkedNamedPerPage = 10;
    int namedParked_ = 0;
    // The stock moves of the adjustments applied and not yet made.
    PulledStockMoves stockMoves_;
};

// Kept changes whose parent has arrived, applied as if pulled now, in arrival order, each
// behind its own savepoint. With the change each outcome belongs to.
std::vector<std::pair<PulledChange, PulledChangeOutcome>> applyArrivedParkedChanges(
    DbSession& s, const QString& businessId, const QDateTime& now);
