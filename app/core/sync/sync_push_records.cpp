/*
 * Readies waiting rows for a push: repeated rows are collapsed to their latest state, rows are
 * ordered so that parents go before the rows that name them, and each row's operation and JSON
 * payload are worked out. Both the table order and the row sort rest on one comparison built on
 * pushLevel, so a change of level moves both. SyncIdGroups keeps ids by table, for comparing sets
 * of rows and for counts in text.
 */
#include "core/sync/sync_push_records.h"

#include <QHash>
#include <algorithm>

#include "core/database/sync_bookkeeping.h"

namespace {

// A seed payload keeps its logo only when the text starts with this.
const QString kAssetMarker = QStringLiteral("sync_asset:");

}  // namespace

// entries_ and members_ run in parallel: the same index means the same table in both, so they must
// grow together. The list keeps ids in order of first arrival, the set answers whether an id is
// already there; adding an id twice changes nothing.
void SyncIdGroups::add(const QString& table, const QString& id) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first != table) continue;
        if (!members_[i].contains(id)) {
            members_[i].insert(id);
            entries_[i].second << id;
        }
        return;
    }
    entries_.emplace_back(table, QStringList{id});
    members_.push_back(QSet<QString>{id});
}

bool SyncIdGroups::contains(const QString& table, const QString& id) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == table) return members_[i].contains(id);
    }
    return false;
}

// Order is kept, and a table whose ids are all in the other group does not appear in the result,
// since add creates a table only with its first id.
SyncIdGroups SyncIdGroups::without(const SyncIdGroups& other) const {
    SyncIdGroups out;
    for (const auto& [table, ids] : entries_) {
        for (const QString& id : ids) {
            if (!other.contains(table, id)) out.add(table, id);
        }
    }
    return out;
}

QString SyncIdGroups::countsText() const {
    QStringList parts;
    for (const auto& [table, ids] : entries_) {
        parts << QStringLiteral("%1: %2").arg(table).arg(ids.size());
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

std::vector<PendingSyncRow> collapsePendingRows(const std::vector<PendingSyncRow>& rows) {
    if (rows.size() < 2) return rows;
    std::vector<PendingSyncRow> out;
    QHash<QString, size_t> placeOf;
    for (const PendingSyncRow& row : rows) {
        // The zero character keeps table and id apart, so "ab" with "c" and "a" with "bc" do not
        // share a key.
        const QString key = row.table + QChar(0) + row.id;
        const auto it = placeOf.constFind(key);
        if (it == placeOf.constEnd()) {
            placeOf.insert(key, out.size());
            out.push_back(row);
        } else {
            // The later row replaces the earlier one but keeps its place: A1, B, A2 comes out as
            // A2, B. The input must therefore run from oldest to newest.
            out[*it] = row;
        }
    }
    return out;
}

int pushLevel(const QString& table) {
    // The server keeps arrival order and a slice may arrive alone, so every row goes after
    // the rows it names: a sale line after its sale, a sale after its customer and staff
    // member, a product after its category.
    static const QHash<QString, int> levels = {
        {QStringLiteral("business_devices"), 0},
        {QStringLiteral("businesses"), 0},
        {QStringLiteral("categories"), 1},
        {QStringLiteral("customers"), 1},
        {QStringLiteral("payment_methods"), 1},
        {QStringLiteral("restaurant_tables"), 1},
        {QStringLiteral("staff_users"), 1},
        {QStringLiteral("products"), 2},
        {QStringLiteral("sales"), 2},
        {QStringLiteral("expenses"), 3},
        {QStringLiteral("sale_items"), 3},
        {QStringLiteral("sale_payment_splits"), 3},
        {QStringLiteral("stock_adjustments"), 3},
        {QStringLiteral("sync_tombstones"), 4},
    };
    // A table not listed goes last, level with the tombstones, so a new table that others refer to
    // needs an entry above.
    return levels.value(table, 4);
}

namespace {

bool tablePushedBefore(const QString& a, const QString& b) {
    const int levelA = pushLevel(a);
    const int levelB = pushLevel(b);
    if (levelA != levelB) return levelA < levelB;
    // Within a level the name decides, which gives a fixed order and keeps each table's rows
    // together: at level 3, expenses go before sale_items.
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

}  // namespace

QStringList pushTableOrder() {
    QStringList tables = SyncBookkeeping::markableTables();
    std::stable_sort(tables.begin(), tables.end(), tablePushedBefore);
    return tables;
}

std::vector<PendingSyncRow> sortedForPush(std::vector<PendingSyncRow> rows) {
    // Rows of one table compare equal, so the sort has to be stable for them to stay in the order
    // they came in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PendingSyncRow& a, const PendingSyncRow& b) {
                         return tablePushedBefore(a.table, b.table);
                     });
    return rows;
}

SyncJson pendingRowPayload(const PendingSyncRow& row) {
    SyncJson payload = SyncJson::object();
    for (const auto& [column, value] : row.values) {
        payload[column.toStdString()] = syncJsonValue(value);
    }
    return payload;
}

// Only the two tables named below turn a filled deleted_at into a delete. A row of another table
// with that column set still goes as an upsert, with the column in its payload.
QString deriveSyncOperation(const QString& table, const ColumnValues& payload) {
    if (table == QLatin1String("sync_tombstones")) return QStringLiteral("delete");
    if (table == QLatin1String("payment_methods") || table == QLatin1String("expenses")) {
        for (const auto& [column, value] : payload) {
            if (column == QLatin1String("deleted_at") && !isNull(value)) {
                return QStringLiteral("delete");
            }
        }
    }
    return QStringLiteral("upsert");
}

SyncJson seedBusinessPayload(const PendingSyncRow& business, const QString& syncCode,
                             const QString& appType) {
    SyncJson payload = pendingRowPayload(business);
    payload.erase("sync_status");
    payload["sync_code"] = syncJsonText(syncCode);
    payload["app_type"] = syncJsonText(appType);
    const auto logo = payload.find("logo");
    if (logo != payload.end()) {
        // The type is tested first because get<std::string> throws on a value that is not text. A
        // null logo, or text without the marker, is dropped from the payload.
        const bool marker =
            logo->is_string() &&
            QString::fromStdString(logo->get<std::string>()).startsWith(kAssetMarker);
        if (!marker) payload.erase("logo");
    }
    return payload;
}

SyncJson changeRecord(const QString& table, const QString& rowId, const QString& op,
                      SyncJson payload) {
    SyncJson record = SyncJson::object();
    record["table"] = syncJsonText(table);
    record["row_id"] = syncJsonText(rowId);
    record["op"] = syncJsonText(op);
    record["payload"] = std::move(payload);
    return record;
}
