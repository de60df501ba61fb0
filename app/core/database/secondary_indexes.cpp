#include "core/database/secondary_indexes.h"

#include "core/database/db_session.h"

namespace {
const QString kNotSynced = QStringLiteral("sync_status <> 'synced'");
const QString kBusiness = QStringLiteral("business_id");
const QString kSyncStatus = QStringLiteral("sync_status");
}  // namespace

QString SecondaryIndex::name() const {
    return QStringLiteral("idx_%1_%2").arg(table, columns.join(QLatin1Char('_')));
}

QString SecondaryIndex::createStatement() const {
    QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                      .arg(name(), table, columns.join(QStringLiteral(", ")));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

const std::vector<SecondaryIndex>& secondaryIndexes() {
    static const std::vector<SecondaryIndex> indexes = {
        {QStringLiteral("sale_items"), {QStringLiteral("sale_id")}, {}},
        {QStringLiteral("sale_payment_splits"), {QStringLiteral("sale_id")}, {}},
        {QStringLiteral("sales"),
         {QStringLiteral("business_id"), QStringLiteral("created_at")},
         {}},
        // The few sales that still owe money, without reading the paid ones: the
        // outstanding balance is summed from this index alone.
        {QStringLiteral("sales"),
         {QStringLiteral("business_id"), QStringLiteral("payment_status"),
          QStringLiteral("order_status"), QStringLiteral("refunded_at"),
          QStringLiteral("balance_amount")},
         {}},
        // The product count and the low-stock count, from the index alone.
        {QStringLiteral("products"),
         {kBusiness, QStringLiteral("is_service"), QStringLiteral("stock_qty"),
          QStringLiteral("tracks_stock")},
         {}},
        {QStringLiteral("stock_adjustments"),
         {QStringLiteral("business_id"), QStringLiteral("created_at")},
         {}},
        {QStringLiteral("stock_adjustments"),
         {QStringLiteral("product_id"), QStringLiteral("created_at")},
         {}},
        {QStringLiteral("expenses"),
         {QStringLiteral("business_id"), QStringLiteral("expense_date")},
         {}},
        // Rows waiting for the sync; after a push they leave the index again. With the
        // business first where the table has one, so the business's own index of the
        // table does not look the better way in.
        {QStringLiteral("products"), {kBusiness, kSyncStatus}, kNotSynced},
        {QStringLiteral("customers"), {kBusiness, kSyncStatus}, kNotSynced},
        {QStringLiteral("sales"), {kBusiness, kSyncStatus}, kNotSynced},
        {QStringLiteral("sale_payment_splits"), {kSyncStatus}, kNotSynced},
        {QStringLiteral("sale_items"), {kSyncStatus}, kNotSynced},
        {QStringLiteral("stock_adjustments"), {kBusiness, kSyncStatus}, kNotSynced},
        {QStringLiteral("expenses"), {kBusiness, kSyncStatus}, kNotSynced},
        // The few products whose image still waits for its download, read by the repair
        // after every pulled page. The repair's query repeats the condition.
        {QStringLiteral("products"), {kBusiness}, QStringLiteral("image LIKE 'sync_asset:%'")},
        // The tombstones a push sends and the synced ones the purge of every pass removes,
        // found without reading the tombstones of every business.
        {QStringLiteral("sync_tombstones"),
         {kBusiness, kSyncStatus, QStringLiteral("deleted_at")},
         {}},
        // The changes kept aside for a row that has just arrived, found by the row's id
        // without reading every kept change of the business.
        {QStringLiteral("sync_parked_changes"),
         {kBusiness, QStringLiteral("parent_table"), QStringLiteral("parent_row_id")},
         {}},
        // The kitchen queue: the few items not yet completed, without reading the items of
        // every past sale. The queue's query repeats the condition.
        {QStringLiteral("sale_items"),
         {QStringLiteral("item_status"), QStringLiteral("sale_id")},
         QStringLiteral("item_status <> 'completed'")},
    };
    return indexes;
}

const QStringList& retiredSecondaryIndexes() {
    // Its columns lead the wider index of the sales that still owe money.
    static const QStringList retired = {QStringLiteral("idx_sales_business_id_payment_status")};
    return retired;
}

void createSecondaryIndexes(DbSession& session) {
    for (const QString& name : retiredSecondaryIndexes()) {
        session.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(name));
    }
    for (const SecondaryIndex& index : secondaryIndexes()) {
        session.execute(index.createStatement());
    }
}
