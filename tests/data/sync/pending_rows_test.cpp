/*
 * Checks what a push gets to send: the waiting rows of one business, listed parents first, with
 * their values converted for the server. A second business is seeded beside the first in two of
 * the tests to show that its rows stay out. The last test compares the quick question whether
 * anything waits with the full counts, one table and one status at a time. The table order below
 * serves both as the expected listing and as the list of tables to walk through.
 */
#include <gtest/gtest.h>

#include "sync_fixture.h"

using namespace backoffice_test;

namespace {

// Parents stand before the rows that refer to them: sales before sale_items, products before
// stock_adjustments. A newly synced table needs an entry here and a row in seedBusinessTree, since
// the listing is compared exactly.
const QStringList kOrder = {
    "businesses", "business_devices",  "payment_methods", "categories",     "restaurant_tables",
    "products",   "staff_users",       "customers",       "sales",          "sale_payment_splits",
    "sale_items", "stock_adjustments", "expenses",        "sync_tombstones"};

// Gives the first row of the table as a reference into `rows`, so the vector must outlive it. A
// missing table throws, which fails the test with the table's name.
const PendingSyncRow& rowOf(const std::vector<PendingSyncRow>& rows, const QString& table) {
    for (const auto& r : rows) {
        if (r.table == table) return r;
    }
    throw std::runtime_error("no row of " + table.toStdString());
}

// Keeps the columns in the order of the row, which the comparisons below rely on.
QStringList keysOf(const PendingSyncRow& row) {
    QStringList out;
    for (const auto& [name, value] : row.values) out << name;
    return out;
}

}  // namespace

TEST(PendingSyncRows, ListsEveryTableInParentFirstOrderWithMoneyInMajorUnits) {
    TestDb t;
    EXPECT_TRUE(await(t.db->pendingSyncRowsForBusiness("b1")).empty()) << "nothing pending";
    seedBusinessTree(t, "b1");
    seedBusinessTree(t, "b2");

    const auto rows = await(t.db->pendingSyncRowsForBusiness("b1"));
    EXPECT_EQ(tablesOf(rows), kOrder) << "each row once, only the business's own";
    for (const auto& r : rows) EXPECT_EQ(r.id, seededId("b1", r.table)) << r.table.toStdString();

    const PendingSyncRow& sale = rowOf(rows, "sales");
    // The seed stores 1999 minor units, and 1999 / 100 = 19.99.
    EXPECT_EQ(std::get<double>(*sale.value("final_amount")), 19.99);
    // A zero amount must still be a double: std::get throws if the value holds an integer.
    EXPECT_EQ(std::get<double>(*sale.value("tax_amount")), 0.0);
    EXPECT_EQ(std::get<int64_t>(*sale.value("created_at")), 1714572189) << "seconds, as stored";
    EXPECT_EQ(std::get<int64_t>(*sale.value("device_sequence")), 1) << "not money";
    // The column is present and holds null; it is not left out of the row.
    EXPECT_TRUE(isNull(*sale.value("refunded_at")));
    EXPECT_EQ(std::get<QString>(*sale.value("sync_status")), "pending");
    EXPECT_EQ(keysOf(sale).size(), 24);

    const PendingSyncRow& product = rowOf(rows, "products");
    EXPECT_EQ(std::get<double>(*product.value("price")), 12.5);
    EXPECT_EQ(std::get<double>(*product.value("cost_price")), 3.33);
    EXPECT_EQ(std::get<int64_t>(*product.value("is_available")), 1) << "booleans as stored";
    // The discount is converted like money too: 1000 is stored and 10.0 is sent.
    EXPECT_EQ(std::get<double>(*rowOf(rows, "businesses").value("discount_value")), 10.0);
    EXPECT_EQ(std::get<double>(*rowOf(rows, "expenses").value("amount")), 500.0);
    EXPECT_EQ(std::get<int64_t>(*rowOf(rows, "sync_tombstones").value("deleted_at")), 100000)
        << "tombstone times stay milliseconds";

    // The seeded item has no business of its own; the value comes from its sale.
    EXPECT_EQ(keysOf(rowOf(rows, "sale_items")),
              QStringList({"id", "sale_id", "product_id", "quantity", "price", "total",
                           "item_status", "sync_status", "business_id"}))
        << "joined rows carry their sale's business last";
    EXPECT_EQ(std::get<QString>(*rowOf(rows, "sale_payment_splits").value("business_id")), "b1");
    EXPECT_EQ(std::get<double>(*rowOf(rows, "sale_payment_splits").value("amount")), 19.99);
    EXPECT_EQ(
        keysOf(rowOf(rows, "payment_methods")),
        QStringList({"id", "business_id", "name", "sort_order", "deleted_at", "sync_status"}));
}

