/*
 * Drives the pull half of the sync engine with two devices, t and other, and a test server whose
 * answers can be scripted. Changes enter the server's log through a real push or through
 * injectChange; a pass of a device then pulls them, and the tests read back its rows, sync
 * statuses, stored cursor and log lines. A pass pushes before it pulls, so a test that needs a row
 * to be still waiting when the page arrives makes sync_push.php fail first. The cursor is the
 * measure of progress: it moves past changes that were applied or refused, and stays where it was
 * when a page fails or one of its images is missing.
 */
#include <QFile>

#include "core/sync/sync_pull.h"
#include "support/damaged_files.h"
#include "two_device_fixture.h"

namespace sync_engine_test {
namespace {

using backoffice_test::seedBusinessTree;
using backoffice_test::seededId;

// Offers two starting points. seedOnOwnDeviceAndPush fills the server through a real push of a
// whole tree. serverKnowsBusiness with addKnownBusinessOnOther leaves the server's log empty, so
// the changes a test injects get the cursors 1, 2, 3 and so on, and tests can state cursors as
// plain numbers.
class PullTest : public TwoDeviceTest {
protected:
    // The fixture's device seeds and pushes the whole tree of kBusiness; the other device
    // knows the business row only, synced, so that it takes everything else by pulling.
    void seedOnOwnDeviceAndPush() {
        seedBusinessTree(t, kBusiness);
        // The other device's business row gets the same kCode further down, so the passes of both
        // devices reach one and the same business on the server.
        t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = ? WHERE id = ?"),
               {QString(kCode), QString(kBusiness)});
        runOwnPass();
        ASSERT_TRUE(logged("Sync run completed successfully")) << logs.join('\n').toStdString();
        addKnownBusinessOnOther(kBusiness, /*reconciled=*/false);
    }
    // Unless `reconciled` is false, the one-time snapshot reconciliation counts as done, so
    // that what reaches the device comes by pulling.
    void addKnownBusinessOnOther(const QString& id = kBusiness, bool reconciled = true) {
        // The preference key is made from the business id, so a mark set for one business says
        // nothing about another on the same device.
        if (reconciled) {
            other.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(id), true);
        }
        // The status is given as 'synced' so that the row is not itself waiting for upload; left
        // pending, it would go to the server in the push that comes before the pull.
        other.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                                  "sync_enabled, sync_code, sync_status) VALUES (?, 'Shop', 1000, "
                                  "100, 1, ?, 'synced')"),
                   {id, QString(kCode)});
    }
    // A server that knows kBusiness without any device having pushed.
    void serverKnowsBusiness() { server.state().createBusiness(kBusiness, kCode); }
    int64_t otherInt(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        return other.count(sql, args);
    }
};

// A start-up pass asks from the stored cursor less 10, held at zero: 25 gives 15, 11 gives 1, and
// 7 gives 0 and not -3. Outside start-up the stored cursor is used as it is, so 25 stays 25.
TEST(PullCursorTest, TheStartUpPassLooksBackTenChanges) {
    struct Case {
        int64_t stored;
        bool startup;
        int64_t requested;
    } cases[] = {{25, true, 15}, {7, true, 0},    {10, true, 0},
                 {11, true, 1},  {25, false, 25}, {0, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(SyncPuller::requestedCursor(c.stored, c.startup), c.requested)
            << c.stored << (c.startup ? " startup" : "");
    }
}

// Takes one tree through both directions: t pushes and the other device pulls, the other device
// then edits and pushes and t pulls, and last an adjustment made on t moves the stock on the other
// device. Each direction is checked on the receiving device's own tables, not on the server.
TEST_F(PullTest, TwoDevicesConvergeThroughTheServerBothWays) {
    seedOnOwnDeviceAndPush();
    runOtherPass();
    ASSERT_TRUE(otherLogged("Sync run completed successfully")) << otherTrace();

    const QString product = seededId(kBusiness, "products");
    const QString sale = seededId(kBusiness, "sales");
    const QString customer = seededId(kBusiness, "customers");
    // Amounts are whole minor units in a device's tables and major units in the payloads, so the
    // 1250 expected here stands for 12.5 on the way. A conversion made twice or left out would
    // show as a factor of 100.
    EXPECT_EQ(otherInt("SELECT price FROM products WHERE id = ?", {product}), 1250);
    EXPECT_EQ(otherInt("SELECT cost_price FROM products WHERE id = ?", {product}), 333);
    EXPECT_EQ(otherInt("SELECT final_amount FROM sales WHERE id = ?", {sale}), 1999);
    EXPECT_EQ(otherInt("SELECT amount FROM sale_payment_splits WHERE sale_id = ?", {sale}), 1999);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {sale}), 1);
    EXPECT_EQ(otherInt("SELECT amount FROM expenses"), 50000);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM customers WHERE id = ?", {customer}), 1);
    // The pulled adjustment of +3 moved the new product's stock from its default.
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = ?", {product}), 3);
    EXPECT_EQ(otherStatus("sales", sale), "synced");
    // The cursor can only equal the server's last one if the pass took the whole log and held
    // nothing back. The log line checked next says the same for images and for rows waiting on
    // this device.
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
    EXPECT_TRUE(otherLogged("deferred_assets=false deferred_local=false")) << otherTrace();

    // The other device refunds the sale, deletes the customer, changes a setting and adds
    // a product; the fixture's device takes all of it in its next pass.
    other.exec(QStringLiteral("UPDATE sales SET refunded_at = 1714600000 WHERE id = ?"), {sale});
    // The raw DELETE is paired with a tombstone queued for the same row. The tombstone is what
    // carries the deletion to the server, since the row itself is no longer there to be sent.
    other.exec(QStringLiteral("DELETE FROM customers WHERE id = ?"), {customer});
    await(other.db->queueSyncDeleteTombstone(kBusiness, customer, QStringLiteral("customers")));
    other.exec(QStringLiteral("UPDATE businesses SET tax_percent = 7.5 WHERE id = ?"),
               {QString(kBusiness)});
    other.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, cost_price, "
                              "created_at, updated_at) VALUES ('p-new', ?, 'Cake', 450, 100, 200, "
                              "200)"),
               {QString(kBusiness)});
    runOtherPass();
    ASSERT_TRUE(otherLogged("Sync run completed successfully")) << otherTrace();

    // The log of t still holds the completion line of the seeding pass, which would satisfy the
    // check below even if this pass failed.
    logs.clear();
    runOwnPass();
    EXPECT_TRUE(logged("Sync run completed successfully")) << logs.join('\n').toStdString();
    EXPECT_EQ(t.count("SELECT refunded_at FROM sales WHERE id = ?", {sale}), 1714600000);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM customers WHERE id = ?", {customer}), 0);
    // std::get throws when the value holds another type, so this line also shows that the
    // percentage came back as a real and not as text or a rounded integer.
    EXPECT_DOUBLE_EQ(std::get<double>(t.value("SELECT tax_percent FROM businesses")), 7.5);
    EXPECT_EQ(t.count("SELECT price FROM products WHERE id = 'p-new'"), 450);
    EXPECT_EQ(status("products", "p-new"), "synced");
    EXPECT_EQ(status("sales", sale), "synced");
    EXPECT_EQ(await(t.db->lastPulledCursorForBusiness(kBusiness)), serverBusiness()->lastCursor);

    // A stock adjustment made here moves the other device's stock by its pull.
    const int64_t before = otherInt("SELECT stock_qty FROM products WHERE id = ?", {product});
    // Only the adjustment is written; the stock on t is left as it is. What the test follows is
    // the adjustment's way to the other device, where the pull has to turn it into a change of
    // stock.
    t.exec(QStringLiteral("INSERT INTO stock_adjustments (id, business_id, product_id, "
                          "quantity_delta, reason_code, created_at) VALUES ('adj-2', ?, ?, 2, "
                          "'purchase', 300)"),
           {QString(kBusiness), product});
    // The order of the two passes matters: t has to push before the other device pulls. The other
    // way round, the adjustment would reach the other device only in a later pass.
    runOwnPass();
    runOtherPass();
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = ?", {product}), before + 2);
    // The product's time becomes the adjustment's created_at, 300, and not the time at which the
    // pull ran.
    EXPECT_EQ(otherInt("SELECT updated_at FROM products WHERE id = ?", {product}), 300);
}

