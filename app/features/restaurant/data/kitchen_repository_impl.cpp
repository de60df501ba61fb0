#include "features/restaurant/data/kitchen_repository_impl.h"

#include <map>

#include "core/database/schema/column_conversions.h"
#include "core/database/schema/companions/sale_items_companion.h"
#include "core/database/schema/rows/sale_item.h"
#include "core/errors/app_exception.h"

namespace {

const SqliteValue& column(const ResultRow& row, const char* name) {
    static const SqliteValue null;
    const SqliteValue* value = row.find(QLatin1String(name));
    return value ? *value : null;
}

// Which table each selected column comes from, for the readers' error messages.
QString tableOf(const char* name) {
    static const std::map<QString, QString> tables = {
        {"item_id", "sale_items"},     {"sale_id", "sale_items"},    {"quantity", "sale_items"},
        {"item_status", "sale_items"}, {"product_name", "products"}, {"staff_name", "staff_users"}};
    const auto it = tables.find(QLatin1String(name));
    return it == tables.end() ? QStringLiteral("sales") : it->second;
}

std::optional<QString> optionalText(const ResultRow& row, const char* name) {
    const SqliteValue& value = column(row, name);
    if (isNull(value)) return std::nullopt;
    return readTextValue(value, tableOf(name), QLatin1String(name));
}

QString text(const ResultRow& row, const char* name) {
    return readTextValue(column(row, name), tableOf(name), QLatin1String(name));
}

int64_t integer(const ResultRow& row, const char* name) {
    return readIntegerValue(column(row, name), tableOf(name), QLatin1String(name));
}

KitchenOrderItem toKitchenOrderItem(const ResultRow& row) {
    KitchenOrderItem item;
    item.itemId = text(row, "item_id");
    item.saleId = text(row, "sale_id");
    item.saleNumber = text(row, "sale_number");
    item.tableLabel = optionalText(row, "table_name");
    if (!item.tableLabel && !isNull(column(row, "table_number"))) {
        item.tableLabel = QStringLiteral("Table %1").arg(integer(row, "table_number"));
    }
    item.productName = text(row, "product_name");
    item.quantity = integer(row, "quantity");
    item.status = kitchenItemStatusFromStored(optionalText(row, "item_status"));
    item.createdAt = readDateTimeValue(column(row, "created_at"), QStringLiteral("sales"),
                                       QStringLiteral("created_at"));
    item.userId = optionalText(row, "user_id");
    item.staffName = optionalText(row, "staff_name");
    return item;
}

}  // namespace

Stream<std::vector<KitchenOrderItem>> KitchenRepositoryImpl::watchItems(QString businessId,
                                                                        bool history, int orders) {
    // Any stored value but "completed" waits in the queue, even one that reads as
    // completed, so it can still be finished. The queue starts from the partial index of
    // the items not yet completed (CROSS JOIN keeps SQLite from walking every sale of the
    // business instead), so a shop with years of sales reads only its few open items.
    // A page of the history walks the business's sales newest first and stops after its
    // orders, so years of served orders are never read to show the last few.
    QString scope;
    std::vector<SqliteValue> args{businessId};
    if (history && orders > 0) {
        scope = QStringLiteral(
            " AND s.id IN (SELECT o.id FROM sales o WHERE o.business_id = ? AND EXISTS "
            "(SELECT 1 FROM sale_items c WHERE c.sale_id = o.id AND c.item_status = 'completed') "
            "ORDER BY o.created_at DESC LIMIT ?)");
        args.push_back(businessId);
        args.push_back(int64_t(orders));
    }
    const QString sql =
        QStringLiteral(
            "SELECT i.id AS item_id, i.sale_id AS sale_id, s.sale_number AS sale_number, "
            "s.table_name AS table_name, s.table_number AS table_number, "
            "p.name AS product_name, i.quantity AS quantity, i.item_status AS item_status, "
            "s.created_at AS created_at, s.user_id AS user_id, u.display_name AS staff_name "
            "FROM sale_items i "
            "%3 sales s ON s.id = i.sale_id "
            "INNER JOIN products p ON p.id = i.product_id "
            "LEFT OUTER JOIN staff_users u ON u.id = s.user_id "
            "WHERE s.business_id = ? AND %1%4 "
            "ORDER BY s.created_at %2, i.id ASC")
            .arg(history ? QStringLiteral("i.item_status = 'completed'")
                         : QStringLiteral("i.item_status <> 'completed'"),
                 history ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                 history ? QStringLiteral("INNER JOIN") : QStringLiteral("CROSS JOIN"), scope);
    return db_.watch({QStringLiteral("sale_items"), QStringLiteral("sales"),
                      QStringLiteral("products"), QStringLiteral("staff_users")},
                     [sql, args](DbSession& s) {
                         std::vector<KitchenOrderItem> items;
                         for (const ResultRow& row : s.select(sql, args)) {
                             items.push_back(toKitchenOrderItem(row));
                         }
                         return items;
                     });
}

QFuture<void> KitchenRepositoryImpl::updateItemStatus(QString businessId, QString itemId,
                                                      KitchenItemStatus status) {
    return db_.run([businessId, itemId, status](DbSession& s) {
        const auto current =
            s.selectFirst(QStringLiteral("SELECT i.item_status AS item_status FROM sale_items i "
                                         "INNER JOIN sales s ON s.id = i.sale_id "
                                         "WHERE i.id = ? AND s.business_id = ?"),
                          {itemId, businessId});
        if (!current) throw StateError(QStringLiteral("Kitchen item not found"));
        const std::optional<QString> stored = optionalText(*current, "item_status");
        if (status < kitchenItemStatusFromStored(stored)) {
            throw StateError(QStringLiteral("Kitchen status cannot move backwards"));
        }
        // An unknown stored value reads as completed but is still written over, so the
        // item can leave the queue.
        if (stored == storedText(status)) return;
        SaleItemsCompanion::Fields advanced;
        advanced.itemStatus = storedText(status);
        advanced.syncStatus = QStringLiteral("pending");
        s.update(SaleItemsCompanion(advanced), QStringLiteral("id = ?"), {itemId});
    });
}
