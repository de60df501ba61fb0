/*
 * Checks how rows are marked synced, failed or pending, and how those marks interact with edits. A
 * database trigger turns an edited row pending, so marking must not set it off, and an edit made
 * while a push is under way must survive the mark that ends the push. Reading the pending rows is
 * part of that order: it fixes the point after which edits count as new. The tests also cover
 * marking a whole business in one transaction and id lists too long for one statement.
 */
#include <gtest/gtest.h>

#include "core/database/daos/product_dao.h"
#include "sync_fixture.h"

using namespace backoffice_test;

namespace {

QString productName(TestDb& t) {
    return t.text("SELECT name FROM products WHERE id = 'b1-products'");
}

// Edits through the DAO with just the id and the name set. A failed ASSERT leaves this helper but
// not the calling test, which goes on to its own checks.
void renameProduct(TestDb& t, const QString& name) {
    ProductsCompanion::Fields f;
    f.id = QStringLiteral("b1-products");
    f.name = name;
    ASSERT_TRUE(await(t.db->productDao().updateProduct(ProductsCompanion(f))));
}

QStringList ids(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* id : list) out << id;
    return out;
}

}  // namespace

TEST(SyncMarks, RefuseUnknownTablesBeforeAnyStatement) {
    TestDb t;
    seedBusinessTree(t, "b1");
    // A table name cannot be bound as a parameter, so it has to match a known one exactly. The
    // list includes an existing table that may not be marked, text that would add a second
    // statement, and a name that differs in case.
    for (const char* table : {"sync_states", "products; DROP TABLE sales", "Products", ""}) {
        EXPECT_EQ(
            failureOf(t.db->markRowsSyncStatus(ids({"b1-products"}), SyncStatus::synced, table)),
            QStringLiteral("Invalid argument(s): Unknown sync table: ") + table);
    }
    EXPECT_EQ(status(t, "products", "b1-products"), "pending");
    // The sales table and its row are still there, so no part of the refused text was run.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM sales"), 1);
    // The empty list returns before the table is checked: even "nope" raises nothing.
    EXPECT_TRUE(failureOf(t.db->markRowsSyncStatus({}, SyncStatus::synced, "nope")).isEmpty())
        << "an empty list does nothing";
}

TEST(SyncMarks, SetTheStatusAndNeverTurnAMarkedRowPendingAgain) {
    TestDb t;
    seedBusinessTree(t, "b1");
    seedBusinessTree(t, "b2");
    const struct {
        const char* table;
        SyncStatus status;
    } cases[] = {{"products", SyncStatus::synced},
                 {"sales", SyncStatus::failed},
                 {"sync_tombstones", SyncStatus::synced}};
    for (const auto& c : cases) {
        const QString mine = QStringLiteral("b1-") + c.table;
        // The second round writes a mark the row already has. That update must not count as an
        // edit, or the row would go from synced back to pending.
        for (int round = 0; round < 2; ++round) {
            // An id without a row is skipped and does not stop the others from being marked.
            await(t.db->markRowsSyncStatus({mine, "unknown-id"}, c.status, c.table));
            EXPECT_EQ(status(t, c.table, mine), syncStatusName(c.status))
                << c.table << " round " << round << ": marking again keeps the mark";
        }
        EXPECT_EQ(status(t, c.table, QStringLiteral("b2-") + c.table), "pending");
    }
    // A later local edit still makes a synced row pending (the file's trigger).
    renameProduct(t, "Green tea");
    EXPECT_EQ(status(t, "products", "b1-products"), "pending");
}