// The device pushes first and pulls after: another device's older copy comes in the page
// before this device's own newer one, so both end on the copy the server holds last.
TEST_F(PullTest, TwoDevicesEditingOneRowBothEndOnTheServersLastCopy) {
    seedOnOwnDeviceAndPush();
    runOtherPass();
    const QString customer = seededId(kBusiness, "customers");
    const QString product = seededId(kBusiness, "products");
    other.exec(QStringLiteral("UPDATE customers SET name = 'Theirs' WHERE id = ?"), {customer});
    other.exec(QStringLiteral("UPDATE products SET name = 'Their tea', price = 900 WHERE id = ?"),
               {product});
    runOtherPass();
    // These edits are made before t has pulled the other device's copies. The next pass of t
    // therefore puts 'Mine' behind 'Theirs' in the server's log and then pulls a page with both in
    // that order. Changing the order of the passes would change which copy wins.
    t.exec(QStringLiteral("UPDATE customers SET name = 'Mine' WHERE id = ?"), {customer});
    t.exec(QStringLiteral("UPDATE products SET name = 'My tea', price = 1100 WHERE id = ?"),
           {product});
    runOwnPass();
    runOtherPass();

    EXPECT_EQ(serverRow("customers", customer)->at("name"), "Mine");
    EXPECT_EQ(serverRow("products", product)->at("name"), "My tea");
    // Equal values are not enough: a row that ended right but was left waiting would be pushed
    // again in the next pass. Hence each device is also checked for rows that are not synced.
    for (TestDb* device : {&t, &other}) {
        EXPECT_EQ(device->text("SELECT name FROM customers WHERE id = ?", {customer}), "Mine");
        EXPECT_EQ(device->text("SELECT name || ' ' || price FROM products WHERE id = ?", {product}),
                  "My tea 1100");
        EXPECT_EQ(device->count("SELECT COUNT(*) FROM customers WHERE sync_status != 'synced'"), 0);
        EXPECT_EQ(device->count("SELECT COUNT(*) FROM products WHERE sync_status != 'synced'"), 0);
    }
}

// A name may begin with U+FEFF, once or twice, as a pasted or imported text does: it reaches
// the server and the other till whole, and comes back whole with the other till's later
// change of the price. Checked as the stored bytes, so no reading can hide a lost mark.
TEST_F(PullTest, ANameBeginningWithZeroWidthNoBreakSpacesKeepsThemBothWays) {
    struct Case {
        const char* id;
        int marks;
    };
    const Case cases[] = {{"p-one-mark", 1}, {"p-two-marks", 2}};
    addBusiness();
    for (const Case& c : cases) {
        t.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, created_at, "
                              "updated_at) VALUES (?, ?, ?, 1250, 100, 100)"),
               {QString::fromLatin1(c.id), QString(kBusiness),
                QString(c.marks, QChar(0xFEFF)) + QStringLiteral("Tea")});
    }
    const auto storedName = [](TestDb& till, const char* id) {
        return till.text(QStringLiteral("SELECT hex(name) FROM products WHERE id = ?"),
                         {QString::fromLatin1(id)});
    };
    // U+FEFF is EF BB BF in UTF-8 and "Tea" is 54 65 61, so a name with two marks is stored as
    // EFBBBFEFBBBF546561.
    const auto expectedHex = [](int marks) {
        return QStringLiteral("EFBBBF").repeated(marks) + QStringLiteral("546561");
    };
    // The local write is checked before anything is synced, so that a mark missing later can be
    // put down to the way through the server and not to the insert.
    for (const Case& c : cases) ASSERT_EQ(storedName(t, c.id), expectedHex(c.marks)) << c.id;

    runOwnPass();
    addKnownBusinessOnOther();
    runOtherPass();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Json* row = serverRow("products", QString::fromLatin1(c.id));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value("name", std::string()),
                  QByteArray("\xEF\xBB\xBF").repeated(c.marks).toStdString() + "Tea");
        EXPECT_EQ(storedName(other, c.id), expectedHex(c.marks)) << otherTrace();
        other.exec(QStringLiteral("UPDATE products SET price = 900 WHERE id = ?"),
                   {QString::fromLatin1(c.id)});
    }
    runOtherPass();
    runOwnPass();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(t.count("SELECT price FROM products WHERE id = ?", {QString::fromLatin1(c.id)}),
                  900)
            << "the other till's change came back";
        EXPECT_EQ(storedName(t, c.id), expectedHex(c.marks)) << logs.join('\n').toStdString();
        EXPECT_EQ(storedName(other, c.id), expectedHex(c.marks));
    }
}

// Its own pushes come back in the page: they change nothing, move no stock a second time and
// are not pushed again.
TEST_F(PullTest, ADevicesOwnPushComesBackWithoutMovingStockOrGoingOutAgain) {
    seedOnOwnDeviceAndPush();
    const QString product = seededId(kBusiness, "products");
    // Read after the seeding pass, in which t has already pulled its own tree back. The adjustment
    // inserted next does not touch stock_qty, so a pull that counted it would show as two more
    // than this value.
    const int64_t stock = t.count("SELECT stock_qty FROM products WHERE id = ?", {product});
    t.exec(QStringLiteral("INSERT INTO stock_adjustments (id, business_id, product_id, "
                          "quantity_delta, reason_code, created_at) VALUES ('adj-2', ?, ?, 2, "
                          "'purchase', 300)"),
           {QString(kBusiness), product});
    runOwnPass();
    // The line shows that the adjustment really came back in the page. Without it, an unchanged
    // stock could also mean that nothing was pulled.
    ASSERT_TRUE(logged("Pull applied: {stock_adjustments: 1}")) << logs.join('\n').toStdString();
    EXPECT_EQ(t.count("SELECT stock_qty FROM products WHERE id = ?", {product}), stock);
    EXPECT_EQ(await(t.db->lastPulledCursorForBusiness(kBusiness)), serverBusiness()->lastCursor);

    const int64_t serverCursor = serverBusiness()->lastCursor;
    // Goes through each table that markableTables names. A single row left pending or failed would
    // go out with the next pass and move the server's cursor, which is compared further down.
    for (const QString& table : SyncBookkeeping::markableTables()) {
        EXPECT_EQ(countWhere(table, "pending") + countWhere(table, "failed"), 0)
            << table.toStdString();
    }
    runOwnPass();
    // The start-up pass steps back ten changes and so asks again for changes this device has
    // applied before, where the plain pass ahead of it starts at the end of the log. Neither may
    // move the stock or send anything.
    runOwnPass(/*startup=*/true);
    EXPECT_EQ(serverBusiness()->lastCursor, serverCursor);
    EXPECT_EQ(t.count("SELECT stock_qty FROM products WHERE id = ?", {product}), stock);
}

