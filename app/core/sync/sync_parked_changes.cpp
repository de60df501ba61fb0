/*
 * Keeps pulled changes whose parent row is absent in the table sync_parked_changes and hands them
 * back once the parent is there. missingParent names the parent a change lacks, park stores the
 * change under it, and takeArrived or takeArrivedFor later return such changes. Both delete what
 * they return, so the caller then holds the only copy kept here and has to apply it or park it
 * again. The links in kLinks decide which tables take part, and the kept rows are selected per
 * business.
 */
#include "core/sync/sync_parked_changes.h"

#include <QSet>
#include <algorithm>
#include <vector>

#include "core/database/db_session.h"
#include "core/sync/sync_payload.h"

namespace sync_parked_changes {
namespace {

// The changes that can wait for a parent, with the column naming it and the parent's
// table. Every table name here is fixed.
struct ParentLink {
    const char* table;
    const char* column;
    const char* parentTable;
};

// The order matters to queriesOf, which finds a link's queries by its place here. A parent table
// may occur in more than one link, as sales does.
constexpr ParentLink kLinks[] = {
    {"sale_items", "sale_id", "sales"},
    {"sale_payment_splits", "sale_id", "sales"},
    {"stock_adjustments", "product_id", "products"},
};

// The result points into kLinks itself, which queriesOf needs; null means that changes of this
// table never wait.
const ParentLink* linkOf(const QString& table) {
    for (const ParentLink& link : kLinks) {
        if (table == QLatin1String(link.table)) return &link;
    }
    return nullptr;
}

bool exists(DbSession& s, const QString& sql, const QString& id) {
    return s.selectInt(sql, {id}) > 0;
}

// For each link, whether a row of its table, then of its parent's, has an id: made once, as
// a page may ask them of hundreds of rows.
struct LinkQueries {
    QString row;
    QString parent;
};

// The link must be an element of kLinks and not a copy, since its address gives the index: the
// link of stock_adjustments, the third, gives 2.
const LinkQueries& queriesOf(const ParentLink& link) {
    static const std::vector<LinkQueries> queries = [] {
        std::vector<LinkQueries> made;
        for (const ParentLink& each : kLinks) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?");
            made.push_back(
                {sql.arg(QLatin1String(each.table)), sql.arg(QLatin1String(each.parentTable))});
        }
        return made;
    }();
    return queries[size_t(&link - kLinks)];
}

// A missing column, a NULL and a value that is not text all give an empty string.
QString textOf(const ResultRow& row, const char* column) {
    const SqliteValue* value = row.find(QString::fromLatin1(column));
    const auto* text = value ? std::get_if<QString>(value) : nullptr;
    return text ? *text : QString();
}

// The kept changes the rows select, no longer kept, in the rows' order.
std::vector<PulledChange> takeRows(DbSession& s, const std::vector<ResultRow>& rows) {
    std::vector<PulledChange> taken;
    taken.reserve(rows.size());
    for (const ResultRow& row : rows) {
        PulledChange change;
        change.table = textOf(row, "target_table");
        change.rowId = textOf(row, "row_id");
        change.isDelete = textOf(row, "op") == QLatin1String("delete");
        // With exceptions turned off, a kept payload that does not parse becomes a discarded value
        // instead of throwing after earlier rows have already been deleted.
        change.payload = syncPayloadObject(
            SyncJson::parse(textOf(row, "payload").toStdString(), nullptr, false));
        taken.push_back(std::move(change));
        // Deleting by id removes exactly the row just read. The dereference relies on the query
        // having selected the id column, as kKeptColumns does.
        s.execute(QStringLiteral("DELETE FROM sync_parked_changes WHERE id = ?"),
                  {*row.find(QStringLiteral("id"))});
    }
    return taken;
}

// The aliases are the names takeRows looks up, and a query using this list must call the table p.
const QString kKeptColumns = QStringLiteral(
    "p.id AS id, p.target_table AS target_table, p.row_id AS row_id, p.op AS op, p.payload AS "
    "payload");

}  // namespace

// Works from the change alone and does not ask whether the parent exists. An upsert of sale_items
// with the sale_id "s1" gives the table sales and the id "s1".
std::optional<Parent> namedParent(const PulledChange& change) {
    if (change.isDelete) return std::nullopt;
    const ParentLink* link = linkOf(change.table);
    if (!link) return std::nullopt;
    std::optional<QString> parentId = syncJsonString(change.payload, link->column);
    if (!parentId || parentId->isEmpty()) return std::nullopt;
    return Parent{QString::fromLatin1(link->parentTable), std::move(*parentId)};
}

// None means that the change need not wait, for whichever reason. The payload is checked before
// the database is queried, and knownAbsent saves the query for the change's own row when the
// caller knows that it is not there.
std::optional<Parent> missingParent(DbSession& s, const QString& businessId,
                                    const PulledChange& change, bool knownAbsent) {
    if (change.isDelete) return std::nullopt;
    const ParentLink* link = linkOf(change.table);
    if (!link) return std::nullopt;
    const auto named = change.payload.find("business_id");
    if (named != change.payload.end() && !named->is_null()) {
        // A business_id that is not a string or names another business gives none, so the change
        // is not reported as waiting under businessId. A missing, null or empty one passes.
        if (!named->is_string()) return std::nullopt;
        const QString id = QString::fromStdString(named->get<std::string>());
        if (!id.isEmpty() && id != businessId) return std::nullopt;
    }
    const std::optional<QString> parentId = syncJsonString(change.payload, link->column);
    if (!parentId || parentId->isEmpty()) return std::nullopt;
    const LinkQueries& queries = queriesOf(*link);
    // A change to a row that exists already does not wait, even when the parent it names is
    // absent.
    if (!knownAbsent && exists(s, queries.row, change.rowId)) return std::nullopt;
    if (exists(s, queries.parent, *parentId)) return std::nullopt;
    return Parent{QString::fromLatin1(link->parentTable), *parentId};
}

