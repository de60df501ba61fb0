/*
 * Checks what a device gets when it pulls: which changes, in what order, and how far the cursor
 * moves. Each change takes the next number in the business's history and seeding takes number 1,
 * so the cursors in these tests are counted from there. The fixture's pull leaves out the caller's
 * own changes, which is why tests push as one device and read the result as another. The last two
 * tests cover pulls that must be answered with a reset or an error.
 */
#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

TEST_F(SyncServerTest, PullReturnsOtherDevicesChangesAsPushed) {
    seedBusiness();
    ASSERT_EQ(push(QStringLiteral("d2"), {record("products", "p-1", productRow("p-1"))}).status,
              200);

    const Reply forD2 = pull(QStringLiteral("d2"));
    ASSERT_EQ(forD2.status, 200);
    EXPECT_EQ(forD2.json["ok"], true);
    EXPECT_EQ(forD2.json["reset_required"], false);
    EXPECT_EQ(changeIds(forD2), (std::vector<std::string>{"businesses/b-1"}));
    // The cursor also moves past changes that were left out: d2 receives only change 1 but is told
    // 2, so it won't ask for its own push again.
    EXPECT_EQ(forD2.json["server_cursor"], 2);
    EXPECT_EQ(forD2.json["auth_epoch"], 0);

    // Money stays in major units and times in Unix seconds, byte for byte as pushed.
    const Reply forD1 = pull(QStringLiteral("d1"), 1);
    ASSERT_EQ(changeIds(forD1), (std::vector<std::string>{"products/p-1"}));
    EXPECT_EQ(forD1.json["changes"][0]["op"], "upsert");
    EXPECT_EQ(json_io::dump(forD1.json["changes"][0]["payload"]), json_io::dump(productRow("p-1")));
    // The raw body is searched because parsing could hide a changed number text; the comma after
    // 19.99 rules out extra digits.
    EXPECT_NE(forD1.body.indexOf("\"price\":19.99,"), -1);

    // Without exclude_device_id a device gets its own changes too.
    const Reply all = get(QStringLiteral("sync_pull.php?after_cursor=0&device_id=d1"));
    EXPECT_EQ(changeIds(all), (std::vector<std::string>{"businesses/b-1", "products/p-1"}));
}

TEST_F(SyncServerTest, PullPagesByLimitAndCursor) {
    seedBusiness();
    std::vector<Json> records;
    for (int i = 1; i <= 5; ++i) {
        const QString id = QStringLiteral("p-%1").arg(i);
        records.push_back(record("products", id, productRow(id)));
    }
    ASSERT_EQ(push(QStringLiteral("d1"), records).status, 200);

    // The history holds six changes: b-1 is 1, and p-1 to p-5 are 2 to 6. A limit of 4 ends the
    // first page at p-3, so the page after cursor 4 starts with p-4.
    const Reply first = pull(QStringLiteral("d2"), 0, kCode, 4);
    EXPECT_EQ(changeIds(first).size(), 4u);
    EXPECT_EQ(first.json["server_cursor"], 4);
    const Reply second = pull(QStringLiteral("d2"), 4, kCode, 4);
    EXPECT_EQ(changeIds(second), (std::vector<std::string>{"products/p-4", "products/p-5"}));
    EXPECT_EQ(second.json["server_cursor"], 6);
    // At the end of the history the cursor stays where it is instead of falling back to 0.
    const Reply none = pull(QStringLiteral("d2"), 6);
    EXPECT_TRUE(none.json["changes"].empty());
    EXPECT_EQ(none.json["server_cursor"], 6);
}

// A device applies a pulled stock adjustment to a product it holds; one pushed before its
// product waits on the server until the product arrives, and comes right after it.
TEST_F(SyncServerTest, StockAdjustmentsComeAfterTheirProducts) {
    seedBusiness();
    // The adjustment stands before its product in this batch, yet the history must hold p-1 as 2
    // and sa-1 as 3.
    ASSERT_EQ(push(QStringLiteral("d1"),
                   {record("stock_adjustments", "sa-1", adjustmentRow("sa-1", "p-1")),
                    record("products", "p-1", productRow("p-1"))})
                  .status,
              200);
    const Reply held = push(QStringLiteral("d1"),
                            {record("stock_adjustments", "sa-2", adjustmentRow("sa-2", "p-2"))});
    // A waiting adjustment is reported as applied but has no place in the history yet, so nothing
    // follows change 3.
    EXPECT_EQ(held.json["applied"], Json::parse(R"({"stock_adjustments":["sa-2"]})"));
    EXPECT_EQ(changeIds(pull(QStringLiteral("d2"), 3)), std::vector<std::string>{});

    ASSERT_EQ(push(QStringLiteral("d1"), {record("categories", "c-1", Json::object()),
                                          record("products", "p-2", productRow("p-2"))})
                  .status,
              200);
    // The second batch adds c-1 as 4 and p-2 as 5, and the arrival of p-2 releases sa-2 as 6.
    EXPECT_EQ(
        changeIds(pull(QStringLiteral("d2"))),
        (std::vector<std::string>{"businesses/b-1", "products/p-1", "stock_adjustments/sa-1",
                                  "categories/c-1", "products/p-2", "stock_adjustments/sa-2"}));
}

TEST_F(SyncServerTest, PullFromBeforeTheRetainedHistoryMustReset) {
    seedBusiness();
    ASSERT_EQ(push(QStringLiteral("d1"), {record("products", "p-1", productRow("p-1")),
                                          record("products", "p-2", productRow("p-2"))})
                  .status,
              200);
    // Changes 1 and 2 go and only 3 is left. A device at 1 still needs 2 and must reset; a device
    // at 2 needs only 3 and can carry on.
    business().dropHistoryThrough(2);

    const Reply tooOld = pull(QStringLiteral("d2"), 1);
    ASSERT_EQ(tooOld.status, 200);
    EXPECT_EQ(tooOld.json["reset_required"], true);
    EXPECT_TRUE(tooOld.json["changes"].empty());
    EXPECT_EQ(tooOld.json["server_cursor"], 3);

    const Reply recent = pull(QStringLiteral("d2"), 2);
    EXPECT_EQ(recent.json["reset_required"], false);
    EXPECT_EQ(changeIds(recent), (std::vector<std::string>{"products/p-2"}));
}

TEST_F(SyncServerTest, PullErrors) {
    seedBusiness();
    const Reply unknown = pull(QStringLiteral("d2"), 0, QStringLiteral("UNKNOWN234"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorText(), "unknown sync code");
    // A null code sends no header, which is a bad request (400), unlike a code nobody has (404).
    EXPECT_EQ(pull(QStringLiteral("d2"), 0, QString()).status, 400);
    EXPECT_EQ(get(QStringLiteral("sync_pull.php?after_cursor=-1")).status, 400);
    EXPECT_EQ(get(QStringLiteral("sync_pull.php?after_cursor=x")).status, 400);
    EXPECT_EQ(get(QStringLiteral("sync_pull.php?after_cursor=0&limit=0")).status, 400);
}

}  // namespace
}  // namespace sync_server_test
