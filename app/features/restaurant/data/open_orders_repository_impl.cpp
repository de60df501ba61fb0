/*
 * Feeds the list of open orders from the local database as a stream of summaries. One SQL
 * statement joins the open sales of a business to their items and folds the item statuses of a
 * sale into one rank, and each result row then becomes an OpenOrderSummary. The query writes ranks
 * 0 to 3 and the row reader turns them back into statuses by position, so the CASE in the SQL and
 * the order of kitchenItemStatuses() must stay in step.
 */
#include "features/restaurant/data/open_orders_repository_impl.h"

#include <algorithm>

#include "core/database/schema/column_conversions.h"

namespace {

const SqliteValue& column(const ResultRow& row, const char* name) {
    // Static, so the reference returned for a missing column stays valid after the call.
    static const SqliteValue null;
    const SqliteValue* value = row.find(QLatin1String(name));
    return value ? *value : null;
}

const QString kSales = QStringLiteral("sales");

OpenOrderSummary toSummary(const ResultRow& row) {
    OpenOrderSummary order;
    order.saleId = readTextValue(column(row, "id"), kSales, QStringLiteral("id"));
    order.saleNumber =
        readTextValue(column(row, "sale_number"), kSales, QStringLiteral("sale_number"));
    const SqliteValue& tableName = column(row, "table_name");
    const SqliteValue& tableNumber = column(row, "table_number");
    // The name wins over the number: a sale with both "Terrace" and 4 is labelled "Terrace", and
    // one with only the number 4 "Table 4".
    if (!isNull(tableName)) {
        order.tableLabel = readTextValue(tableName, kSales, QStringLiteral("table_name"));
    } else if (!isNull(tableNumber)) {
        order.tableLabel =
            QStringLiteral("Table %1")
                .arg(readIntegerValue(tableNumber, kSales, QStringLiteral("table_number")));
    }
    order.createdAt =
        readDateTimeValue(column(row, "created_at"), kSales, QStringLiteral("created_at"));
    order.finalAmount =
        readMoneyValue(column(row, "final_amount"), kSales, QStringLiteral("final_amount"));
    const SqliteValue& user = column(row, "user_id");
    if (!isNull(user)) order.userId = readTextValue(user, kSales, QStringLiteral("user_id"));
    const SqliteValue& rank = column(row, "kitchen_rank");
    // A sale without items gives one joined row whose i.id is null, so the rank is null and the
    // status stays empty.
    if (!isNull(rank)) {
        const int64_t r =
            readIntegerValue(rank, QStringLiteral("sale_items"), QStringLiteral("item_status"));
        // The rank is the smallest of the items: one ready (2) and one new (0) give 0, the first
        // status.
        order.kitchenStatus = kitchenItemStatuses().at(std::clamp<int64_t>(r, 0, 3));
    }
    return order;
}

}  // namespace

Stream<std::vector<OpenOrderSummary>> OpenOrdersRepositoryImpl::watchOpenOrders(
    QString businessId) {
    // A stored status other than the four reads as completed, as on the kitchen's badge.
    static const QString sql = QStringLiteral(
        "SELECT s.id AS id, s.sale_number AS sale_number, s.table_name AS table_name, "
        "s.table_number AS table_number, s.created_at AS created_at, "
        "s.final_amount AS final_amount, s.user_id AS user_id, "
        "MIN(CASE WHEN i.id IS NULL THEN NULL WHEN i.item_status = 'new' THEN 0 "
        "WHEN i.item_status = 'preparing' THEN 1 WHEN i.item_status = 'ready' THEN 2 "
        "ELSE 3 END) AS kitchen_rank "
        "FROM sales s LEFT OUTER JOIN sale_items i ON i.sale_id = s.id "
        "WHERE s.business_id = ? AND s.order_status = 'open' "
        "GROUP BY s.id ORDER BY s.created_at DESC, s.sale_number DESC, s.id DESC");
    // Items are watched too, as a change of status alone moves the rank.
    return db_.watch({QStringLiteral("sales"), QStringLiteral("sale_items")},
                     [businessId](DbSession& s) {
                         std::vector<OpenOrderSummary> orders;
                         for (const ResultRow& row : s.select(sql, {businessId})) {
                             orders.push_back(toSummary(row));
                         }
                         return orders;
                     });
}