// Covers both halves of a merge into a waiting sale. The pulled refund goes into the row while the
// local table name and the failed status stay; the push of the next pass then sends the merged
// row.
TEST_F(PullTest, ARefundReachesASaleThatWaitsForUploadWhosePushThenWins) {
    seedOnOwnDeviceAndPush();
    runOtherPass();
    const QString sale = seededId(kBusiness, "sales");
    other.exec(QStringLiteral("UPDATE sales SET refunded_at = 1714600000 WHERE id = ?"), {sale});
    runOtherPass();

    // The local edit cannot be pushed: the sale stays failed through the pull.
    t.exec(QStringLiteral("UPDATE sales SET table_name = 'Terrace' WHERE id = ?"), {sale});
    // The fault answers one push only. The pull of the same pass still runs, which is how the
    // refund meets a sale that is not yet on the server, and the next pass finds the push working
    // again.
    server.faults().set("sync_push.php", {.status = 500, .times = 1});
    runOwnPass();
    EXPECT_EQ(status("sales", sale), "failed");  // the merge leaves the status alone
    EXPECT_EQ(t.count("SELECT refunded_at FROM sales WHERE id = ?", {sale}), 1714600000);
    EXPECT_EQ(t.text("SELECT table_name FROM sales WHERE id = ?", {sale}), "Terrace");
    // The flag reports that a change met a row waiting for upload. Unlike a deferred image, it
    // does not hold the page back, as the cursor check after it shows.
    EXPECT_TRUE(logged("deferred_local=true"));
    // The page is not asked for again: the local sale is the newer one.
    EXPECT_EQ(await(t.db->lastPulledCursorForBusiness(kBusiness)), serverBusiness()->lastCursor);

    // Its push carries the edit and the merged refund to the server.
    runOwnPass();
    EXPECT_EQ(status("sales", sale), "synced");
    EXPECT_EQ(serverRow("sales", sale)->at("table_name"), "Terrace");
    EXPECT_EQ(serverRow("sales", sale)->at("refunded_at"), 1714600000);
}

// A change held back for a row that waits for upload used to keep the page's cursor, so the
// next pull applied the page again: its older copy of another row then replaced what this
// device had changed and pushed since.
TEST_F(PullTest, AHeldBackChangeNeverBringsOlderCopiesBackOverLaterLocalChanges) {
    seedOnOwnDeviceAndPush();
    runOtherPass();
    const QString sale = seededId(kBusiness, "sales");
    const QString customer = seededId(kBusiness, "customers");
    // Another till sends its (unrefunded) copy of the sale, and a new name of a customer that
    // this device has renamed too but not pushed yet.
    injectChange("sales", sale, "upsert", *serverRow("sales", sale));
    injectChange(
        "customers", customer, "upsert",
        Json{{"id", customer.toStdString()}, {"business_id", kBusiness}, {"name", "Theirs"}});
    other.exec(QStringLiteral("UPDATE customers SET name = 'Mine' WHERE id = ?"), {customer});
    // Keeps the new name from going out in this pass, so that the customer is still waiting when
    // 'Theirs' arrives in the page.
    server.faults().set("sync_push.php", {.status = 500, .times = 1});
    runOtherPass();
    EXPECT_TRUE(otherLogged("deferred_local=true")) << otherTrace();

    // The sale is refunded here; the push takes the refund and the name to the server.
    other.exec(QStringLiteral("UPDATE sales SET refunded_at = 1714600000 WHERE id = ?"), {sale});
    // The first of these passes pushes the refund and the name and leaves both rows synced. If the
    // old page came again after that, no waiting status would protect the rows from its older
    // copies, which is why a second pass follows before the checks.
    runOtherPass();
    runOtherPass();

    EXPECT_EQ(otherInt("SELECT refunded_at FROM sales WHERE id = ?", {sale}), 1714600000);
    EXPECT_EQ(serverRow("sales", sale)->at("refunded_at"), 1714600000);
    EXPECT_EQ(other.text("SELECT name FROM customers WHERE id = ?", {customer}), "Mine");
    EXPECT_EQ(serverRow("customers", customer)->at("name"), "Mine");
    EXPECT_EQ(otherStatus("sales", sale), "synced");
}

// The merge fills in a refund that is missing, as in the tests before, but does not replace one
// that is there: the waiting sale has 500, the pulled copy brings 900, and 500 stays.
TEST_F(PullTest, ALocalRefundIsKeptWhenTheRemoteSaleHasAnother) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    other.exec(QStringLiteral("INSERT INTO sales (id, business_id, total_amount, final_amount, "
                              "tax_amount, payment_method, created_at, refunded_at, device_id, "
                              "device_code, device_sequence, sale_number) VALUES ('s1', ?, 100, "
                              "100, 0, 'Cash', 100, 500, 'd', 'T1', 1, 'T1-1')"),
               {QString(kBusiness)});
    // The push has to fail so that the sale is still a waiting row when the copy with 900 arrives.
    // A sale that had gone out would be synced by then, and the case of two refunds would not be
    // tested.
    server.faults().set("sync_push.php", {.status = 500});
    injectChange("sales", "s1", "upsert",
                 Json{{"id", "s1"}, {"business_id", kBusiness}, {"refunded_at", 900}});
    runOtherPass();
    EXPECT_EQ(otherInt("SELECT refunded_at FROM sales WHERE id = 's1'"), 500);
}

