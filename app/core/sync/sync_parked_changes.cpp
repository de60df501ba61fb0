#include "core/sync/sync_parked_changes.h"

#include "core/database/db_session.h"
#include "core/sync/sync_payload.h"

namespace sync_parked_changes {
namespace {

bool isSaleLine(const QString& table) {
    return table == QLatin1String("sale_items") || table == QLatin1String("sale_payment_splits");
}

bool exists(DbSession& s, const QString& sql, const QString& id) {
    return s.selectInt(sql, {id}) > 0;
}

QString textOf(const ResultRow& row, const char* column) {
    const SqliteValue* value = row.find(QString::fromLatin1(column));
    const auto* text = value ? std::get_if<QString>(value) : nullptr;
    return text ? *text : QString();
}

}  // namespace

std::optional<Parent> missingParent(DbSession& s, const QString& businessId,
                                    const PulledChange& change) {
    if (change.isDelete || !isSaleLine(change.table)) return std::nullopt;
    const auto named = change.payload.find("business_id");
    if (named != change.payload.end() && !named->is_null()) {
        if (!named->is_string()) return std::nullopt;
        const QString id = QString::fromStdString(named->get<std::string>());
        if (!id.isEmpty() && id != businessId) return std::nullopt;
    }
    const std::optional<QString> saleId = syncJsonString(change.payload, "sale_id");
    if (!saleId || saleId->isEmpty()) return std::nullopt;
    // Table names are the two fixed ones above.
    if (exists(s, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(change.table),
               change.rowId)) {
        return std::nullopt;
    }
    if (exists(s, QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ?"), *saleId)) {
        return std::nullopt;
    }
    return Parent{QStringLiteral("sales"), *saleId};
}

void park(DbSession& s, const QString& businessId, const PulledChange& change, const Parent& parent,
          const QDateTime& now) {
    drop(s, businessId, change.table, change.rowId);
    s.execute(QStringLiteral("INSERT INTO sync_parked_changes (business_id, target_table, row_id, "
                             "parent_table, parent_row_id, op, payload, parked_at) VALUES (?, ?, "
                             "?, ?, ?, ?, ?, ?)"),
              {businessId, change.table, change.rowId, parent.table, parent.rowId,
               change.isDelete ? QStringLiteral("delete") : QStringLiteral("upsert"),
               QString::fromStdString(change.payload.dump()), int64_t(now.toSecsSinceEpoch())});
}

void drop(DbSession& s, const QString& businessId, const QString& table, const QString& rowId) {
    s.execute(QStringLiteral("DELETE FROM sync_parked_changes WHERE business_id = ? AND "
                             "target_table = ? AND row_id = ?"),
              {businessId, table, rowId});
}

std::vector<PulledChange> takeArrived(DbSession& s, const QString& businessId) {
    std::vector<PulledChange> arrived;
    // Every parent so far is a sale.
    const std::vector<ResultRow> rows = s.select(
        QStringLiteral("SELECT p.id AS id, p.target_table AS target_table, p.row_id AS row_id, "
                       "p.op AS op, p.payload AS payload FROM sync_parked_changes p WHERE "
                       "p.business_id = ? AND p.parent_table = 'sales' AND EXISTS (SELECT 1 FROM "
                       "sales WHERE sales.id = p.parent_row_id) ORDER BY p.id"),
        {businessId});
    for (const ResultRow& row : rows) {
        PulledChange change;
        change.table = textOf(row, "target_table");
        change.rowId = textOf(row, "row_id");
        change.isDelete = textOf(row, "op") == QLatin1String("delete");
        change.payload = syncPayloadObject(
            SyncJson::parse(textOf(row, "payload").toStdString(), nullptr, false));
        arrived.push_back(std::move(change));
        s.execute(QStringLiteral("DELETE FROM sync_parked_changes WHERE id = ?"),
                  {*row.find(QStringLiteral("id"))});
    }
    return arrived;
}

int64_t count(DbSession& s, const QString& businessId) {
    return s.selectInt(
        QStringLiteral("SELECT COUNT(*) FROM sync_parked_changes WHERE business_id = ?"),
        {businessId});
}

}  // namespace sync_parked_changes