TEST(SyncMarks, AnEditAfterTheReadKeepsTheRowPendingForTheNextPush) {
    TestDb t;
    seedBusinessTree(t, "b1");
    // The result is dropped, but the call matters: it notes what was handed out, so the mark below
    // can tell that the rename came later.
    await(t.db->pendingSyncRowsForBusiness("b1"));
    renameProduct(t, "Green tea");  // while the push is on its way

    // The same two ids go to both tables; each call marks the one that exists there.
    const QStringList pushed = ids({"b1-products", "b1-categories"});
    await(t.db->markRowsSyncStatus(pushed, SyncStatus::synced, "products"));
    await(t.db->markRowsSyncStatus(pushed, SyncStatus::synced, "categories"));
    EXPECT_EQ(status(t, "products", "b1-products"), "pending") << "the edit is not lost";
    EXPECT_EQ(status(t, "categories", "b1-categories"), "synced") << "unedited rows are marked";

    const auto next = await(t.db->pendingSyncRowsForBusiness("b1"));
    const PendingSyncRow* product = nullptr;
    for (const auto& r : next) {
        if (r.table == "products") product = &r;
    }
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(std::get<QString>(*product->value("name")), "Green tea");
    // Nothing changed since the second read, so this time the mark settles the row.
    await(t.db->markRowsSyncStatus(ids({"b1-products"}), SyncStatus::synced, "products"));
    EXPECT_EQ(status(t, "products", "b1-products"), "synced");
    EXPECT_EQ(productName(t), "Green tea");
}

TEST(SyncMarks, RowsWrittenByThePullAreMarkedSynced) {
    TestDb t;
    seedBusinessTree(t, "b1");
    await(t.db->markRowsSyncStatus(ids({"b1-products"}), SyncStatus::synced, "products"));
    // A remote change applied over a synced row, as the pull writes it: the file's trigger
    // turns it pending, and the mark that follows settles it.
    t.exec("UPDATE products SET name = 'Remote', sync_status = 'synced' WHERE id = 'b1-products'");
    // The update sets the status itself, yet a new name on a synced row looks like a local edit to
    // the trigger.
    EXPECT_EQ(status(t, "products", "b1-products"), "pending");
    // Unlike an edit during a push, no read of the pending rows came before, so this mark takes
    // effect at once.
    await(t.db->markRowsSyncStatus(ids({"b1-products"}), SyncStatus::synced, "products"));
    EXPECT_EQ(status(t, "products", "b1-products"), "synced");
}

TEST(SyncMarks, TreeMarkMakesEveryRowOfTheBusinessPendingInOneTransaction) {
    TestDb t;
    seedBusinessTree(t, "b1");
    seedBusinessTree(t, "b2");
    // Taken from the code under test, so a newly markable table is covered here too; it then needs
    // a seeded row, which the checks look up by id.
    const QStringList tables = SyncBookkeeping::markableTables();
    for (const QString& table : tables) {
        // Without a WHERE clause this marks both businesses, so b2 can show that the tree mark
        // leaves it alone.
        t.exec(QStringLiteral("UPDATE %1 SET sync_status = 'synced'").arg(table));
    }
    await(t.db->markBusinessTreePending("b1"));
    for (const QString& table : tables) {
        EXPECT_EQ(status(t, table, seededId("b1", table)), "pending") << table.toStdString();
        EXPECT_EQ(status(t, table, seededId("b2", table)), "synced") << table.toStdString();
    }

    // A failure half-way leaves every row as it was.
    for (const QString& table : tables) {
        t.exec(QStringLiteral("UPDATE %1 SET sync_status = 'synced'").arg(table));
    }
    // RAISE(ABORT) undoes just the statement that met it. Updates made earlier to other tables can
    // be taken back only by the transaction around the whole mark, which the checks on businesses
    // and sales show.
    t.exec(
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.expenses "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(failureOf(t.db->markBusinessTreePending("b1")).isEmpty());
    EXPECT_EQ(status(t, "businesses", "b1"), "synced") << "rolled back";
    EXPECT_EQ(status(t, "sales", "b1-sales"), "synced");
}

TEST(SyncMarks, LongIdListsAreMarkedInSlices) {
    TestDb t;
    t.exec(
        "INSERT INTO businesses (id, name, discount_value, created_at) VALUES ('b1', 'Shop', "
        "0, 100)");
    // More ids than the 999 bound variables older SQLite builds allow in one statement.
    t.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
        "INSERT INTO customers (id, business_id, name, created_at) "
        "SELECT 'c' || i, 'b1', 'C', 100 FROM n");
    QStringList all;
    for (int i = 1; i <= 1200; ++i) all << QStringLiteral("c%1").arg(i);
    await(t.db->markRowsSyncStatus(all, SyncStatus::synced, "customers"));
    // All 1200 must be marked, so no id may be lost where one slice ends and the next begins.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM customers WHERE sync_status = 'synced'"), 1200);
}