// Ownership is settled by more than the payload's business_id: the owner of the local row with the
// same id counts too, and a row that hangs on a sale goes by the owner of that sale. The injected
// changes each break this in a different place, apart from c1, which has to pass, and a1, which is
// stored but moves no stock.
TEST_F(PullTest, ChangesForOtherBusinessesOrTheirRowsAreNeverApplied) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    // A second business on the device, not synchronised, sharing nothing with kBusiness.
    other.exec(
        QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                       "sync_status) VALUES ('b2', 'Other', 0, 100, 'synced')"));
    other.exec(QStringLiteral("INSERT INTO customers (id, business_id, name, created_at, "
                              "sync_status) VALUES ('shared', 'b2', 'Theirs', 100, 'synced'), "
                              "('c1', ?, 'Mine', 100, 'synced')"),
               {QString(kBusiness)});
    other.exec(
        QStringLiteral("INSERT INTO products (id, business_id, name, price, cost_price, "
                       "stock_qty, created_at, updated_at, sync_status) VALUES ('p-b2', "
                       "'b2', 'Tea', 100, 50, 5, 100, 100, 'synced')"));
    other.exec(
        QStringLiteral("INSERT INTO sales (id, business_id, total_amount, final_amount, "
                       "tax_amount, payment_method, created_at, sync_status, device_id, "
                       "device_code, device_sequence, sale_number) VALUES ('s-b2', 'b2', 100, "
                       "100, 0, 'Cash', 100, 'synced', 'd', 'T1', 1, 'T1-1')"));

    const Json b1 = kBusiness;
    // The payload claims kBusiness, but the local row with this id belongs to b2. The local owner
    // decides, so neither the name nor the business_id changes.
    injectChange("customers", "shared", "upsert",
                 Json{{"id", "shared"}, {"business_id", b1}, {"name", "Hijack"}});
    // There is no business_id in the payload and no local row of this id to take an owner from, so
    // no row is made.
    injectChange("customers", "loose", "upsert", Json{{"id", "loose"}, {"name", "No owner"}});
    // This payload names no business either, but the local c1 belongs to kBusiness. That is enough
    // for it to be applied, in contrast to 'loose' before it.
    injectChange("customers", "c1", "upsert", Json{{"id", "c1"}, {"name", "Renamed"}});
    injectChange("customers", "c2", "upsert",
                 Json{{"id", "c2"}, {"business_id", "b2"}, {"name", "Foreign"}});
    // A sale line carries no business of its own in its payload. It follows its sale, and s-b2
    // belongs to b2, so the line is refused.
    injectChange("sale_items", "i1", "upsert",
                 Json{{"id", "i1"},
                      {"sale_id", "s-b2"},
                      {"product_id", "p-b2"},
                      {"quantity", 1},
                      {"price", 1.0},
                      {"total", 1.0}});
    // The sale 'nowhere' is not on this device, so there is no owner to be found for the split and
    // it is not stored.
    injectChange(
        "sale_payment_splits", "sp1", "upsert",
        Json{{"id", "sp1"}, {"sale_id", "nowhere"}, {"method_name", "Cash"}, {"amount", 1.0}});
    // For the businesses table the row's own id is what has to match: a pass for kBusiness may not
    // rename b2.
    injectChange("businesses", "b2", "upsert", Json{{"id", "b2"}, {"name", "Taken over"}});
    // A delete is held to the same rule as an upsert. The payload says kBusiness, the local
    // product belongs to b2, and the product stays.
    injectChange("products", "p-b2", "delete", Json{{"business_id", b1}, {"deleted_at", 100}});
    injectChange("customers", "shared", "delete", Json{{"deleted_at", 100}});
    injectChange("stock_adjustments", "a1", "upsert",
                 Json{{"id", "a1"},
                      {"business_id", b1},
                      {"product_id", "p-b2"},
                      {"quantity_delta", 4},
                      {"reason_code", "purchase"},
                      {"created_at", 300}});
    runOtherPass();

    EXPECT_EQ(other.text("SELECT name FROM customers WHERE id = 'shared'"), "Theirs");
    EXPECT_EQ(other.text("SELECT business_id FROM customers WHERE id = 'shared'"), "b2");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM customers WHERE id IN ('loose', 'c2')"), 0);
    EXPECT_EQ(other.text("SELECT name FROM customers WHERE id = 'c1'"), "Renamed");
    EXPECT_EQ(otherStatus("customers", "c1"), "synced");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_items"), 0);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_payment_splits"), 0);
    EXPECT_EQ(other.text("SELECT name FROM businesses WHERE id = 'b2'"), "Other");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products WHERE id = 'p-b2'"), 1);
    // The adjustment is kBusiness's own row, but it moves no stock of another business.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM stock_adjustments WHERE id = 'a1'"), 1);
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'p-b2'"), 5);
    EXPECT_EQ(otherStatus("products", "p-b2"), "synced");
    // Both businesses in this line are b1, so the payload alone would have been accepted. The
    // refusal comes from the local row, which belongs to b2.
    EXPECT_TRUE(
        otherLogged("Skipping cross-business payload for table=customers row=shared "
                    "business=b1 payload_business=b1"))
        << otherTrace();
    EXPECT_TRUE(otherLogged("Skipping cross-business payload for table=businesses row=b2"));
    // Nothing of it waits: the cursor moves past the refused changes.
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
    EXPECT_EQ(otherLastError(), "<null>");
}

// Puts two sets of rules into one page: how values are converted for their columns, and what a
// delete does in each table. A payment method stays as a row with deleted_at set, a category is
// removed, and staff users and sales are kept as if no delete had come.
TEST_F(PullTest, ValuesAreStoredByTheTablesRulesAndDeletesByTheirKind) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    const Json b1 = kBusiness;
    other.exec(QStringLiteral("INSERT INTO payment_methods (id, business_id, name, sync_status) "
                              "VALUES ('pm1', ?, 'Card', 'synced')"),
               {QString(kBusiness)});
    other.exec(QStringLiteral("INSERT INTO categories (id, business_id, name, created_at, "
                              "sync_status) VALUES ('cat1', ?, 'Food', 100, 'synced')"),
               {QString(kBusiness)});
    other.exec(QStringLiteral("INSERT INTO staff_users (id, business_id, display_name, role, "
                              "pin_salt, pin_hash, created_at, sync_status) VALUES ('st1', ?, "
                              "'Ann', 'admin', 's', 'h', 100, 'synced')"),
               {QString(kBusiness)});

    // Traced through the checks below: 19.99 is stored as 1999, and 0.005 is half a minor unit and
    // is rounded up to 1. The text "n/a" is stored as it came, the order status "parked" becomes
    // "closed", and the column the table does not have is passed over without costing the row.
    injectChange("sales", "s1", "upsert",
                 Json{{"id", "s1"},
                      {"business_id", b1},
                      {"total_amount", 19.99},
                      {"final_amount", 19.99},
                      {"tax_amount", "n/a"},
                      {"discount_amount", 0.005},
                      {"payment_method", "Cash"},
                      {"created_at", 100},
                      {"order_status", "parked"},
                      {"device_id", "d"},
                      {"device_code", "T2"},
                      {"device_sequence", 1},
                      {"sale_number", "T2-1"},
                      {"unknown_column", 1}});
    // The pull does not write sync_states. The text x must not turn up as this device's own last
    // error, which is read back below.
    injectChange("sync_states", "b1", "upsert", Json{{"business_id", b1}, {"last_error", "x"}});
    // The payload's deleted_at becomes the time in the row, so the device holds the moment of the
    // deletion and not that of the pull.
    injectChange("payment_methods", "pm1", "delete",
                 Json{{"business_id", b1}, {"deleted_at", 1714600000}});
    // No deleted_at comes with this one. A category is removed outright, so there is no column
    // that would need the time.
    injectChange("categories", "cat1", "delete", Json{{"business_id", b1}});
    injectChange("staff_users", "st1", "delete", Json{{"business_id", b1}});
    // Comes after the upsert of s1 in the same page, so the sale is there when its delete arrives
    // and the ignored delete can be told from a row that was never written.
    injectChange("sales", "s1", "delete", Json{{"business_id", b1}});
    runOtherPass();

    EXPECT_EQ(otherInt("SELECT final_amount FROM sales WHERE id = 's1'"), 1999) << otherTrace();
    EXPECT_EQ(otherInt("SELECT discount_amount FROM sales WHERE id = 's1'"), 1);
    EXPECT_EQ(other.text("SELECT tax_amount FROM sales WHERE id = 's1'"), "n/a");
    EXPECT_EQ(other.text("SELECT order_status FROM sales WHERE id = 's1'"), "closed");
    EXPECT_TRUE(otherLogged("Skip restore for unknown table: sync_states"));
    EXPECT_EQ(other.text("SELECT last_error FROM sync_states WHERE business_id = 'b1'"), "<null>")
        << otherTrace();
    EXPECT_EQ(otherInt("SELECT deleted_at FROM payment_methods WHERE id = 'pm1'"), 1714600000);
    EXPECT_EQ(otherStatus("payment_methods", "pm1"), "synced");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM categories"), 0);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM staff_users"), 1);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sales"), 1);
    EXPECT_TRUE(
        otherLogged("Delete op ignored for table=sales row=s1 (no local tombstone support)"));
    // Ignored deletes and the unknown table do not hold the cursor; otherwise the same page would
    // come with each pass.
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
}

