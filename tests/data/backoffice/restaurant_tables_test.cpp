/*
 * Exercises restaurant tables through their repository: defaults, numbering, renaming, removal and
 * live lists. A removed table keeps its row and its name, and the other rules follow from that: a
 * removed takeaway is not created again, a rename cannot take a removed name, and creating a
 * removed name brings the old row back. The tests read active() for what users see and raw SQL for
 * the rows behind it.
 */
#include <gtest/gtest.h>

#include "features/tables/data/repositories/restaurant_table_repository_impl.h"
#include "support/backoffice_fixture.h"

namespace {

struct TablesFixture : TestDb {
    RestaurantTableRepositoryImpl repo{db};

    QStringList active(const QString& business = "b1") {
        QStringList out;
        for (const auto& t : await(repo.listActive(business))) {
            out << QStringLiteral("%1:%2").arg(t.tableNumber).arg(t.name);
        }
        return out;
    }
    // Finds removed rows too and does not look at the business, so the answer is clear only while
    // the name occurs once in the whole table.
    QString idOf(const QString& name) {
        return text("SELECT id FROM restaurant_tables WHERE name = ?", {name});
    }
};

}  // namespace

TEST(RestaurantTables, DefaultsComeOnceAndARemovedTakeawayStaysRemoved) {
    TablesFixture f;
    await(f.repo.ensureDefaults("b1"));
    EXPECT_EQ(f.active(), QStringList({"0:Takeaway", "1:Table 1", "2:Table 2"}));
    EXPECT_EQ(f.count("SELECT capacity FROM restaurant_tables WHERE name = 'Takeaway'"), 1);
    EXPECT_EQ(f.count("SELECT capacity FROM restaurant_tables WHERE name = 'Table 1'"), 4);
    await(f.repo.ensureDefaults("b1"));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM restaurant_tables"), 3);

    await(f.repo.remove(f.idOf("Takeaway")));
    await(f.repo.ensureDefaults("b1"));
    EXPECT_EQ(f.active(), QStringList({"1:Table 1", "2:Table 2"}));

    // A business with tables but no takeaway gets only the takeaway.
    f.exec(
        "INSERT INTO restaurant_tables (id, business_id, name, table_number, created_at) "
        "VALUES ('x', 'b2', 'Patio', 5, 1)");
    await(f.repo.ensureDefaults("b2"));
    EXPECT_EQ(f.active("b2"), QStringList({"0:Takeaway", "5:Patio"}));
}

TEST(RestaurantTables, NumbersAreNeverReusedAndRemovedNamesRevive) {
    TablesFixture f;
    for (const char* name : {" Window ", "Bar", "bar"}) await(f.repo.create("b1", name));
    EXPECT_EQ(f.active(), QStringList({"1:Window", "2:Bar", "3:bar"}))
        << "names are trimmed; letter case makes them different";
    EXPECT_FALSE(failureOf(f.repo.create("b1", "Bar ")).isEmpty())
        << "the same trimmed name as an active table";

    const QString bar = f.idOf("Bar");
    await(f.repo.remove(bar));
    await(f.repo.remove(f.idOf("Window")));
    // Numbers 1 and 2 belong to removed tables by now, yet Terrace gets 4, and Bar comes back as 5
    // instead of its old 2. The revived row does keep its id.
    const QString terrace = await(f.repo.create("b1", "Terrace"));
    EXPECT_EQ(terrace, f.idOf("Terrace"));
    EXPECT_EQ(await(f.repo.create("b1", "Bar")), bar) << "the removed row comes back";
    EXPECT_EQ(f.active(), QStringList({"3:bar", "4:Terrace", "5:Bar"}));

    await(f.repo.rename(bar, "  Counter "));
    EXPECT_EQ(
        f.text("SELECT name || '/' || sync_status FROM restaurant_tables WHERE id = ?", {bar}),
        "Counter/pending");
    // Create would revive the removed Window, but a rename cannot, because the name would then
    // belong to two rows.
    EXPECT_FALSE(failureOf(f.repo.rename(bar, "Window")).isEmpty())
        << "a removed table still holds its name";
    EXPECT_EQ(failureOf(f.repo.rename("missing", "X")), "Bad state: Table not found");
    EXPECT_EQ(failureOf(f.repo.remove("missing")), "Bad state: Table not found");
}

TEST(RestaurantTables, EqualNumbersSortByNameInByteOrderAndListsAreLive) {
    TablesFixture f;
    // Ids and insertion order both put the table named b first. Only byte order, where B is 66 and
    // b is 98, gives the order expected below.
    f.exec(
        "INSERT INTO restaurant_tables (id, business_id, name, table_number, created_at) "
        "VALUES ('a', 'b1', 'b', 1, 1), ('b', 'b1', 'B', 1, 1), ('c', 'b1', 'a', 2, 1)");
    Recorder<std::vector<RestaurantTableEntity>> live;
    live.follow(f.repo.watchActive("b1"));
    settle(*f.db);
    ASSERT_EQ(live.last().size(), 3u);
    EXPECT_EQ(live.last()[0].name, "B");
    EXPECT_EQ(live.last()[1].name, "b");
    // This is the id, so the table named b goes and the one named a stays.
    await(f.repo.remove("a"));
    settle(*f.db);
    EXPECT_EQ(live.last().size(), 2u);
}
