/*
 * Checks the record of which columns of a waiting row were edited on this device, from which a
 * push can send part of a row instead of the whole. Rows are seeded, marked synced and then edited
 * with plain SQL. No entry means the row goes out whole, while an empty entry means it waits
 * although no pushed column changed. The second test follows one product through push, late edit
 * and tree mark, where each step depends on the state left by the one before.
 */
#include <gtest/gtest.h>

#include "core/database/sync_changed_columns.h"
#include "sync_fixture.h"

using namespace backoffice_test;

namespace {

// The entry of the seeded product, or "<none>".
QString entryOf(TestDb& t, const char* table, const char* id) {
    const auto columns = await(t.db->run([table, id](DbSession& s) {
        return sync_changed_columns::read(s, QString::fromLatin1(table), QString::fromLatin1(id));
    }));
    // Kept apart from an empty set, which joins to "" below.
    if (!columns) return QStringLiteral("<none>");
    QStringList names(columns->begin(), columns->end());
    // Sorted so that the expected text does not depend on the order in which the columns are
    // handed over.
    names.sort();
    return names.join(',');
}

// Marks the single row `id` of `table`, not the whole table.
void syncAll(TestDb& t, const char* table, const char* id) {
    await(t.db->markRowsSyncStatus({QString::fromLatin1(id)}, SyncStatus::synced,
                                   QString::fromLatin1(table)));
}

}  // namespace

// Which columns an edit makes this device's, by how the row came to wait.
TEST(ChangedColumns, EditsOfASyncedRowNameTheirColumnsAndLocalOnlyColumnsNoneAtAll) {
    struct Case {
        const char* name;
        const char* table;
        const char* id;
        std::vector<const char*> edits;
        const char* expected;
    } cases[] = {
        {"a new row is sent whole", "products", "b1-products", {}, "<none>"},
        {"a stock move changes no pushed column",
         "products",
         "b1-products",
         {"UPDATE products SET stock_qty = stock_qty - 1, updated_at = 900"},
         ""},
        {"name and price, twice",
         "products",
         "b1-products",
         {"UPDATE products SET name = 'Green tea', stock_qty = 3",
          "UPDATE products SET price = 1500", "UPDATE products SET name = 'Black tea'"},
         "name,price"},
        {"an edit that writes the same value changes nothing",
         "customers",
         "b1-customers",
         {"UPDATE customers SET name = name"},
         ""},
        {"a sale refunded here",
         "sales",
         "b1-sales",
         {"UPDATE sales SET refunded_at = 1714600000"},
         "refunded_at"},
        {"the recovery confirmation stays local",
         "businesses",
         "b1",
         {"UPDATE businesses SET recovery_code_acknowledged_at = 5, tax_percent = 7.5"},
         "tax_percent"},
    };
    for (const Case& c : cases) {
        TestDb t;
        seedBusinessTree(t, "b1");
        // A case without edits leaves its row as inserted and not yet synced, which is why it has
        // no entry.
        if (!c.edits.empty()) syncAll(t, c.table, c.id);
        // The statements have no WHERE clause; each case has a fresh database with one business,
        // so they reach just the seeded row.
        for (const char* edit : c.edits) t.exec(QString::fromLatin1(edit));
        EXPECT_EQ(entryOf(t, c.table, c.id), QString::fromLatin1(c.expected)) << c.name;
        // The row waits even where the entry is empty, as after the stock move.
        if (!c.edits.empty()) EXPECT_EQ(status(t, c.table, c.id), "pending") << c.name;
    }
}

TEST(ChangedColumns, TheEntryGoesWhenTheRowIsSyncedOrItsTreeIsMarkedPending) {
    TestDb t;
    seedBusinessTree(t, "b1");
    syncAll(t, "products", "b1-products");
    t.exec("UPDATE products SET name = 'Green tea'");
    ASSERT_EQ(entryOf(t, "products", "b1-products"), "name");

    // Handed out for a push and edited again before the answer: it stays pending, with both.
    const auto pending = await(t.db->pendingSyncRowsForBusiness("b1"));
    const auto product = std::find_if(pending.begin(), pending.end(), [](const PendingSyncRow& r) {
        return r.table == QLatin1String("products");
    });
    ASSERT_NE(product, pending.end());
    ASSERT_TRUE(product->changedColumns.has_value());
    EXPECT_EQ(*product->changedColumns, QSet<QString>{"name"});
    t.exec("UPDATE products SET price = 1500");
    // The price was edited after the rows were read, so this mark must not settle the row. The
    // entry keeps the name as well, not just the later edit.
    syncAll(t, "products", "b1-products");
    EXPECT_EQ(status(t, "products", "b1-products"), "pending");
    EXPECT_EQ(entryOf(t, "products", "b1-products"), "name,price");

    // Reading again hands out both edits, so the mark that follows can settle the row and drop its
    // entry.
    await(t.db->pendingSyncRowsForBusiness("b1"));
    syncAll(t, "products", "b1-products");
    EXPECT_EQ(entryOf(t, "products", "b1-products"), "<none>");

    t.exec("UPDATE products SET name = 'Black tea'");
    await(t.db->markBusinessTreePending("b1"));
    EXPECT_EQ(entryOf(t, "products", "b1-products"), "<none>") << "sent whole again";
}