// A synced row that holds the pulled copy already (a device's own push coming back) is
// not written again; a copy whose value only looks the same (another kind, a space more,
// null for empty) is.
TEST_F(PullTest, ARowHoldingThePulledCopyIsNotWrittenAndOneThatOnlyLooksEqualIs) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    // The trigger notes each UPDATE of a product, even one that sets a column to the value it had,
    // which a comparison of the rows afterwards could not show. Table and trigger are TEMP, so
    // they belong to the connection and stay out of the database file.
    other.exec(QStringLiteral("CREATE TEMP TABLE product_writes (id TEXT)"));
    other.exec(
        QStringLiteral("CREATE TEMP TRIGGER count_product_writes AFTER UPDATE ON main.products "
                       "BEGIN INSERT INTO product_writes VALUES (NEW.id); END"));
    // The copy of the rows inserted below as the server would send it: price 1.5 is the stored
    // 150. Each case replaces one column, so a single difference decides whether the row is
    // written.
    const Json held = Json{{"business_id", kBusiness},
                           {"name", "Tea"},
                           {"description", nullptr},
                           {"price", 1.5},
                           {"sku", "1"},
                           {"barcode", ""},
                           {"is_available", 1},
                           {"created_at", 100},
                           {"updated_at", 100}};
    // Values are compared as the column would store them. True equals a stored 1 and 1.5 equals a
    // stored 150, so neither is written. 1.0 for the text '1' becomes the text '1.0', which
    // differs although the numbers are equal, and an empty text is not the same as null.
    struct Case {
        const char* what;
        const char* column;
        Json value;
        bool written;
        const char* stored;  // quote() of the column after the pull
    } cases[] = {
        {"the same copy", "name", "Tea", false, "'Tea'"},
        {"a boolean for its 1", "is_available", true, false, "1"},
        {"major units for its minor units", "price", 1.5, false, "150"},
        {"a trailing space", "name", "Tea ", true, "'Tea '"},
        {"empty text for null", "description", "", true, "''"},
        {"null for empty text", "barcode", nullptr, true, "NULL"},
        {"a real for its text", "sku", 1.0, true, "'1.0'"},
        {"other text of the number", "sku", "1.0", true, "'1.0'"},
        {"false for its 1", "is_available", false, true, "0"},
        {"a later time", "updated_at", 101, true, "101"},
        {"a real for its integer time", "created_at", 100.5, true, "100.5"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("p%1").arg(++n);
        // Inserting the row does not count as a write, since the trigger watches updates only.
        // What is in product_writes after the pass comes from updates.
        other.exec(QStringLiteral("INSERT INTO products (id, business_id, name, description, "
                                  "price, sku, barcode, is_available, created_at, updated_at, "
                                  "sync_status) VALUES (?, ?, 'Tea', NULL, 150, '1', '', 1, 100, "
                                  "100, 'synced')"),
                   {id, QString(kBusiness)});
        Json payload = held;
        payload["id"] = id.toStdString();
        payload[c.column] = c.value;
        injectChange("products", id, "upsert", payload);
    }
    runOtherPass();
    ASSERT_TRUE(otherLogged("Sync run completed successfully")) << otherTrace();

    // The counter starts again at zero so that p1, p2 and so on line up with the cases in the
    // order in which they were inserted.
    n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("p%1").arg(++n);
        EXPECT_EQ(otherInt("SELECT COUNT(*) FROM product_writes WHERE id = ?", {id}) > 0, c.written)
            << c.what;
        // quote() keeps the kinds apart: text comes back in quotes, a number without them and null
        // as NULL. A plain read as text could not tell 1 from '1'.
        EXPECT_EQ(other.text(QStringLiteral("SELECT quote(%1) FROM products WHERE id = ?")
                                 .arg(QLatin1String(c.column)),
                             {id}),
                  QLatin1String(c.stored))
            << c.what;
        EXPECT_EQ(otherStatus("products", id), "synced") << c.what;
    }
    // A pulled write is not a change made here. If it left its columns in this table, they would
    // count as local edits when the next copy from the server is merged.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sync_changed_columns"), 0);
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
}

// Two changes fail in different places. 'bad' has an object where the name should be and is found
// malformed, while 'no-name' gets as far as the database and is refused there. Neither takes
// 'good' down with it, and the cursor passes all three, so the refused ones are not asked for
// again.
TEST_F(PullTest, AMalformedChangeIsSkippedAndThePageStillApplies) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    const Json b1 = kBusiness;
    injectChange("customers", "bad", "upsert",
                 Json{{"id", "bad"}, {"business_id", b1}, {"name", Json{{"first", "Bo"}}}});
    injectChange("customers", "no-name", "upsert", Json{{"id", "no-name"}, {"business_id", b1}});
    injectChange("customers", "good", "upsert",
                 Json{{"id", "good"}, {"business_id", b1}, {"name", "Cy"}, {"created_at", 100}});
    runOtherPass();

    EXPECT_TRUE(otherLogged("Skipping malformed change for table=customers row=bad"))
        << otherTrace();
    EXPECT_TRUE(
        otherLogged("Skipping change the database refused for table=customers "
                    "row=no-name"))
        << otherTrace();
    EXPECT_EQ(other.text("SELECT name FROM customers WHERE id = 'good'"), "Cy");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM customers"), 1);
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
    EXPECT_TRUE(otherLogged("Sync run completed successfully"));
}

// A copy that brings nothing but columns the waiting row changed itself leaves nothing to
// write, and a copy equal to the waiting row writes nothing: the row keeps its status and
// columns either way.
TEST_F(PullTest, AWaitingRowKeepsItsStatusWhenACopyBringsNothingNew) {
    seedOnOwnDeviceAndPush();
    const QString customer = seededId(kBusiness, "customers");
    t.exec(QStringLiteral("UPDATE customers SET name = 'Mine' WHERE id = ?"), {customer});
    server.faults().set("sync_push.php", {.status = 500, .times = 1});
    runOwnPass();
    ASSERT_EQ(status("customers", customer), "failed");

    // Read after the failed push, so this is the server's copy from before the rename. It is
    // copied out and not kept as a pointer, so the change injected by the first case cannot alter
    // it.
    const Json unchanged = *serverRow("customers", customer);
    struct Case {
        const char* what;
        Json payload;
    } cases[] = {
        {"only its own column", Json{{"id", customer.toStdString()}, {"name", "Theirs"}}},
        {"the copy it already holds", unchanged},
    };
    for (const Case& c : cases) {
        injectChange("customers", customer, "upsert", c.payload);
        // Each round needs a fault of its own, since one fault answers one push. A push that got
        // through would leave the row synced before the page is applied, and there would be no
        // waiting row to test.
        server.faults().set("sync_push.php", {.status = 500, .times = 1});
        runOwnPass();
        EXPECT_TRUE(logged("deferred_local=true")) << c.what;
        EXPECT_EQ(status("customers", customer), "failed") << c.what;
        EXPECT_EQ(t.text("SELECT name FROM customers WHERE id = ?", {customer}), "Mine") << c.what;
        // Cleared so that the deferred_local line looked for in the next round cannot be the one
        // from this round.
        logs.clear();
    }
    // No fault is left, so the push goes through. It puts 'Mine' behind the injected copies in the
    // log, which makes it the last word on both sides.
    runOwnPass();
    EXPECT_EQ(status("customers", customer), "synced");
    EXPECT_EQ(serverRow("customers", customer)->at("name"), "Mine");
}

// A row deleted here can leave its list of locally changed columns behind; a pulled row of
// the same id is new and must not take that list over, or its next local edit would keep
// the server's later values of those columns out of it.
TEST_F(PullTest, ANewRowTakesNoChangedColumnsOverFromADeletedRowOfItsId) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    // A leftover for a row that does not exist: c9 is said to have its name changed here. c8,
    // injected below, has no leftover and serves as the comparison.
    other.exec(
        QStringLiteral("INSERT INTO sync_changed_columns (target_table, row_id, columns) "
                       "VALUES ('customers', 'c9', ',name,')"));
    injectChange(
        "customers", "c9", "upsert",
        Json{{"id", "c9"}, {"business_id", kBusiness}, {"name", "Cy"}, {"created_at", 100}});
    injectChange(
        "customers", "c8", "upsert",
        Json{{"id", "c8"}, {"business_id", kBusiness}, {"name", "Di"}, {"created_at", 100}});
    runOtherPass();

    EXPECT_EQ(otherStatus("customers", "c9"), "synced") << otherTrace();
    EXPECT_EQ(otherStatus("customers", "c8"), "synced");
    // The leftover itself has to be gone, not merely ignored in this pass, or a later edit of c9
    // would still find it.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sync_changed_columns"), 0);
}