TEST(PendingSyncRows, SkipsSyncedRowsAndChildrenWithoutTheirSale) {
    TestDb t;
    seedBusinessTree(t, "b1");
    t.exec("UPDATE products SET sync_status = 'synced'");
    t.exec("UPDATE customers SET sync_status = 'failed'");
    // A pending item whose sale is gone is not listed: the join needs the sale.
    t.exec(
        "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) "
        "VALUES ('orphan', 'no-sale', 'p', 1, 1, 1)");
    // A real stored in a money column is cut to whole minor units.
    t.exec("UPDATE expenses SET amount = 1999.7");

    const auto rows = await(t.db->pendingSyncRowsForBusiness("b1"));
    QStringList expected = kOrder;
    // Only the products leave the list. The customers stay although marked failed, and the orphan
    // would show as a second sale_items entry.
    expected.removeAll("products");
    EXPECT_EQ(tablesOf(rows), expected) << "failed rows go out again like pending ones";
    // 1999.7 is cut to 1999 and gives 19.99; rounding would give 20.00.
    EXPECT_EQ(std::get<double>(*rowOf(rows, "expenses").value("amount")), 19.99);
    // Listing rows must leave their status alone, since a push can still fail after the read.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products WHERE sync_status = 'synced'"), 1)
        << "reading marks nothing";
}

// A pass asks whether anything of a business waits before it reads or counts: the answer must
// agree with the counts for a waiting row of any table, a refused one included, and ignore
// every other business's rows.
TEST(PendingSyncRows, WhetherRowsWaitAgreesWithTheCountsForEveryTable) {
    TestDb t;
    seedBusinessTree(t, "b1");
    seedBusinessTree(t, "b2");
    const auto waits = [&] {
        return await(t.db->run(
            [](DbSession& s) { return SyncBookkeeping::hasPendingSyncRowsForBusiness(s, "b1"); }));
    };
    // Touches the rows of b1 alone, so those of b2 stay pending throughout and would show up in a
    // wrong answer.
    const auto markAll = [&](SyncStatus status) {
        await(t.db->run([status](DbSession& s) {
            for (const QString& table : kOrder) {
                SyncBookkeeping::markRowsSyncStatus(s, {seededId("b1", table)}, status, table);
            }
        }));
    };
    // Shows that the question can be answered with yes before the no below is trusted.
    ASSERT_TRUE(waits());
    markAll(SyncStatus::synced);
    EXPECT_FALSE(waits()) << "the other business's rows do not count";
    for (const QString& table : kOrder) {
        for (const SyncStatus status : {SyncStatus::pending, SyncStatus::failed}) {
            // Starts each round with nothing waiting, so the one row marked next accounts for the
            // whole answer. The 14 tables with two statuses give 28 rounds.
            markAll(SyncStatus::synced);
            await(t.db->markRowsSyncStatus({seededId("b1", table)}, status, table));
            const PendingSyncCounts counts = await(t.db->pendingSyncCountsForBusiness("b1"));
            // The row falls under one of the two counts depending on its status, so the sum is 1
            // in both cases.
            EXPECT_EQ(counts.pending + counts.failed, 1) << table.toStdString();
            EXPECT_TRUE(waits()) << table.toStdString() << " "
                                 << syncStatusName(status).toStdString();
        }
    }
}