// The change kept earlier for the same row is dropped first, so the newest one replaces it and
// takes a new place in the arrival order. The result is true when nothing was kept for that row
// before.
bool park(DbSession& s, const QString& businessId, const PulledChange& change, const Parent& parent,
          const QDateTime& now) {
    const bool first = drop(s, businessId, change.table, change.rowId) == 0;
    // The time is stored in whole seconds, the unit dropExpired compares with; parking a row again
    // restarts its age.
    s.execute(QStringLiteral("INSERT INTO sync_parked_changes (business_id, target_table, row_id, "
                             "parent_table, parent_row_id, op, payload, parked_at) VALUES (?, ?, "
                             "?, ?, ?, ?, ?, ?)"),
              {businessId, change.table, change.rowId, parent.table, parent.rowId,
               change.isDelete ? QStringLiteral("delete") : QStringLiteral("upsert"),
               QString::fromStdString(change.payload.dump()), int64_t(now.toSecsSinceEpoch())});
    return first;
}

// The number of deleted rows tells park whether a change was kept before.
int drop(DbSession& s, const QString& businessId, const QString& table, const QString& rowId) {
    return s.execute(QStringLiteral("DELETE FROM sync_parked_changes WHERE business_id = ? AND "
                                    "target_table = ? AND row_id = ?"),
                     {businessId, table, rowId});
}

// One query covers all parent tables, so the caller need not know which parents came. The order by
// id returns changes in the order they were kept.
std::vector<PulledChange> takeArrived(DbSession& s, const QString& businessId) {
    QStringList arrived;
    for (const ParentLink& link : kLinks) {
        const QString test = QStringLiteral(
                                 "(p.parent_table = '%1' AND EXISTS (SELECT 1 FROM %1 "
                                 "WHERE %1.id = p.parent_row_id))")
                                 .arg(QLatin1String(link.parentTable));
        // The two links to sales produce the same test, so three links leave two tests.
        if (!arrived.contains(test)) arrived << test;
    }
    // The parentheses around the joined tests are needed: AND binds tighter than OR in SQL, and
    // without them changes of other businesses would be taken too.
    return takeRows(s, s.select(QStringLiteral("SELECT %1 FROM sync_parked_changes p WHERE "
                                               "p.business_id = ? AND (%2) ORDER BY p.id")
                                    .arg(kKeptColumns, arrived.join(QStringLiteral(" OR "))),
                                {businessId}));
}

// The parents are not looked up here: whatever is kept for them is taken and deleted, so the
// caller must pass only parents that have arrived. An empty list asks nothing and returns nothing.
std::vector<PulledChange> takeArrivedFor(DbSession& s, const QString& businessId,
                                         const std::vector<Parent>& parents) {
    std::vector<ResultRow> rows;
    // Holds table and id joined by a zero character, which keeps pairs such as "ab" with "c" and
    // "a" with "bc" apart.
    QSet<QString> asked;
    for (const Parent& parent : parents) {
        // A parent a page brought twice is looked for once.
        const QString key = parent.table + QChar(0) + parent.rowId;
        if (asked.contains(key)) continue;
        asked.insert(key);
        std::vector<ResultRow> kept =
            s.select(QStringLiteral("SELECT %1 FROM sync_parked_changes p WHERE p.business_id = ? "
                                    "AND p.parent_table = ? AND p.parent_row_id = ?")
                         .arg(kKeptColumns),
                     {businessId, parent.table, parent.rowId});
        for (ResultRow& row : kept) rows.push_back(std::move(row));
    }
    // Arrival order, whichever parent came first.
    std::sort(rows.begin(), rows.end(), [](const ResultRow& a, const ResultRow& b) {
        return std::get<int64_t>(*a.find(QStringLiteral("id"))) <
               std::get<int64_t>(*b.find(QStringLiteral("id")));
    });
    return takeRows(s, rows);
}

int64_t count(DbSession& s, const QString& businessId) {
    return s.selectInt(
        QStringLiteral("SELECT COUNT(*) FROM sync_parked_changes WHERE business_id = ?"),
        {businessId});
}

// Limits the kept changes of one business first by age, then by number, and returns how many went
// in both steps together.
int64_t dropExpired(DbSession& s, const QString& businessId, const QDateTime& now) {
    // A change parked exactly at the cutoff stays, since the comparison below is strict.
    const int64_t cutoff = now.toSecsSinceEpoch() - kKeptDays * 86400;
    int64_t dropped = 0;
    const std::vector<SqliteValue> aged = {businessId, cutoff};
    if (s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_parked_changes WHERE "
                                   "business_id = ? AND parked_at < ?)"),
                    aged) != 0) {
        dropped += s.execute(QStringLiteral("DELETE FROM sync_parked_changes WHERE business_id = "
                                            "? AND parked_at < ?"),
                             aged);
    }
    // Counted after the aged changes are gone, so that they do not push out younger ones.
    const int64_t kept = count(s, businessId);
    // With three changes more than kMostKept the LIMIT is 3 and the three lowest ids go; at
    // exactly kMostKept nothing is deleted.
    if (kept > kMostKept) {
        // The oldest go: ids grow with every change kept.
        s.execute(QStringLiteral("DELETE FROM sync_parked_changes WHERE id IN (SELECT id FROM "
                                 "sync_parked_changes WHERE business_id = ? ORDER BY id LIMIT ?)"),
                  {businessId, kept - kMostKept});
        dropped += kept - kMostKept;
    }
    return dropped;
}

}  // namespace sync_parked_changes