// The stock starts at 5. The product's own change brings 99, which is not taken, since stock moves
// by adjustments only. Adjustment a1 makes it 8, its second copy does nothing, and a2 with -20
// stops at 0 and not at -12. The time ends on 500, the created_at of a2.
TEST_F(PullTest, PulledStockAdjustmentsMoveStockOnceAndNeverBelowZero) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    other.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, cost_price, "
                              "stock_qty, created_at, updated_at, sync_status) VALUES ('p1', ?, "
                              "'Tea', 100, 50, 5, 100, 100, 'synced')"),
               {QString(kBusiness)});
    const Json b1 = kBusiness;
    const auto adjustment = [&](const char* id, int delta, int at) {
        return Json{{"id", id},
                    {"business_id", b1},
                    {"product_id", "p1"},
                    {"quantity_delta", delta},
                    {"reason_code", "count"},
                    {"created_at", at}};
    };
    injectChange("products", "p1", "upsert",
                 Json{{"id", "p1"}, {"business_id", b1}, {"name", "Green tea"}, {"stock_qty", 99}});
    injectChange("stock_adjustments", "a1", "upsert", adjustment("a1", 3, 400));
    injectChange("stock_adjustments", "a1", "upsert", adjustment("a1", 3, 400));
    injectChange("stock_adjustments", "a2", "upsert", adjustment("a2", -20, 500));
    runOtherPass();

    EXPECT_EQ(other.text("SELECT name FROM products WHERE id = 'p1'"), "Green tea") << otherTrace();
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'p1'"), 0);
    EXPECT_EQ(otherInt("SELECT updated_at FROM products WHERE id = 'p1'"), 500);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM stock_adjustments"), 2);

    // Pulled again, only the adjustment new to this device moves the stock: 5 + 3.
    other.exec(QStringLiteral("UPDATE products SET stock_qty = 5, sync_status = 'synced'"));
    // With its row gone, a1 is new to the device again, while a2 is still known.
    other.exec(QStringLiteral("DELETE FROM stock_adjustments WHERE id = 'a1'"));
    // The four changes have the cursors 1 to 4. From 2 on, the page brings the second copy of a1
    // and then a2. Only a1 may count: if the known a2 counted as well, its -20 would take the
    // stock back to 0.
    await(other.db->updatePullCursorForBusiness(kBusiness, 2, std::nullopt));
    runOtherPass();
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'p1'"), 8);
}

// A page's adjustments move each product's stock as if made one by one: a sale that found
// the shelf empty takes nothing from the restock after it, a product's own change that
// follows its adjustments in the page keeps its own time, and a refused adjustment moves
// nothing.
TEST_F(PullTest, APagesAdjustmentsMoveEachStockAsIfMadeOneByOne) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    for (const char* row : {"('p1', 'Tea', 5)", "('p3', 'Mint', 1)"}) {
        // SQLite names the columns of a plain VALUES list column1, column2 and so on. This lets
        // the literal row be put into the statement while the business id stays a bound parameter.
        other.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                  "cost_price, stock_qty, created_at, updated_at, sync_status) "
                                  "SELECT column1, ?, column2, 100, 50, column3, 100, 100, "
                                  "'synced' FROM (VALUES %1)")
                       .arg(QLatin1String(row)),
                   {QString(kBusiness)});
    }
    const Json b1 = kBusiness;
    const auto adjustment = [&](const char* id, const char* product, int delta, int at) {
        return Json{{"id", id},
                    {"business_id", b1},
                    {"product_id", product},
                    {"quantity_delta", delta},
                    {"reason_code", "count"},
                    {"created_at", at}};
    };
    // For p1 the order shows in the result: 5 - 10 stops at 0, and 3 more make 3. Adding the
    // deltas first would give 5 - 7, which is below zero, and leave the stock at 0.
    injectChange("stock_adjustments", "a1", "upsert", adjustment("a1", "p1", -10, 400));
    // An object stands where reason_code should be text, so this adjustment is refused while those
    // around it go in.
    Json refused = adjustment("a2", "p1", -1, 450);
    refused["reason_code"] = Json::object();
    injectChange("stock_adjustments", "a2", "upsert", refused);
    injectChange("stock_adjustments", "a3", "upsert", adjustment("a3", "p1", 3, 500));
    injectChange("stock_adjustments", "a5", "upsert", adjustment("a5", "p3", 5, 600));
    // Stands after a5 in the page on purpose. If the page's stock moves were written at the end
    // with their own times, p3 would finish on a5's 600 and not on the 700 of its own change.
    injectChange("products", "p3", "upsert",
                 Json{{"id", "p3"},
                      {"business_id", b1},
                      {"name", "Fresh mint"},
                      {"price", 100},
                      {"created_at", 100},
                      {"updated_at", 700}});
    runOtherPass();

    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'p1'"), 3) << otherTrace();
    EXPECT_EQ(otherInt("SELECT updated_at FROM products WHERE id = 'p1'"), 500);
    // These are a1, a3 and a5; the refused a2 leaves no row behind.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM stock_adjustments"), 3);
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'p3'"), 6);
    EXPECT_EQ(other.text("SELECT name FROM products WHERE id = 'p3'"), "Fresh mint");
    EXPECT_EQ(otherInt("SELECT updated_at FROM products WHERE id = 'p3'"), 700);
    EXPECT_EQ(otherStatus("products", "p1"), "synced");
    EXPECT_EQ(otherStatus("products", "p3"), "synced");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sync_changed_columns"), 0);
}

// Each case scripts one bad answer and expects its code in the last error and the cursor
// untouched. A status other than success gives its number, an answer of the wrong shape or with ok
// false counts as an invalid payload, and a dropped connection ends as an exception. After the
// table come two answers that are accepted and one failure that does reset the cursor.
TEST_F(PullTest, TheFailureTableLeavesItsLastErrorAndCursor) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    struct Case {
        ScriptFault fault;
        const char* error;
    } cases[] = {
        {{.status = 503}, "pull_http_503"},
        {{.body = QByteArray("[1, 2]")}, "pull_invalid_payload"},
        {{.body = QByteArray(R"({"ok": false, "changes": []})")}, "pull_invalid_payload"},
        {{.body = QByteArray("not json")}, "pull_invalid_payload"},
        {{.body = QByteArray(R"({"ok": true, "reset_required": true})")},
         "pull_snapshot_recovery_failed"},
        {{.drop = ScriptFault::Drop::beforeHandling}, "pull_exception"},
    };
    for (const Case& c : cases) {
        // Starting from 5 and not from 0 is what tells a failure that leaves the cursor alone from
        // one that sets it back.
        await(other.db->updatePullCursorForBusiness(kBusiness, 5, std::nullopt));
        server.faults().set("sync_pull.php", c.fault);
        runOtherPass();
        EXPECT_EQ(otherLastError(), c.error);
        EXPECT_EQ(otherCursor(), 5) << c.error;
        EXPECT_TRUE(otherLogged("Sync run finished with failures")) << c.error;
        // The line about failures is the same in each case, so the old one has to go before the
        // next case looks for it.
        otherLogs.clear();
    }

    // An answer with a server_cursor but no changes is accepted: the cursor moves to 9, and the
    // error left by the last case is cleared.
    server.faults().set("sync_pull.php",
                        {.body = QByteArray(R"({"ok": true, "server_cursor": 9})")});
    runOtherPass();
    EXPECT_EQ(otherLastError(), "<null>");
    EXPECT_EQ(otherCursor(), 9);
    // Here the server_cursor is missing. The stored 9 stays; a missing value must not be read as
    // zero, or the whole log would be pulled again.
    server.faults().set("sync_pull.php", {.body = QByteArray(R"({"ok": true, "changes": []})")});
    runOtherPass();
    EXPECT_EQ(otherCursor(), 9);

    // The one failure in this test that resets anything. A server that does not know the code has
    // none of this business's data, so the cursor goes back to 0 and the business row waits for
    // upload again.
    server.faults().set("sync_pull.php",
                        {.status = 404, .body = QByteArray(R"({"error": "Unknown sync code"})")});
    runOtherPass();
    EXPECT_EQ(otherLastError(), "pull_unknown_sync_code_seed_pending");
    EXPECT_EQ(otherCursor(), 0);
    EXPECT_EQ(otherStatus("businesses", kBusiness), "pending");
}

