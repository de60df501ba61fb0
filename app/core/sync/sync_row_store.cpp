#include "core/sync/sync_row_store.h"

#include "core/database/db_session.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sync_changed_columns.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_payload.h"

namespace {

const QString kSaleItems = QStringLiteral("sale_items");
const QString kSplits = QStringLiteral("sale_payment_splits");

bool isSaleLine(const QString& table) { return table == kSaleItems || table == kSplits; }

// The table's own spelling from the synchronised tables' list, so only known names reach SQL text.
QString knownTable(const QString& table) {
    const SyncTableShape* shape = syncTableShape(table);
    if (!shape) throw ArgumentError(QStringLiteral("Unknown sync table: ") + table);
    return shape->table;
}

std::optional<QString> textValue(const SqliteValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    return std::nullopt;
}

std::optional<QString> saleBusiness(DbSession& s, const QString& saleId) {
    if (saleId.isEmpty()) return std::nullopt;
    return textValue(s.selectValue(
        QStringLiteral("SELECT business_id FROM sales WHERE id = ? LIMIT 1"), {saleId}));
}

// The payload's business_id: none when absent or null, the text otherwise; a value of any
// other kind counts as naming a different business.
struct NamedBusiness {
    bool named = false;
    QString id;
};

std::optional<NamedBusiness> payloadBusiness(const SyncJson& payload) {
    const auto it = payload.find("business_id");
    if (it == payload.end() || it->is_null()) return NamedBusiness{};
    if (!it->is_string()) return std::nullopt;
    const QString id = QString::fromStdString(it->get<std::string>());
    if (id.isEmpty()) return NamedBusiness{};
    return NamedBusiness{true, id};
}

}  // namespace

