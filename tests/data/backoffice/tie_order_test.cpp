#include <gtest/gtest.h>

#include "core/database/daos/expense_dao.h"
#include "core/database/daos/sale_queries.h"
#include "core/database/daos/stock_adjustment_dao.h"
#include "support/backoffice_fixture.h"

// Lists ordered by a time of whole seconds keep rows of the same second in the order they were
// stored, whichever index the query walks (a descending walk of an index reverses its ties).

namespace {

constexpr int64_t kSecond = 1714572189;

template <class Row>
QStringList idsOf(const std::vector<Row>& rows) {
    QStringList ids;
    for (const Row& row : rows) ids << row.id();
    return ids;
}

}  // namespace

TEST(TieOrder, RowsOfTheSameSecondComeInStorageOrder) {
    TestDb t;
    // Older row first so the newest-first order is visible too; then three rows of one second.
    int64_t sequence = 0;
    for (const char* id : {"old", "a", "b", "c"}) {
        const int64_t when = QString(id) == "old" ? kSecond - 60 : kSecond;
        const std::vector<SqliteValue> args{QString(id), when};
        const std::vector<SqliteValue> saleArgs{QString(id), when, ++sequence};
        t.exec(
            "INSERT INTO expenses (id, business_id, category, amount, expense_date, created_at, "
            "updated_at) "
            "VALUES (?1, 'b1', 'Rent', 100, ?2, ?2, ?2)",
            args);
        t.exec(
            "INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
            "reason_code, created_at) VALUES (?1, 'b1', 'p1', -1, 'pos_sale', ?2)",
            args);
        t.exec(
            "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
            "created_at, device_id, device_code, device_sequence, sale_number) "
            "VALUES (?1, 'b1', 100, 100, 'Cash', ?2, 'd1', 'T1', ?3, ?1)",
            saleArgs);
    }
    const QStringList expected{"a", "b", "c", "old"};

    const auto lists = await(t.db->run([](DbSession& s) {
        return std::vector<QStringList>{
            idsOf(ExpenseDao::listByBusiness(s, "b1")),
            idsOf(StockAdjustmentDao::listByBusiness(s, "b1")),
            idsOf(StockAdjustmentDao::listByProduct(s, "b1", "p1")),
            idsOf(SaleQueries(s).listSalesFiltered("b1", {})),
        };
    }));
    for (const QStringList& ids : lists) EXPECT_EQ(ids, expected);
}