// A page may bring a row new to the device more than once: its later copies update the row
// the first one wrote, which stays synced and waits for nothing.
TEST_F(PullTest, ARowNewToTheDeviceThatComesTwiceInAPageEndsOnItsLastCopy) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    const auto product = [](const char* id, const char* name) {
        return Json{{"id", id},   {"business_id", kBusiness}, {"name", name},
                    {"price", 2}, {"created_at", 100},        {"updated_at", 100}};
    };
    injectChange("products", "twice", "upsert", product("twice", "First"));
    // Stands between the two copies of 'twice', so the later copy has to find its row although
    // another new row was written in the meantime.
    injectChange("products", "once", "upsert", product("once", "Only"));
    injectChange("products", "twice", "upsert", product("twice", "Second"));
    runOtherPass();
    EXPECT_EQ(otherLastError(), "<null>") << otherTrace();
    EXPECT_EQ(other.text(QStringLiteral("SELECT name FROM products WHERE id = 'twice'")), "Second");
    EXPECT_EQ(otherStatus("products", "twice"), "synced");
    EXPECT_EQ(otherStatus("products", "once"), "synced");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sync_changed_columns"), 0);
    // Three changes make two rows: the cursor counts the log's entries, not the rows written.
    EXPECT_EQ(otherCursor(), 3);
}

// A full page has the next one asked for while it is applied. A page that fails leaves the
// cursor and the rows as they were, and the page asked for ahead of it is never applied in
// its place; once the failure is gone the pages go in in order, the next pass taking the
// page asked for ahead instead of asking again.
TEST_F(PullTest, APageAskedForAheadOfAFailedPageIsNeverApplied) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    // One more than a page holds, so the first page is full and the second brings a single change.
    const int changes = SyncPuller::kPageLimit + 1;
    for (int i = 1; i <= changes; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
        injectChange("products", id, "upsert",
                     Json{{"id", id.toStdString()},
                          {"business_id", kBusiness},
                          {"name", "Item"},
                          {"price", 1.5},
                          {"created_at", 100},
                          {"updated_at", 100}});
    }
    // A failure of the page's job that no row can be skipped for.
    other.exec(
        QStringLiteral("CREATE TRIGGER fail_pull AFTER INSERT ON products BEGIN SELECT "
                       "no_such_function(); END"));
    runOtherPass();
    EXPECT_EQ(otherLastError(), "pull_exception") << otherTrace();
    // Rows and cursor go together. A cursor that moved without its rows would lose the page for
    // good, as the next pass would ask only for what comes after it.
    EXPECT_EQ(otherCursor(), 0);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products"), 0);
    // The first page and the one asked for ahead of it.
    EXPECT_TRUE(waitUntil([this] { return requests("sync_pull.php") == 2; }));

    other.exec(QStringLiteral("DROP TRIGGER fail_pull"));
    otherLogs.clear();
    runOtherPass();
    // The retry starts again from 0, although the answer to the second page had been asked for
    // during the failed pass.
    EXPECT_TRUE(otherLogged("after_cursor=0&")) << otherTrace();
    EXPECT_EQ(otherLastError(), "<null>");
    // A pass applies one page, even a full one; the change past the limit is left for the next
    // pass.
    EXPECT_EQ(otherCursor(), SyncPuller::kPageLimit);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products"), SyncPuller::kPageLimit);
    // The literal id names change 401, the first one past the page as long as kPageLimit is 400.
    // Another limit needs another id here.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products WHERE id = 'p0401'"), 0);
    // Two requests more than before: the first page again and, as it is full, the one ahead of it.
    EXPECT_TRUE(waitUntil([this] { return requests("sync_pull.php") == 4; }));

    runOtherPass();
    EXPECT_EQ(otherCursor(), changes);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products WHERE sync_status = 'synced'"), changes);
    // Still 4. The last page came from the answer already asked for, and with a single change it
    // is short of the limit, so none is asked for ahead of it.
    EXPECT_EQ(requests("sync_pull.php"), 4);
}

// A page asked for ahead may still be on its way when the engine goes: it holds nothing of
// the engine or its database, which a wipe or a restore may then close at once.
TEST_F(PullTest, APageAskedForAheadHoldsNothingOfTheDatabase) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    for (int i = 1; i <= SyncPuller::kPageLimit + 1; ++i) {
        const std::string id = QStringLiteral("p%1").arg(i).toStdString();
        injectChange("products", QString::fromStdString(id), "upsert",
                     Json{{"id", id},
                          {"business_id", kBusiness},
                          {"name", "Item"},
                          {"price", 1},
                          {"created_at", 100},
                          {"updated_at", 100}});
    }
    // Every page after the first is answered long after the engine has gone.
    server.faults().setReplyMutator([this](const QString& script, const HttpRequest&, HttpReply&) {
        // The delay is set while the first page's reply is being made, so that reply goes out at
        // once and the two minutes apply from the next request on.
        if (script == QLatin1String("sync_pull.php")) {
            server.faults().set(script, {.delayMs = 120000, .delayAnswerOnly = true});
        }
    });
    // The number of owners of the database before this engine is made. Once the engine has gone,
    // the count has to come back to exactly this.
    const long held = other.db.use_count();
    // Time-outs well past the wait below: only the answer could end the request meanwhile.
    SyncServiceOptions options = otherOptions();
    options.timeouts = SyncTimeouts{180000, 180000, 180000, 180000};
    otherEngine = SyncService::create(other.db, options);
    runOtherPass();
    EXPECT_EQ(otherCursor(), SyncPuller::kPageLimit) << otherTrace();
    // The second request has to be out before the engine is stopped; otherwise no page would be on
    // its way and the test would show nothing.
    ASSERT_TRUE(waitUntil([this] { return requests("sync_pull.php") == 2; }));
    otherEngine->stop();
    // Gives up the test's own reference. As long as it is held the engine object lives on, and the
    // count below could not be put down to the request alone.
    otherEngine.reset();
    // The wait of 20 seconds is far shorter than the delayed answer's two minutes, so the release
    // cannot be owed to the answer having arrived.
    EXPECT_TRUE(waitUntil([&] { return other.db.use_count() == held; }, 20000))
        << other.db.use_count() << " holders, " << held << " before the engine";
}