namespace sync_row_store {

bool rowExists(DbSession& s, const QString& table, const QString& rowId) {
    if (rowId.isEmpty()) return false;
    return s.selectInt(
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(knownTable(table)),
               {rowId}) > 0;
}

bool isRowPending(DbSession& s, const QString& table, const QString& rowId) {
    if (rowId.isEmpty()) return false;
    const auto status = textValue(s.selectValue(
        QStringLiteral("SELECT sync_status FROM %1 WHERE id = ? LIMIT 1").arg(knownTable(table)),
        {rowId}));
    return status && (*status == QLatin1String("pending") || *status == QLatin1String("failed"));
}

std::optional<QString> localRowBusiness(DbSession& s, const QString& table, const QString& rowId) {
    if (rowId.isEmpty()) return std::nullopt;
    const QString name = knownTable(table);
    if (name == QLatin1String("businesses")) {
        return rowExists(s, name, rowId) ? std::optional<QString>(rowId) : std::nullopt;
    }
    if (isSaleLine(name)) {
        const auto saleId = textValue(s.selectValue(
            QStringLiteral("SELECT sale_id FROM %1 WHERE id = ? LIMIT 1").arg(name), {rowId}));
        return saleId ? saleBusiness(s, *saleId) : std::nullopt;
    }
    return textValue(s.selectValue(
        QStringLiteral("SELECT business_id FROM %1 WHERE id = ? LIMIT 1").arg(name), {rowId}));
}

bool isPayloadForBusiness(DbSession& s, const QString& businessId, const QString& table,
                          const QString& rowId, const SyncJson& payload) {
    if (table == QLatin1String("businesses")) {
        return rowId == businessId && syncJsonString(payload, "id") == businessId;
    }
    const std::optional<NamedBusiness> named = payloadBusiness(payload);
    if (!named || (named->named && named->id != businessId)) return false;
    const bool exists = rowExists(s, table, rowId);
    if (exists && localRowBusiness(s, table, rowId) != businessId) return false;
    if (isSaleLine(table)) {
        const auto saleId = syncJsonString(payload, "sale_id");
        if (saleId && !saleId->isEmpty()) return saleBusiness(s, *saleId) == businessId;
        return exists;
    }
    return named->named || exists;
}

UpsertResult upsertFromPayload(DbSession& s, const QString& table, const SyncJson& payload) {
    const SyncUpsertBuild build = buildSyncUpsert(table, payload);
    switch (build.outcome) {
        case SyncUpsertBuild::Outcome::unknownTable:
            return UpsertResult::skippedUnknownTable;
        case SyncUpsertBuild::Outcome::noColumns:
            return UpsertResult::skippedNoColumns;
        case SyncUpsertBuild::Outcome::idMissing:
            return UpsertResult::skippedIdMissing;
        case SyncUpsertBuild::Outcome::malformed:
            throw PlainException(
                QStringLiteral("Unsupported value for %1.%2").arg(table, build.badColumn));
        case SyncUpsertBuild::Outcome::statement:
            break;
    }
    const SyncUpsertStatement& statement = build.statement;
    // The id is the payload's own: the row it names is the one that is written.
    const auto* id = std::get_if<QString>(&statement.id);
    const bool exists = id && rowExists(s, table, *id);
    if (exists && !statement.updateSql.isEmpty()) {
        s.execute(statement.updateSql, statement.updateArgs);
    } else if (!exists) {
        s.execute(statement.sql, statement.args);
    }
    return UpsertResult::written;
}

void markWrittenRowSynced(DbSession& s, const QString& table, const QString& rowId) {
    s.execute(QStringLiteral("UPDATE %1 SET sync_status = 'synced' WHERE id = ? AND "
                             "sync_status IS NOT 'synced'")
                  .arg(knownTable(table)),
              {rowId});
    sync_changed_columns::forgetSynced(s, knownTable(table), {rowId});
}

UpsertResult writeServerRow(DbSession& s, const QString& table, const QString& rowId,
                            const SyncJson& payload) {
    const UpsertResult result = upsertFromPayload(s, table, payload);
    if (result == UpsertResult::written) markWrittenRowSynced(s, table, rowId);
    return result;
}

bool applyDeleteFromPayload(DbSession& s, const QString& businessId, const QString& table,
                            const QString& rowId, const SyncJson& payload, const QDateTime& now,
                            QStringList& log) {
    if (table == QLatin1String("payment_methods") || table == QLatin1String("expenses")) {
        const std::optional<NamedBusiness> named = payloadBusiness(payload);
        if (!named || !named->named) {
            log << QStringLiteral("Skip delete op for %1/%2: missing business_id")
                       .arg(table, rowId);
            return false;
        }
        const auto it = payload.find("deleted_at");
        const std::optional<QDateTime> deletedAt =
            it == payload.end() ? std::nullopt : syncToDateTimeOrNull(*it);
        s.execute(QStringLiteral("UPDATE %1 SET deleted_at = ?, sync_status = ? WHERE id = ? AND "
                                 "business_id = ?")
                      .arg(knownTable(table)),
                  {int64_t(deletedAt.value_or(now).toSecsSinceEpoch()), QStringLiteral("synced"),
                   rowId, businessId});
        markWrittenRowSynced(s, table, rowId);
        return true;
    }
    if (table == QLatin1String("products") || table == QLatin1String("categories") ||
        table == QLatin1String("customers")) {
        s.execute(QStringLiteral("DELETE FROM %1 WHERE id = ? AND business_id = ?")
                      .arg(knownTable(table)),
                  {rowId, businessId});
        return true;
    }
    if (table == kSaleItems) {
        s.execute(QStringLiteral("DELETE FROM sale_items WHERE id = ? AND sale_id IN (SELECT id "
                                 "FROM sales WHERE business_id = ?)"),
                  {rowId, businessId});
        return true;
    }
    log << QStringLiteral("Delete op ignored for table=%1 row=%2 (no local tombstone support)")
               .arg(table, rowId);
    return false;
}

void markDeleteTombstonesSynced(DbSession& s, const QString& businessId, const QString& table,
                                const QStringList& ids) {
    executeForIdSlices(s,
                       QStringLiteral("UPDATE sync_tombstones SET sync_status = 'synced' WHERE "
                                      "business_id = ? AND target_table = ? AND target_row_id"),
                       {businessId, table}, ids);
}

}  // namespace sync_row_store
