#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/sync/sync_json.h"

class DbSession;

// One import of a server snapshot, written a part at a time, each part in a job and a
// transaction of its own, so that a shop of any size is never held whole and the database is
// never held for long. Rows waiting for upload are kept, every written row ends
// synced, sale lines of a sale not yet here wait for it as the pull's do.
//
// The business row comes last (finish): until then the business does not exist on a device
// that joins or recovers it, and a business that is here already keeps its cursor, its
// reconciliation and its stock as they were. An import that fails on the way leaves only
// rows that are the server's own copies, marked synced, which the next import meets again.
struct SnapshotImport {
    QString syncCode;
    // The business the snapshot is imported for (chooseBusiness); none: every row is refused.
    std::optional<QString> business;
    // The business is not on this device yet (a join or a recovery): its rows come before it.
    bool newBusiness = false;
    // The ids the snapshot holds of the tables whose synced rows it removes when missing.
    std::map<QString, QSet<QString>> snapshotIds;
    int count = 0;
    // For a new business, one row written by each batch: its rows are not the device's until
    // its business row is in, and one that is gone by then was removed behind the import's
    // back, so the business would not be whole.
    std::vector<std::pair<QString, QString>> witnesses;
    QStringList importedBusinesses;
    QStringList touchedTables;
    // Lines for the engine's log, taken by the caller after each job.
    QStringList log;

    // The local business that holds the pairing code, else the first business of the
    // snapshot that this device does not have.
    void chooseBusiness(DbSession& s, const std::vector<SyncJson>& businesses);
    // Rows of one table, in one transaction; they are changed on the way.
    void importRows(DbSession& s, const QString& table, std::vector<SyncJson>& rows);
    // The same inside the caller's transaction, which holds many tables' rows: a savepoint
    // of its own would journal every page it touches once more.
    void writeRows(DbSession& s, const QString& table, std::vector<SyncJson>& rows);
    // In one transaction: the businesses rows, the sale lines kept aside whose sale came,
    // the removal of synced rows the snapshot no longer holds (when asked), the one settling
    // kept of each sale, the stock recomputed from the adjustments and the pull cursor.
    // PlainException, with nothing written, when a new business lost rows the import had
    // written.
    void finish(DbSession& s, std::vector<SyncJson>& businesses, int64_t serverCursor,
                bool reconcileMissingSyncedRows);
    // The same for a business this device holds, a part at a time: each call goes on from
    // where the last one stopped, in a transaction of its own, until `makeWay` says a job
    // waits (it is asked after each step: a product's stock, a few thousand sales' settlings,
    // a few hundred removals). True once everything is done, the pull cursor last, so that an
    // import that ends half way is done again whole by the next one. A sale made between two
    // calls is one of the rows every later step sees, as it would be after the import.
    bool finishSome(DbSession& s, std::vector<SyncJson>& businesses, int64_t serverCursor,
                    bool reconcileMissingSyncedRows, const std::function<bool()>& makeWay);

private:
    enum class Step { businessRows, parkedLines, missingRows, settlings, stock, cursor, done };
    // How far finishSome has come.
    struct Progress {
        Step step = Step::businessRows;
        qsizetype business = 0;           // of importedBusinesses
        qsizetype table = 0;              // missingRows: of the tables whose synced rows may go
        std::optional<QStringList> gone;  // missingRows: ids of that table still to remove
        int64_t afterRowid = 0;           // settlings: of sales; stock: of products
    };
    Progress progress_;
    // One step of finishSome, inside its transaction.
    void finishStep(DbSession& s, std::vector<SyncJson>& businesses, int64_t serverCursor,
                    bool reconcileMissingSyncedRows);
    void nextBusiness();
};