// The stored total of 999 does not follow from the order's only line, which is 2 at 300 and so
// 600. The pulled change is a customer that has nothing to do with the order, so it is the applied
// page as such that sets the total right.
TEST_F(PullTest, EveryOpenOrderIsRetotalledAfterAnAppliedPage) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    other.exec(QStringLiteral("INSERT INTO sales (id, business_id, total_amount, final_amount, "
                              "tax_amount, payment_method, created_at, order_status, "
                              "sync_status, device_id, device_code, device_sequence, sale_number) "
                              "VALUES ('open1', ?, 999, 999, 0, 'Cash', 100, 'open', 'synced', "
                              "'d', 'T1', 1, 'T1-1')"),
               {QString(kBusiness)});
    other.exec(
        QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, "
                       "total, sync_status) VALUES ('i1', 'open1', 'p', 2, 300, 600, "
                       "'synced')"));
    injectChange("customers", "c1", "upsert",
                 Json{{"id", "c1"}, {"business_id", kBusiness}, {"name", "Cy"}, {"created_at", 1}});
    runOtherPass();
    EXPECT_EQ(otherInt("SELECT total_amount FROM sales WHERE id = 'open1'"), 600);
}

// The server's auth_epoch of 2 is ahead of the local 0 and calls for a wipe. Wiping would also
// lose b2's row, which has not been uploaded, so the wipe is put off although the signed-in
// business b1 has nothing waiting.
TEST_F(PullTest, TheAuthEpochWipeWaitsForRowsOfEveryBusiness) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    other.exec(
        QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at) "
                       "VALUES ('b2', 'Other', 0, 100)"));  // pending, never synced
    int wipes = 0;
    SyncServiceHooks hooks;
    hooks.signedInBusinessId = [] { return std::optional<QString>(QString(kBusiness)); };
    // Stands in for the real wipe and only counts the calls. The future it returns is already
    // finished, so the engine has nothing to wait for.
    hooks.wipeDevice = [&] {
        ++wipes;
        return QtFuture::makeReadyFuture();
    };
    // Hooks are handed over when the engine is made, so this has to come before the first pass of
    // the test.
    otherEngine = SyncService::create(other.db, otherOptions(), hooks);
    serverBusiness()->authEpoch = 2;
    runOtherPass();
    EXPECT_EQ(wipes, 0);
    EXPECT_TRUE(
        otherLogged("Server auth_epoch=2 > local=0 for business b1; deferring device wipe "
                    "until pending uploads complete (1 rows) of business b2."))
        << otherTrace();

    // Nothing else changes between the two passes, which shows that this one row held the wipe
    // back and that the engine tries it again by itself.
    other.exec(QStringLiteral("UPDATE businesses SET sync_status = 'synced' WHERE id = 'b2'"));
    runOtherPass();
    EXPECT_EQ(wipes, 1);
}

}  // namespace
}  // namespace sync_engine_test

namespace sync_engine_test {
namespace {

// Three image references come in one page, and the server holds a file for only one of them. The
// one that can be fetched is stored, the other two are put off, and the page's cursor waits for
// them.
TEST_F(PullTest, PulledImagesAreDownloadedAndAMissingOneHoldsTheCursor) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    const QByteArray bytes("not really a picture");
    serverBusiness()->assets["k1"] = StoredAsset{bytes, "png", "abc123", "products", "p1", "image"};
    // p2 already has a picture on this device. It is there to show that a failed download does not
    // replace a working path with a reference that leads nowhere.
    other.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, cost_price, "
                              "image, created_at, updated_at, sync_status) VALUES ('p2', ?, "
                              "'Cake', 100, 50, 'product_images/cake.png', 1, 1, 'synced')"),
               {QString(kBusiness)});
    const auto product = [](const char* id, const char* image) {
        return Json{{"id", id},        {"business_id", kBusiness}, {"name", id},
                    {"price", 1.0},    {"cost_price", 0.5},        {"image", image},
                    {"created_at", 1}, {"updated_at", 1}};
    };
    // The text after the prefix is the key of a file on the server. k1 was stored above, while the
    // keys of the two changes that follow have no file.
    injectChange("products", "p1", "upsert", product("p1", "sync_asset:k1"));
    injectChange("products", "p2", "upsert", product("p2", "sync_asset:gone"));
    injectChange("businesses", kBusiness, "upsert",
                 Json{{"id", kBusiness}, {"name", "Shop"}, {"logo", "sync_asset:gone-too"}});
    runOtherPass();

    const QString image = other.text("SELECT image FROM products WHERE id = 'p1'");
    EXPECT_TRUE(image.startsWith("product_images/products_p1_image")) << image.toStdString();
    QFile file(other.dir.file(image));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // The failed download keeps the local image and the page comes again.
    EXPECT_EQ(other.text("SELECT image FROM products WHERE id = 'p2'"), "product_images/cake.png");
    // Only the image column of p2 is held back; the name from the same change is applied.
    EXPECT_EQ(other.text("SELECT name FROM products WHERE id = 'p2'"), "p2");
    EXPECT_TRUE(otherLogged("Deferred remote products image materialization for row=p2"));
    EXPECT_TRUE(otherLogged("Deferred remote business logo materialization for row=b1"));
    // The reference to the missing logo is kept in the preferences under the business id, so it is
    // still known after the pass although the row could not take it.
    EXPECT_EQ(other.preferences->getString("tallymar_pending_business_logo_asset_ref_b1"),
              "sync_asset:gone-too");
    // One missing file is enough to hold the cursor at 0. What the page did write stays, so when
    // it comes again those rows already hold the pulled copy.
    EXPECT_EQ(otherCursor(), 0);
    EXPECT_TRUE(otherLogged("deferred_assets=true deferred_local=false")) << otherTrace();
}

// Damage that appears under the running till in the tree a pulled page writes into: SQLite
// refuses the page's write as it reads the damaged page, and the file is marked damaged as for
// any damage SQLite reports; nothing of the page is written.
TEST_F(PullTest, APageIntoATreeDamagedWhileTheTillRunsIsRefusedAndMarksTheFile) {
    serverKnowsBusiness();
    addKnownBusinessOnOther();
    for (int i = 0; i < 3; ++i) {
        other.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, created_at, "
                                  "updated_at, sync_status) VALUES (?, ?, 'Tea', 100, 1, 1, "
                                  "'synced')"),
                   {QStringLiteral("local-%1").arg(i), QString(kBusiness)});
    }
    // A first pass while the tree is still whole, so that the damage below hits a database that is
    // open and has been in use.
    runOtherPass();
    // The check of the file has to be over before the damage is done. If it were still running it
    // could find the damage itself, and the mark would not show that the pulled page's write had
    // run into it.
    ASSERT_TRUE(other.db->waitForFileCheck());
    const QString file = other.dir.file("tallymar.db.sqlite");
    damaged_files::damageCellsOfTableRoot(file, QStringLiteral("products"));
    // SQLite keeps the pages it has cached as long as the file's change counter stands still. With
    // the counter moved, the open connection reads the tree from the file again and meets the
    // damage.
    damaged_files::bumpChangeCounter(file);
    // Taken after both edits of the file, so the comparison at the end shows only what the till
    // itself wrote.
    const QByteArray damaged = damaged_files::bytesOf(file);

    injectChange("products", "p-new", "upsert",
                 Json{{"id", "p-new"},
                      {"business_id", kBusiness},
                      {"name", "Pulled"},
                      {"price", 2.5},
                      {"created_at", 200},
                      {"updated_at", 200}});
    runOtherPass();
    EXPECT_TRUE(other.db->isDamaged()) << otherTrace();
    otherEngine->stop();
    // The file is compared only once the engine has stopped running, so that no write of its last
    // work can come after the comparison.
    EXPECT_TRUE(waitUntil([this] { return !otherEngine->isRunning(); }));
    EXPECT_TRUE(damaged_files::bytesOf(file) == damaged) << "nothing written";
}

}  // namespace
}  // namespace sync_engine_test
