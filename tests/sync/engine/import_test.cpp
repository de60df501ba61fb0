/*
 * Exercises how a device takes in a whole business from the server, by pairing code, by recovery
 * code, or within a sync pass that needs a full snapshot. The fixture's device usually seeds and
 * pushes a business; the second device then imports it through the engine that joiner() creates,
 * and the assertions read that device's database, log, preferences and request counts. Some tests
 * replace the server's export with a scripted reply, to choose exactly which rows arrive and in
 * what order. Others hook SQL functions into triggers, so that a sale or a shutdown lands in the
 * middle of an import. The last test checks, without any device, the statements that
 * buildSyncUpsert makes from a received row.
 */
#include <QSemaphore>
#include <atomic>

#include "core/database/daos/balance_settlings.h"
#include "core/sync/sync_payload.h"
#include "core/utils/sync_codes.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "two_device_fixture.h"

namespace sync_engine_test {
namespace {

using backoffice_test::seedBusinessTree;
using backoffice_test::seededId;

// Shared by both ends of a recovery: seedAndPush stores the hash of its normalised form with the
// business, and the recovery tests type it in again. A change here carries through to both.
constexpr char kRecoveryCode[] = "ABCD-EFGH-JKLM-NPQR-0123456789ABCDEF0123456789ABCDEF";

// The fixture's device owns the business and pushes it; the other device is a fresh
// installation that joins or recovers it.
class ImportTest : public TwoDeviceTest {
protected:
    // Gives the server a complete business by way of a real pass of the owner's engine, so the
    // rows have the form a push gives them. The codes are set before that pass, because the
    // joining device is later matched against what the pass uploaded. The ASSERT leaves this
    // helper only; the calling test goes on after a failure.
    void seedAndPush() {
        seedBusinessTree(t, kBusiness);
        t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = ?, "
                              "recovery_code_hash = ? WHERE id = ?"),
               {QString(kCode),
                recoveryCodeSha256Hex(normalizeRecoveryCodeInput(QString(kRecoveryCode))),
                QString(kBusiness)});
        // The update above has to come first: sync must be enabled and the codes in place when
        // this pass runs.
        runOwnPass();
        ASSERT_TRUE(logged("Sync run completed successfully")) << logs.join('\n').toStdString();
        // The owner's own pass made requests too. With the counts back at zero, requests() in a
        // test tells what happened after the seeding.
        server.faults().resetCounts();
    }
    // Creates the second device's engine on first use and keeps it, so repeated imports in one
    // test share an engine and its state. A test that replaces other.db must also replace
    // otherEngine, as the restart test does, or this would go on returning the engine built on the
    // old database.
    SyncService& joiner() {
        if (!otherEngine) otherEngine = SyncService::create(other.db, otherOptions());
        return *otherEngine;
    }
    // Waits for the future and hands back its value. If the work failed, result() rethrows the
    // stored exception and the test fails there; a test that expects a failure uses failureOf
    // instead.
    template <class T>
    T wait(QFuture<T> future) {
        waitFor(future);
        return future.result();
    }
    // The failure text of the future, empty when it succeeded.
    template <class T>
    QString failureOf(QFuture<T> future) {
        // waitFor comes first, outside the try; the waitForFinished below then has nothing left to
        // wait for and serves to rethrow the stored exception, whose display text is the result.
        waitFor(future);
        try {
            future.waitForFinished();
        } catch (const std::exception& e) {
            return errorDisplayText(e);
        }
        return {};
    }
    // Amounts come back as the device stores them, in minor units: the server's 10.0 reads as 1000
    // here.
    int64_t otherInt(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        return other.count(sql, args);
    }
    // Products on the server, each stocked by one adjustment of +7.
    void addStockedProductsOnServer(const QStringList& ids) {
        // The product rows carry no stock_qty, so a 7 found on the device can only have come from
        // the adjustment. The adjustment's id is the product's with "in-" before it, which keeps
        // the ids distinct across products.
        for (const QString& p : ids) {
            serverBusiness()->upsertRow("products", p,
                                        Json{{"id", p.toStdString()},
                                             {"business_id", kBusiness},
                                             {"name", p.toStdString()},
                                             {"price", 2.0},
                                             {"cost_price", 1.0},
                                             {"tracks_stock", true},
                                             {"created_at", 100},
                                             {"updated_at", 100}});
            serverBusiness()->upsertRow("stock_adjustments", "in-" + p,
                                        Json{{"id", ("in-" + p).toStdString()},
                                             {"business_id", kBusiness},
                                             {"product_id", p.toStdString()},
                                             {"quantity_delta", 7},
                                             {"reason_code", "purchase"},
                                             {"created_at", 100}});
        }
    }
    // On the other device, a synced customer the server no longer has and every product's
    // stock at 100, synced still: the end of an import has work for each.
    void driftOnOther() {
        // The row is marked synced because that is what makes it removable: a pending row missing
        // from the snapshot counts as new local work and is kept.
        other.exec(QStringLiteral("INSERT INTO customers (id, business_id, name, created_at, "
                                  "sync_status) VALUES ('stale', ?, 'Old', 100, 'synced')"),
                   {QString(kBusiness)});
        // 100 matches no sum of adjustments in these tests (3, 7 or 5), so a product still at 100
        // is one the import's end has not reached yet. The triggers of the interrupted imports
        // rely on this value.
        other.exec(QStringLiteral("UPDATE products SET stock_qty = 100"));
        // Runs after the stock edit, so whatever status that edit left is overwritten. A product
        // left pending would count as a local change and be treated differently by the import.
        other.exec(QStringLiteral("UPDATE products SET sync_status = 'synced'"));
        // Comes last, to drop the column marks that the edits above may have left; the products
        // then look like rows with nothing to upload.
        other.exec(QStringLiteral("DELETE FROM sync_changed_columns"));
    }
    // Every stock as its adjustments make it: 3 for the seeded product, 7 for those added on
    // the server, less what was sold of p5.
    void expectStocksOfTheAdjustments(int64_t soldOfP5 = 0) {
        // The seeded product's adjustment is +3, so 3 is right whatever stock the product row
        // itself carried.
        EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = ?",
                           {seededId(kBusiness, "products")}),
                  3);
        EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products WHERE id IN ('p1', 'p2', 'p3', 'p4') "
                           "AND stock_qty <> 7"),
                  0);
        // p5 exists only in the test that sells it, so it is looked at only when a sold quantity
        // is given: 2 sold leaves 7 - 2 = 5.
        if (soldOfP5 > 0) {
            EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'p5'"), 7 - soldOfP5);
        }
    }
    // On the server, sale T1-2 paid in full by `method`, and one payment of it.
    void addPaidSaleOnServer(const std::string& sale, double amount, const std::string& method) {
        // The sale row claims to be fully paid whatever payments the server holds for it. The
        // tests use this gap between the row and its payments to see which of them the import
        // believes.
        serverBusiness()->upsertRow("sales", QString::fromStdString(sale),
                                    Json{{"id", sale},
                                         {"business_id", kBusiness},
                                         {"total_amount", amount},
                                         {"final_amount", amount},
                                         {"paid_amount", amount},
                                         {"payment_method", method},
                                         {"payment_status", "paid"},
                                         {"created_at", 200},
                                         {"device_id", "d"},
                                         {"device_code", "T1"},
                                         {"device_sequence", 2},
                                         {"sale_number", "T1-2"}});
    }
    void addPaymentOnServer(const QString& id, const std::string& sale, const std::string& method,
                            double amount) {
        // The payment has no business_id; it belongs to a business only through its sale, which is
        // why the sale id must name a sale the snapshot also holds.
        serverBusiness()->upsertRow("sale_payment_splits", id,
                                    Json{{"id", id.toStdString()},
                                         {"sale_id", sale},
                                         {"method_name", method},
                                         {"amount", amount}});
    }
    void addKnownOnOtherUnreconciled() {
        // The business is known and enabled here, but the preference that marks it reconciled is
        // not set, so the next pass has a reconciliation to do. No other row is inserted: whatever
        // else turns up came from the server.
        other.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                                  "sync_enabled, sync_code, sync_status) VALUES (?, 'Shop', 1000, "
                                  "100, 1, ?, 'synced')"),
                   {QString(kBusiness), QString(kCode)});
    }
};

TEST_F(ImportTest, JoiningByPairingCodeImportsTheBusinessSyncedInOneGo) {
    seedAndPush();
    std::vector<bool> busy;
    // Connected before the import starts, so that the change to busy is caught as well as the
    // change back. The expected pair also shows that the import does not flicker between its
    // stages.
    QObject::connect(&joiner(), &SyncEngine::busyChanged, [&](bool b) { busy.push_back(b); });

    // Typed in lower case with spaces around it, as a person might. The stored code is compared
    // with kCode below, so it must have been normalised on the way.
    const int imported = wait(joiner().restoreBusinessFromSyncCode(QStringLiteral(" k7qx2mzp9a ")));

    EXPECT_EQ(imported, 13);  // one row in each of the 13 tables
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(otherLogged("/export_business.php?app_type= for restore")) << otherTrace();
    EXPECT_EQ(otherInt("SELECT sync_enabled FROM businesses WHERE id = ?", {QString(kBusiness)}),
              1);
    EXPECT_EQ(other.text("SELECT sync_code FROM businesses"), kCode);
    EXPECT_EQ(otherInt("SELECT final_amount FROM sales"), 1999);
    // The stock is that of the adjustments (+3), whatever the product row said.
    EXPECT_EQ(
        otherInt("SELECT stock_qty FROM products WHERE id = ?", {seededId(kBusiness, "products")}),
        3);
    // The import takes over the server's position as of the snapshot. Were the cursor left at 0,
    // the next pull would fetch again every change the snapshot already contains.
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
    EXPECT_TRUE(other.preferences->getBool(QStringLiteral("tallymar_restored_business_b1"))
                    .value_or(false));
    // The claimed device code is this installation's numbering device.
    const QString claimed = serverBusiness()->deviceCodes.at(otherEngine->deviceId());
    EXPECT_TRUE(otherLogged(QStringLiteral("Claimed server device code for b1: ") + claimed));
    // The code the server handed out must also be the one the device numbers its sales with; a
    // difference would let two tills give out the same sale number.
    EXPECT_EQ(await(other.db->preferredBusinessDeviceForSync(kBusiness))->deviceCode(), claimed);
    // Only that device row waits for push: the imported rows are synced.
    const auto pending = await(other.db->pendingSyncRowsForBusiness(kBusiness));
    // Exactly one row: more would mean that imported rows are sent straight back to the server
    // they came from.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front().table, "business_devices");
}

// A code that normalises to nothing, or to too few characters, ends as a result of 0 and not as an
// exception. The request counts prove that the check happens before anything goes over the
// network, and busy() that the engine is free again.
TEST_F(ImportTest, CodesThatCannotBeValidSendNothing) {
    seedAndPush();
    EXPECT_EQ(wait(joiner().restoreBusinessFromSyncCode(QStringLiteral("   "))), 0);
    // Fifteen letters and digits once dashes are gone.
    EXPECT_EQ(wait(joiner().restoreBusinessFromRecoveryCode(QStringLiteral("ABCD-EFGH-JKLM-NPQ"))),
              0);
    EXPECT_EQ(requests("export_business.php"), 0);
    EXPECT_EQ(requests("recover_business.php"), 0);
    EXPECT_FALSE(joiner().busy());
}

TEST_F(ImportTest, RecoveringSendsTheCodeAsTypedAndImportsUnderTheServersPairingCode) {
    seedAndPush();
    // Lower case and still with its dashes, while the stored hash was made from the normalised
    // form. The recovery succeeds only if both ways of writing the code lead to the same hash.
    const QString typed = QString(kRecoveryCode).toLower();
    const int imported = wait(joiner().restoreBusinessFromRecoveryCode(typed));
    EXPECT_EQ(imported, 13);
    // This device was given the recovery code only, so the pairing code it now stores must have
    // come with the server's answer. Later passes need it.
    EXPECT_EQ(other.text("SELECT sync_code FROM businesses"), kCode);
    // The recovery code opens the whole business, so it must not appear in the log, not even in
    // the form it was typed.
    EXPECT_FALSE(otherTrace().find(typed.toStdString()) != std::string::npos);
    EXPECT_TRUE(otherLogged("for recovery restore"));
}

TEST_F(ImportTest, FailuresCarryTheirMessages) {
    seedAndPush();
    // One row for each way an answer can be bad. An error text in the body wins over the status
    // ("Nope" for a 403); without one the message gives the status; a successful status with a
    // body of the wrong shape is called invalid. A recovery has one more case, a good reply that
    // lacks the pairing code.
    struct Case {
        const char* script;
        ScriptFault fault;
        bool recovery;
        const char* message;
    } cases[] = {
        {"export_business.php",
         {.status = 404, .body = QByteArray("")},
         false,
         "Exception: Restore request failed (404)"},
        {"export_business.php",
         {.status = 403, .body = QByteArray(R"({"error": "Nope"})")},
         false,
         "Exception: Nope"},
        {"export_business.php",
         {.body = QByteArray(R"({"ok": false})")},
         false,
         "Exception: Invalid restore payload"},
        {"recover_business.php",
         {.status = 500, .body = QByteArray("busy")},
         true,
         "Exception: Recovery request failed (500)"},
        {"recover_business.php",
         {.body = QByteArray(R"({"ok": true, "tables": {}})")},
         true,
         "Exception: Server did not return a pairing code"},
        {"recover_business.php",
         {.body = QByteArray("[]")},
         true,
         "Exception: Invalid recovery payload"},
    };
    for (const Case& c : cases) {
        server.faults().set(c.script, c.fault);
        // Both kinds of import run on the same engine, one after the other. A failure that left it
        // busy would spoil the following cases, hence the busy() check in each round.
        const QString failure =
            c.recovery ? failureOf(joiner().restoreBusinessFromRecoveryCode(kRecoveryCode))
                       : failureOf(joiner().restoreBusinessFromSyncCode(kCode));
        EXPECT_EQ(failure, c.message);
        EXPECT_FALSE(joiner().busy());
        // Cleared in each round, so that a fault stays with its own case and the unknown code
        // after the loop gets the server's real answer.
        server.faults().clear(c.script);
    }
    // The server's own answer to an unknown code.
    EXPECT_EQ(failureOf(joiner().restoreBusinessFromSyncCode(QStringLiteral("ZZZZZZZZZZ"))),
              "Exception: unknown sync code");
    // Seven failed attempts, and none has left a business behind that later passes would try to
    // sync.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM businesses"), 0);
}

// Imports three times over a device with local differences: once to fill it, once without
// reconciliation and once with it (the second argument true). A pending row wins over the snapshot
// in both repeats; a synced row that the snapshot lacks goes only in the last.
TEST_F(ImportTest, LocalRowsWaitingForUploadWinAndStaleSyncedRowsGo) {
    seedAndPush();
    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode)), 0);
    const QString customer = seededId(kBusiness, "customers");
    // A local edit waits; a synced local customer and category the server never had.
    other.exec(QStringLiteral("UPDATE customers SET name = 'Local' WHERE id = ?"), {customer});
    // The two rows differ in status alone, which is what decides: 'stale' was once on the server
    // and is gone from there, 'fresh' has not been uploaded yet. Removing the second would lose
    // the user's work.
    other.exec(QStringLiteral("INSERT INTO customers (id, business_id, name, created_at, "
                              "sync_status) VALUES ('stale', ?, 'Old', 100, 'synced'), "
                              "('fresh', ?, 'New', 100, 'pending')"),
               {QString(kBusiness), QString(kBusiness)});

    // Without reconciliation nothing is removed.
    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode)), 0);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM customers WHERE id = 'stale'"), 1);

    // A product of another business on this device that happens to share the snapshot's id.
    const QString product = seededId(kBusiness, "products");
    other.exec(
        QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at) "
                       "VALUES ('b2', 'Other', 0, 100)"));
    other.exec(
        QStringLiteral("UPDATE products SET business_id = 'b2', name = 'Theirs' WHERE id = ?"),
        {product});
    // A statement of its own after the edit, so the row ends up synced whatever the edit did to
    // its status. It is then the row's business that protects it from the import, and not a
    // waiting upload.
    other.exec(QStringLiteral("UPDATE products SET sync_status = 'synced' WHERE id = ?"),
               {product});

    const int imported = wait(joiner().restoreBusinessFromSyncCode(kCode, true));
    // Of the 13 rows in the snapshot two are passed over: 13 - 2 = 11. Rows the import does not
    // apply are left out of the count.
    EXPECT_EQ(imported, 11);  // neither the waiting customer nor the other's product
    EXPECT_EQ(other.text("SELECT business_id FROM products WHERE id = ?", {product}), "b2");
    EXPECT_EQ(other.text("SELECT name FROM products WHERE id = ?", {product}), "Theirs");
    EXPECT_TRUE(otherLogged("Skipping snapshot row of another business for table=products"));
    EXPECT_EQ(other.text("SELECT name FROM customers WHERE id = ?", {customer}), "Local");
    EXPECT_EQ(otherStatus("customers", customer), "pending");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM customers WHERE id = 'stale'"), 0);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM customers WHERE id = 'fresh'"), 1);
}

TEST_F(ImportTest, ManyStaleRowsAreRemovedInSlices) {
    seedAndPush();
    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode)), 0);
    // 1200 synced products that the server does not have, made by a recursive query in one
    // statement. The number is meant to be more than one slice of the removal takes, so that the
    // loop over slices has to come round again.
    other.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 1200) INSERT INTO products (id, business_id, name, "
                              "price, cost_price, created_at, updated_at, sync_status) SELECT "
                              "'stale' || i, ?, 'P', 1, 1, 1, 1, 'synced' FROM n"),
               {QString(kBusiness)});
    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode, true)), 0);
    // The one left is the seeded product, the only one in the snapshot. A slice skipped or left
    // undone would leave stale products behind; one too wide would take this one as well.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products"), 1);
}

// Each product row arrives with a stock that contradicts its adjustments. "nine" says 12, but 10 -
// 1 = 9 is stored; "minus" says 4, but its -3 is held at 0; "none" says 7 and has no adjustments,
// so it becomes 0.
TEST_F(ImportTest, StockIsRecomputedFromTheAdjustments) {
    server.state().createBusiness(kBusiness, kCode);
    const auto product = [](const char* id, int stock) {
        return Json{{"id", id},        {"business_id", kBusiness}, {"name", id},
                    {"price", 1.0},    {"cost_price", 0.5},        {"stock_qty", stock},
                    {"created_at", 1}, {"updated_at", 1}};
    };
    const auto adjustment = [](const char* id, const char* productId, int delta) {
        return Json{{"id", id},
                    {"business_id", kBusiness},
                    {"product_id", productId},
                    {"quantity_delta", delta},
                    {"reason_code", "count"},
                    {"created_at", 1}};
    };
    Json reply = {
        {"ok", true},
        {"server_cursor", 0},
        {"tables",
         {{"businesses", Json::array({Json{{"id", kBusiness},
                                           {"name", "Shop"},
                                           {"discount_value", 0},
                                           {"created_at", 1},
                                           {"sync_enabled", false},
                                           {"sync_code", "OTHERCODE2"}}})},
          {"products", Json::array({product("nine", 12), product("minus", 4), product("none", 7)})},
          {"stock_adjustments",
           Json::array({adjustment("a1", "nine", 10), adjustment("a2", "nine", -1),
                        adjustment("a3", "minus", -3)})},
          {"sync_states", Json::array({Json{{"id", "x"}}})}}}};
    server.faults().set("export_business.php", {.body = json_io::dump(reply)});
    // Rows of a table outside the synchronised ones count, though nothing is written.
    EXPECT_EQ(wait(joiner().restoreBusinessFromSyncCode(kCode)), 8);
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'nine'"), 9);
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'minus'"), 0);
    EXPECT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'none'"), 0);
    // Setting the stock right is the import's own doing and must not look like a local edit, or
    // every import would queue its products for upload.
    EXPECT_EQ(otherStatus("products", "nine"), "synced");
    EXPECT_EQ(other.text("SELECT sync_code FROM businesses"), kCode);
    EXPECT_EQ(otherInt("SELECT sync_enabled FROM businesses"), 1);
    EXPECT_TRUE(otherLogged("Skip restore for unknown table: sync_states"));
    // A server cursor of 0 leaves the pull cursor alone.
    EXPECT_EQ(otherCursor(), 0);
    EXPECT_FALSE(otherLogged("Set pull cursor"));
}

// A device with a shop of its own joins another business: whatever the snapshot says, only
// rows of the business joined are written, sale lines and payments judged by their sale.
TEST_F(ImportTest, AJoinWritesOnlyRowsOfTheBusinessJoined) {
    // The device's own shop, with a full set of rows. The snapshot below tries to reach several of
    // them by id or by business_id.
    seedBusinessTree(other, QStringLiteral("s1"));
    other.exec(
        QStringLiteral("UPDATE businesses SET sync_code = 'M3NP4QRS5T', sync_status = "
                       "'synced' WHERE id = 's1'"));
    // A sale that really exists on this device but belongs to s1. A line naming it passes a check
    // that the sale exists, and is refused only if the sale's business is looked at too.
    const std::string ownSale = seededId(QStringLiteral("s1"), "sales").toStdString();
    const auto staff = [](const char* id, const char* business, const char* name) {
        return Json{{"id", id},         {"business_id", business}, {"display_name", name},
                    {"role", "admin"},  {"pin_salt", "s"},         {"pin_hash", "chosen"},
                    {"created_at", 100}};
    };
    // Sale lines carry no business_id, so whose they are can only be learnt from the sale they
    // name, and that sale may come later in the same snapshot.
    const auto line = [](const char* id, const std::string& sale) {
        return Json{{"id", id},      {"sale_id", sale}, {"product_id", "b1-tea"},
                    {"quantity", 1}, {"price", 2.5},    {"total", 2.5}};
    };
    const Json sale = {
        {"id", "b1-sale"},      {"business_id", kBusiness}, {"total_amount", 2.5},
        {"final_amount", 2.5},  {"tax_amount", 0},          {"payment_method", "Cash"},
        {"created_at", 100},    {"device_id", "d"},         {"device_code", "T1"},
        {"device_sequence", 1}, {"sale_number", "T1-1"}};
    const auto product = [](const char* id, const char* business) {
        return Json{{"id", id},         {"business_id", business}, {"name", id},
                    {"price", 2.5},     {"cost_price", 1.0},       {"created_at", 100},
                    {"updated_at", 100}};
    };
    // The lines come before their sales, as a server may send them.
    const Json reply = {
        {"ok", true},
        {"server_cursor", 0},
        {"tables",
         {{"sale_items", Json::array({line("b1-line", "b1-sale"), line("s1-extra", ownSale)})},
          {"businesses",
           Json::array(
               {Json{
                    {"id", "s1"}, {"name", "Taken over"}, {"discount_value", 0}, {"created_at", 1}},
                Json{{"id", kBusiness},
                     {"name", "Joined"},
                     {"discount_value", 0},
                     {"created_at", 1}}})},
          {"staff_users",
           Json::array({staff("intruder", "s1", "Intruder"), staff("bea", kBusiness, "Bea")})},
          {"products", Json::array({product("zz-thing", "zz"), product("b1-tea", kBusiness)})},
          {"sales", Json::array({sale})}}}};
    server.state().createBusiness(kBusiness, kCode);
    server.faults().set("export_business.php", {.body = json_io::dump(reply)});

    // Taken in are the joined business, its staff member bea, its product, its sale and that
    // sale's line: 5. Left out are the row of s1, the intruder, the product of zz and the line
    // added to s1's sale.
    EXPECT_EQ(wait(joiner().restoreBusinessFromSyncCode(kCode)), 5);

    // The own shop keeps its name and its code: the import must not set the code it joined by on
    // every business row it finds.
    EXPECT_EQ(other.text("SELECT name FROM businesses WHERE id = 's1'"), "Shop");
    EXPECT_EQ(other.text("SELECT sync_code FROM businesses WHERE id = 's1'"), "M3NP4QRS5T");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM staff_users WHERE display_name = 'Intruder'"), 0);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM staff_users WHERE business_id = 's1'"), 1);
    // The one line is the seeded one; s1-extra was not added to it.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?",
                       {QString::fromStdString(ownSale)}),
              1);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products WHERE business_id = 'zz'"), 0);
    EXPECT_TRUE(
        otherLogged("Skipping snapshot row of another business for table=staff_users "
                    "row=intruder"))
        << otherTrace();

    EXPECT_EQ(other.text("SELECT name FROM businesses WHERE id = ?", {QString(kBusiness)}),
              "Joined");
    EXPECT_EQ(other.text("SELECT sync_code FROM businesses WHERE id = ?", {QString(kBusiness)}),
              kCode);
    EXPECT_EQ(
        otherInt("SELECT COUNT(*) FROM staff_users WHERE business_id = ?", {QString(kBusiness)}),
        1);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_items WHERE id = 'b1-line'"), 1);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products WHERE id = 'b1-tea'"), 1);
}

TEST_F(ImportTest, APullFromBeforeTheServersHistoryRecoversFromTheSnapshot) {
    seedAndPush();
    // Marked as reconciled beforehand. Otherwise the pass would fetch a snapshot for that reason,
    // and the recovery of an outdated cursor would not be what brought the rows.
    other.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    other.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                              "sync_enabled, sync_code, sync_status) VALUES (?, 'Shop', 1000, "
                              "100, 1, ?, 'synced')"),
               {QString(kBusiness), QString(kCode)});
    // Removes the server's whole change history up to now. The other device has no cursor yet, so
    // its pull starts before the oldest change still kept, and the snapshot is the only way left
    // to catch up.
    serverBusiness()->dropHistoryThrough(serverBusiness()->lastCursor);
    runOtherPass();
    EXPECT_TRUE(
        otherLogged("Pull cursor for b1 predates retained history; recovering from a "
                    "full server snapshot"))
        << otherTrace();
    EXPECT_TRUE(otherLogged("Sync run completed successfully"));
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sales"), 1);
    // After the recovery the cursor stands at the server's latest change. Had it stayed behind,
    // the next pull would run into the missing history again and fetch another snapshot.
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
}

TEST_F(ImportTest, TheOneTimeReconciliationRunsOnceAndRetriesWhenTheServerIsAway) {
    seedAndPush();  // the owner's first pass reconciled already
    const QString key = BusinessImporter::reconciliationPreferenceKey(kBusiness);
    EXPECT_TRUE(t.preferences->getBool(key).value_or(false));
    EXPECT_TRUE(logged("Completed v11 snapshot reconciliation for b1"));

    addKnownOnOtherUnreconciled();
    // The server cannot answer the export, so the reconciliation is put off. The preference must
    // stay unset, since it is what tells later passes that the work is still to be done.
    server.faults().set("export_business.php", {.status = 503});
    runOtherPass();
    EXPECT_TRUE(otherLogged("Deferred v11 snapshot reconciliation for b1: ")) << otherTrace();
    EXPECT_FALSE(other.preferences->getBool(key).value_or(false));

    // Its retry waits for a time of its own.
    server.faults().clear("export_business.php");
    // The clock is moved by exactly the wait the importer sets itself; a pass before that would
    // leave the export alone.
    clock->advance(BusinessImporter::kReconciliationRetryMs);
    runOtherPass();
    EXPECT_TRUE(other.preferences->getBool(key).value_or(false));
    const int exports = requests("export_business.php");
    runOtherPass();
    // Once the preference is set, further passes do not ask for the export, so the count stays
    // where it was.
    EXPECT_EQ(requests("export_business.php"), exports);
}

// A reconciliation that cannot be done is not tried again at every pass, does not count as
// a failed pass (which would slow every business down to the backoff), waits for its own
// retry time and is in the health report; another business keeps its passes.
TEST_F(ImportTest, AReconciliationThatFailsWaitsForItsOwnRetryAndHoldsNoOtherBusinessBack) {
    seedAndPush();
    addKnownOnOtherUnreconciled();
    constexpr char kOther[] = "b2";
    constexpr char kOtherCode[] = "M3NP4QRS5T";
    server.state().createBusiness(kOther, kOtherCode);
    // With both preferences set, b2 has no cause to ask for the export. The requests counted below
    // then belong to b1 alone.
    other.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kOther), true);
    other.preferences->setBool(BusinessImporter::lineRepairPreferenceKey(kOther), true);
    other.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                              "sync_enabled, sync_code, sync_status) VALUES (?, 'Other', 0, 100, "
                              "1, ?, 'synced')"),
               {QString(kOther), QString(kOtherCode)});
    // Only b1's reconciliation asks for the export; it is malformed every time.
    server.faults().set("export_business.php", {.body = QByteArray("{\"ok\": true, \"tables\"")});
    otherEngine = SyncService::create(other.db, otherOptions());
    // Four passes 10 s apart start at 0, 10, 20 and 30 s, all within the 60 s that the first
    // failure makes b1 wait. So there is one export in all, while both businesses are pulled in
    // every pass: 4 x 2 = 8.
    for (int pass = 0; pass < 4; ++pass) {
        waitFor(otherEngine->runOnce());
        // The deferral must not count as a failed pass. If it did, the engine's backoff would hold
        // up b2 as well, though nothing is wrong with it.
        EXPECT_EQ(otherEngine->consecutiveFailures(), 0) << otherTrace();
        EXPECT_FALSE(otherEngine->nextRetryAt().has_value());
        clock->advance(10000);
    }
    EXPECT_EQ(requests("export_business.php"), 1) << otherTrace();
    EXPECT_EQ(requests("sync_pull.php"), 8);
    EXPECT_TRUE(
        otherLogged("Deferred v11 snapshot reconciliation for b1: Exception: Invalid "
                    "restore payload (next try in 60 s)"))
        << otherTrace();
    const HealthReport& report = serverBusiness()->healthReports.at(otherEngine->deviceId());
    // The passes themselves succeed, so this report is where a reconciliation that keeps failing
    // shows up.
    EXPECT_EQ(report.lastError, "snapshot_reconciliation_deferred");

    // Its time has come: tried again, once, and then later still.
    clock->advance(BusinessImporter::kReconciliationRetryMs);
    waitFor(otherEngine->runOnce());
    EXPECT_EQ(requests("export_business.php"), 2);
    EXPECT_TRUE(otherLogged("(next try in 120 s)"));
    waitFor(otherEngine->runOnce());
    EXPECT_EQ(requests("export_business.php"), 2);

    server.faults().clear("export_business.php");
    // Twice the base wait is the 120 s announced after the second failure. A single one would
    // leave the reconciliation still deferred.
    clock->advance(2 * BusinessImporter::kReconciliationRetryMs);
    waitFor(otherEngine->runOnce());
    EXPECT_TRUE(other.preferences->getBool(BusinessImporter::reconciliationPreferenceKey(kBusiness))
                    .value_or(false));
    waitFor(otherEngine->runOnce());
    // Read after one more pass than the one that reconciled, so the report in question was sent
    // with nothing deferred any more.
    EXPECT_TRUE(serverBusiness()->healthReports.at(otherEngine->deviceId()).lastError.is_null());
}

// A till imports the business it sells in (the reconciliation): a sale rung up while the
// import's end runs is served between two of its parts, not after the whole of it, and the end
// in parts is as whole as in one go: the sale stays with its stock move counted once, stale
// synced rows go, and of two settlings of one sale one stays.
TEST_F(ImportTest, ASaleDuringTheEndOfAnImportOfTheBusinessInUseRunsBetweenItsParts) {
    seedAndPush();
    addStockedProductsOnServer({"p1", "p2", "p3", "p4", "p5"});
    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode)), 0) << otherTrace();
    ASSERT_EQ(otherInt("SELECT stock_qty FROM products WHERE id = 'p5'"), 7);

    // Two tills settled one balance before either heard of the other; both are on the server.
    const QDateTime settledAt(QDate(2026, 12, 18), QTime(9, 0));
    // Two settlings of the same balance, 60 s apart, with ids made by the code the tills use. The
    // earlier is expected to stay and the later to be set aside, not deleted.
    const QString kept = balance_settlings::paymentId(
        balance_settlings::newSettling(settledAt, balance_settlings::SettlingKind::balance), 0);
    const QString later = balance_settlings::paymentId(
        balance_settlings::newSettling(settledAt.addSecs(60),
                                       balance_settlings::SettlingKind::balance),
        0);
    addPaidSaleOnServer("owed", 10.0, "Credit");
    for (const QString& id : {kept, later}) addPaymentOnServer(id, "owed", "Cash", 10.0);
    // Comes after the first import, which would otherwise set these differences right, and before
    // the triggers exist, so these updates do not set them off.
    driftOnOther();
    // Six products: the seeded one and p1 to p5, all at 100 now. It is the upper bound for what
    // the sale may find.
    const int64_t productCount = otherInt("SELECT COUNT(*) FROM products");

    // When the import's end sets the first stock right, a sale is rung up on the main thread;
    // the worker goes on once it is queued. What the sale finds tells when it ran.
    SalesRepositoryImpl sales(*other.db, false);
    // Lives on the main thread. The call queued to it runs when that thread's event loop turns,
    // which is while the test waits for the import.
    QObject context;
    QSemaphore queued;
    std::atomic<bool> placed = false;
    std::optional<QFuture<QString>> sale;
    await(other.db->run([&](DbSession& s) {
        s.connection().createFunction(
            "ring_up_a_sale", 0,
            [&](const std::vector<SqliteValue>&) -> SqliteValue {
                // The trigger calls this for every product whose stock is set right; the exchange
                // lets the first call alone place a sale.
                if (placed.exchange(true)) return int64_t(0);
                QMetaObject::invokeMethod(
                    &context,
                    [&] {
                        // Two pieces of p5 at 2.0, paid with 4.0 in cash. completeSale hands back
                        // a future, so the main thread does not wait here for a database that is
                        // still busy with the import.
                        sale = sales.completeSale({.businessId = kBusiness,
                                                   .lines = {{"p5", "p5", 2.0, 2}},
                                                   .payments = {{"Cash", 4.0}}});
                        queued.release();
                    },
                    Qt::QueuedConnection);
                // Holds the import inside its first stock update until the sale is in the queue.
                // Without this the import could finish before the main thread got round to
                // selling, and the test would prove nothing. The time limit of 60 s turns a sale
                // that is not placed into a failure instead of a hang.
                EXPECT_TRUE(queued.tryAcquire(1, 60000)) << "the sale was never placed";
                return int64_t(1);
            },
            false);
    }));
    // The condition on the old stock limits the trigger to products that driftOnOther put at 100;
    // later stock moves, such as the sale's own, do not call the function.
    other.exec(QStringLiteral(
        "CREATE TRIGGER sale_during_import AFTER UPDATE OF stock_qty ON products WHEN "
        "OLD.stock_qty = 100 BEGIN SELECT ring_up_a_sale(); END"));
    other.exec(QStringLiteral("CREATE TABLE off_at_sale (n INTEGER NOT NULL)"));
    // Records how many stocks were still wrong at the moment the sale was written. Imported sales,
    // among them "owed", come in as synced and are left out by the condition, so the table gets
    // the one row of the new sale.
    other.exec(QStringLiteral(
        "CREATE TRIGGER count_at_sale AFTER INSERT ON sales WHEN NEW.sync_status IS NOT "
        "'synced' BEGIN INSERT INTO off_at_sale "
        "VALUES ((SELECT COUNT(*) FROM products WHERE stock_qty = 100)); END"));

    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode, true)), 0) << otherTrace();
    ASSERT_TRUE(sale.has_value());
    ASSERT_TRUE(waitUntil([&] { return sale->isFinished(); }));
    EXPECT_EQ(failureOf(*sale), "");
    // With six products, a sale between two parts finds from 1 to 5 of them still at 100. A 0
    // means it had to wait for the end, a 6 that it ran before the end had begun.
    const int64_t offAtSale = otherInt("SELECT n FROM off_at_sale");
    EXPECT_GT(offAtSale, 0) << "the sale waited for the whole end of the import";
    EXPECT_LT(offAtSale, productCount) << "the sale ran before the end of the import began";

    const QString saleId = sale->result();
    // The sale is newer than the snapshot and not in it. The removal of stale rows must leave it,
    // its line and its payment alone and still waiting for upload.
    EXPECT_EQ(otherStatus("sales", saleId), "pending");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {saleId}), 1);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id = ?", {saleId}), 1);
    EXPECT_EQ(otherInt("SELECT quantity_delta FROM stock_adjustments WHERE product_id = 'p5' AND "
                       "reason_code = 'pos_sale'"),
              -2);
    // p5 ends at 7 - 2 = 5 whether its stock was recomputed before or after the sale. A 3 would
    // mean the sale was counted twice, a 7 that it was lost.
    expectStocksOfTheAdjustments(2);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM customers WHERE id = 'stale'"), 0);
    EXPECT_EQ(other.text("SELECT group_concat(id) FROM sale_payment_splits WHERE sale_id = 'owed'"),
              kept);
    EXPECT_EQ(other.text("SELECT group_concat(id) FROM set_aside_payments WHERE sale_id = 'owed'"),
              later);
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
    // The function behind the trigger refers to variables of this test, so the trigger goes before
    // they do.
    other.exec(QStringLiteral("DROP TRIGGER sale_during_import"));
}

// An order closed on two tills: this till set the later closing aside, and the server's copy of
// the sale is what another device made of it while it still held both closings. Imported
// again, the sale owes what the closing kept leaves.
TEST_F(ImportTest, AnImportedSaleWithPaymentsSetAsideHereOwesWhatTheKeptOnesLeave) {
    seedAndPush();
    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode)), 0) << otherTrace();
    const QDateTime closedAt(QDate(2026, 12, 18), QTime(9, 0));
    const auto closing = [&](int secs) {
        return balance_settlings::paymentId(
            balance_settlings::newSettling(closedAt.addSecs(secs),
                                           balance_settlings::SettlingKind::closing),
            0);
    };
    const QString kept = closing(0);
    const QString later = closing(60);
    // The server's row says 30.0 paid by card, while the one payment the server holds is 20.0 in
    // cash. The card payment is on this device, set aside.
    addPaidSaleOnServer("order", 30.0, "Card");
    addPaymentOnServer(kept, "order", "Cash", 20.0);
    other.exec(QStringLiteral("INSERT INTO set_aside_payments (id, business_id, sale_id, "
                              "method_name, amount, settled_at, set_aside_at) VALUES (?, ?, "
                              "'order', 'Card', 3000, ?, 300)"),
               {later, QString(kBusiness), closedAt.addSecs(60).toMSecsSinceEpoch()});

    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode, true)), 0) << otherTrace();
    // In minor units, 3000 - 2000 paid leaves 1000 owed. Status and method follow from the payment
    // kept: "partial" and no longer "paid", "Cash" and no longer "Card".
    EXPECT_EQ(other.text("SELECT paid_amount || '|' || balance_amount || '|' || payment_status || "
                         "'|' || payment_method FROM sales WHERE id = 'order'"),
              "2000|1000|partial|Cash");
}

// The app closes while a pass reconciles the business in use, half way through the import's
// end: what is done stays, and the pass after the next start does the reconciliation again,
// whole.
TEST_F(ImportTest, AReconciliationStoppedHalfWayThroughItsEndIsDoneWholeAfterARestart) {
    seedAndPush();
    addStockedProductsOnServer({"p1", "p2", "p3", "p4"});
    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode)), 0) << otherTrace();
    driftOnOther();
    const QString reconciled = BusinessImporter::reconciliationPreferenceKey(kBusiness);
    // Joining does not set the preference, so the pass below still has its reconciliation to do.
    // Were it set already, nothing would be there to interrupt.
    ASSERT_FALSE(other.preferences->getBool(reconciled).value_or(false));

    // When the first stock is set right, the app closes: its engine stops, and a screen's read
    // queued meanwhile makes the import's end stop after that product.
    QObject context;
    std::atomic<bool> closed = false;
    // Copies of both pointers, since the test later puts a new engine and a new database in their
    // place while the function still refers to the old ones.
    const std::shared_ptr<SyncService> first = otherEngine;
    const std::shared_ptr<AppDatabase> db = other.db;
    await(other.db->run([&](DbSession& s) {
        s.connection().createFunction(
            "close_the_app", 0,
            [&](const std::vector<SqliteValue>&) -> SqliteValue {
                if (closed.exchange(true)) return int64_t(0);
                // stop() is sent to the main thread because this code runs in the middle of a
                // database write. The import goes on meanwhile and ends at its next break between
                // parts.
                QMetaObject::invokeMethod(
                    &context, [&] { first->stop(); }, Qt::QueuedConnection);
                // The read waits its turn behind the import and gives it a reason to make way. Its
                // future is dropped on purpose: waiting for it here would hold up the very work it
                // is queued behind.
                static_cast<void>(
                    db->run([](DbSession& read) { return read.selectInt("SELECT 1"); }));
                return int64_t(1);
            },
            false);
    }));
    other.exec(QStringLiteral(
        "CREATE TRIGGER close_during_import AFTER UPDATE OF stock_qty ON products WHEN "
        "OLD.stock_qty = 100 BEGIN SELECT close_the_app(); END"));
    runOtherPass();
    ASSERT_TRUE(closed.load()) << otherTrace();
    // The old engine must have come to rest before the database is closed and replaced; a pass
    // still running would use a closed file.
    ASSERT_TRUE(waitUntil([&] { return !first->isRunning(); }));
    // Has to go before the file is reopened. SQLite functions belong to a connection, so on the
    // new one the trigger would name a function that does not exist, and the stock updates would
    // fail.
    other.exec(QStringLiteral("DROP TRIGGER close_during_import"));
    // Some stocks still at 100 show that the stop came between two products. Only then does the
    // second run have something left to finish.
    EXPECT_GT(otherInt("SELECT COUNT(*) FROM products WHERE stock_qty = 100"), 0)
        << "the import's end was not stopped half way";
    EXPECT_FALSE(other.preferences->getBool(reconciled).value_or(false));

    // The next start: the file opened anew, a new engine, its first pass.
    other.db->close();
    // The same file, preferences and clock as before: all the new engine knows of the interrupted
    // import is what was stored.
    other.db = std::make_shared<AppDatabase>(other.dir.file("tallymar.db.sqlite"),
                                             other.preferences, other.clock);
    otherEngine = SyncService::create(other.db, otherOptions());
    runOtherPass();
    EXPECT_TRUE(otherLogged("Completed v11 snapshot reconciliation for b1")) << otherTrace();
    EXPECT_TRUE(other.preferences->getBool(reconciled).value_or(false));
    // Covers the products done before the stop as well as those after it; repeating the end must
    // not add an adjustment to a stock that is already right.
    expectStocksOfTheAdjustments();
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM customers WHERE id = 'stale'"), 0);
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
}

// The server lost five sales but kept their lines and payments: those wait, as the pull's
// rows that come before their sale do, and are written when the sales come back.
// A joined business's rows are new here: each goes in synced whatever status the export
// gives it, and a later row of an id the export repeats updates the one the earlier wrote.
TEST_F(ImportTest, AJoinWritesEveryRowSyncedAndARepeatedRowOverTheEarlierOne) {
    seedAndPush();
    const QString product = seededId(kBusiness, "products");
    Json first = *serverBusiness()->row("products", product);
    // The export gives a status that, taken as it stands, would make the device upload the row it
    // has just received.
    first["sync_status"] = "pending";
    Json renamed = first;
    renamed["name"] = "Renamed";
    const Json reply = {
        {"ok", true},
        {"tables",
         {{"businesses", Json::array({*serverBusiness()->row("businesses", kBusiness)})},
          {"products", Json::array({first, renamed})}}}};
    server.faults().set("export_business.php", {.body = json_io::dump(reply)});

    // One business and two product rows. The repeated id counts twice, since rows are counted and
    // not the records they end up in.
    EXPECT_EQ(wait(joiner().restoreBusinessFromSyncCode(kCode)), 3) << otherTrace();
    EXPECT_EQ(other.text("SELECT name FROM products WHERE id = ?", {product}), "Renamed");
    EXPECT_EQ(otherStatus("products", product), "synced");
    EXPECT_EQ(otherStatus("businesses", kBusiness), "synced");
}

// Ten sales, each with one line and one payment, of which the server then loses sales 6 to 10.
// Their ten orphaned rows must be neither dropped nor written without a sale.
TEST_F(ImportTest, SnapshotLinesOfSalesTheServerLostWaitForTheirSales) {
    server.state().createBusiness(kBusiness, kCode);
    BusinessRecord& shop = *serverBusiness();
    shop.upsertRow(
        "businesses", kBusiness,
        Json{{"id", kBusiness}, {"name", "Shop"}, {"discount_value", 0}, {"created_at", 1}});
    const auto saleOf = [](int n) {
        const std::string id = "sale-" + std::to_string(n);
        return Json{{"id", id},
                    {"business_id", kBusiness},
                    {"total_amount", 2.5},
                    {"final_amount", 2.5},
                    {"payment_method", "Cash"},
                    {"created_at", 100 + n},
                    {"device_id", "d"},
                    {"device_code", "T1"},
                    {"device_sequence", n},
                    {"sale_number", "TM-T1-0000" + std::to_string(n)}};
    };
    for (int n = 1; n <= 10; ++n) {
        const std::string sale = "sale-" + std::to_string(n);
        shop.upsertRow("sales", QString::fromStdString(sale), saleOf(n));
        shop.upsertRow("sale_items", QString::fromStdString("line-" + std::to_string(n)),
                       Json{{"id", "line-" + std::to_string(n)},
                            {"sale_id", sale},
                            {"product_id", "tea"},
                            {"quantity", 1},
                            {"price", 2.5},
                            {"total", 2.5}});
        shop.upsertRow("sale_payment_splits", QString::fromStdString("pay-" + std::to_string(n)),
                       Json{{"id", "pay-" + std::to_string(n)},
                            {"sale_id", sale},
                            {"method_name", "Cash"},
                            {"amount", 2.5}});
    }
    // Takes away the sale rows alone; line-6 to line-10 and pay-6 to pay-10 stay and go out with
    // the snapshot.
    for (int n = 6; n <= 10; ++n) shop.eraseRow("sales", QStringLiteral("sale-%1").arg(n));

    // The business, five sales, five lines and five payments: 16. The ten rows put aside are not
    // counted as imported.
    ASSERT_EQ(wait(joiner().restoreBusinessFromSyncCode(kCode)), 1 + 5 + 5 + 5) << otherTrace();
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_items"), 5);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_payment_splits"), 5);
    EXPECT_TRUE(otherLogged("Kept sale_items row=line-7 aside until sales row=sale-7 arrives"))
        << otherTrace();
    EXPECT_TRUE(
        otherLogged("Kept sale_payment_splits row=pay-9 aside until sales row=sale-9 arrives"));
    // An unknown sale is not the same as a sale of another business. Taken for the latter, these
    // rows would be dropped for good.
    EXPECT_FALSE(otherLogged("Skipping snapshot row of another business"));

    // The sales come back to the server and reach the device with the next pull.
    other.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    // With both preferences set, the pass has no reason to fetch another snapshot, so the missing
    // sales arrive by the pull and the waiting rows are released by it.
    other.preferences->setBool(BusinessImporter::lineRepairPreferenceKey(kBusiness), true);
    for (int n = 6; n <= 10; ++n) {
        injectChange("sales", QStringLiteral("sale-%1").arg(n), "upsert", saleOf(n));
    }
    runOtherPass();
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sales"), 10) << otherTrace();
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_items"), 10);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sale_payment_splits"), 10);
    // The rows that waited have been moved, not copied: nothing is left to be applied a second
    // time.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sync_parked_changes"), 0);
}

}  // namespace
}  // namespace sync_engine_test

namespace sync_engine_test {

// A received row becomes one whitelisted statement: its accepted columns in the payload's
// order, money in minor units, an unknown sale state as "closed", and the statement texts of
// a column list shared by every row that sends the same list in the same order.
// A snapshot mostly repeats what the device holds: those rows are left as they are, and only
// a row whose values differ is written. A later row of the same id is judged against what
// the earlier one wrote.
TEST_F(ImportTest, SyncedRowsHeldAsTheSnapshotHasThemAreLeftAndTheOthersWritten) {
    seedAndPush();
    ASSERT_GT(wait(joiner().restoreBusinessFromSyncCode(kCode)), 0);
    const QString customer = seededId(kBusiness, "customers");
    const QString product = seededId(kBusiness, "products");
    const QString name = other.text("SELECT name FROM products WHERE id = ?", {product});
    other.exec(QStringLiteral("UPDATE customers SET name = 'Drifted' WHERE id = ?"), {customer});
    other.exec(QStringLiteral("UPDATE customers SET sync_status = 'synced' WHERE id = ?"),
               {customer});
    other.exec(QStringLiteral("DELETE FROM sync_changed_columns"));
    // A synced product that equals the snapshot but still has a column marked as changed. The row
    // itself needs no writing, yet the import has to clear the mark.
    other.exec(QStringLiteral("INSERT INTO sync_changed_columns (target_table, row_id, columns) "
                              "VALUES ('products', ?, ',name,')"),
               {product});

    // Rows that are left as they are count too: 13, although of these the customer is the one
    // whose values differ.
    EXPECT_EQ(wait(joiner().restoreBusinessFromSyncCode(kCode, true)), 13);
    EXPECT_EQ(other.text("SELECT name FROM customers WHERE id = ?", {customer}),
              serverBusiness()->row("customers", customer)->at("name").get<std::string>().c_str());
    EXPECT_EQ(otherStatus("customers", customer), "synced");
    EXPECT_EQ(other.text("SELECT name FROM products WHERE id = ?", {product}), name);
    EXPECT_EQ(otherStatus("products", product), "synced");
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM sync_changed_columns"), 0);

    Json renamed = *serverBusiness()->row("products", product);
    renamed["name"] = "Renamed";
    // The device holds the original name. The first row writes "Renamed", and the second equals
    // what was there before the import. Compared with that older state it would be skipped and
    // "Renamed" would stay; compared with what the first row wrote, it is written.
    const Json reply = {
        {"ok", true},
        {"tables",
         {{"products", Json::array({renamed, *serverBusiness()->row("products", product)})}}}};
    server.faults().set("export_business.php", {.body = json_io::dump(reply)});
    EXPECT_EQ(wait(joiner().restoreBusinessFromSyncCode(kCode)), 2);
    EXPECT_EQ(other.text("SELECT name FROM products WHERE id = ?", {product}), name);
    EXPECT_EQ(otherStatus("products", product), "synced");
}

// Checks the statement builder by itself, from JSON text to SQL text and arguments. The names in
// the SQL come from the accepted columns, and the values go in as arguments.
TEST(SyncUpsert, AcceptedColumnsBecomeOneStatementInThePayloadsOrder) {
    const auto build = [](const char* table, const char* json) {
        return buildSyncUpsert(QString::fromLatin1(table), SyncJson::parse(json));
    };
    // "colour" is no accepted column of products and is dropped without refusing the row; the
    // other three keep the order they came in.
    const SyncUpsertBuild product =
        build("products", R"({"price": 12.5, "id": "p1", "colour": "red", "name": "Tea"})");
    ASSERT_EQ(product.outcome, SyncUpsertBuild::Outcome::statement);
    // The id is missing from the SET part because it is the key the conflict is found by. Setting
    // it to itself would change nothing.
    EXPECT_EQ(product.statement.sql,
              "INSERT INTO products (price, id, name) VALUES (?, ?, ?) ON CONFLICT(id) DO UPDATE "
              "SET price = excluded.price, name = excluded.name");
    EXPECT_EQ(product.statement.args, (std::vector<SqliteValue>{int64_t(1250), QStringLiteral("p1"),
                                                                QStringLiteral("Tea")}));
    // Writes a row only where some value differs. IS NOT also compares NULLs, where <> would give
    // NULL and miss a change from or to an empty value. Each value is bound twice, around the id:
    // price, name, id, price, name.
    EXPECT_EQ(product.statement.updateSql,
              "UPDATE products SET price = ?, name = ? WHERE id = ? AND (price IS NOT ? OR name "
              "IS NOT ?)");
    EXPECT_EQ(build("products", R"({"price": 3, "id": "p2", "name": "Cake"})").statement.sql,
              product.statement.sql);
    // The same columns in another order make another text, because the arguments follow the
    // payload's order. Sharing a text between the two would bind values to the wrong columns.
    EXPECT_NE(build("products", R"({"name": "Cake", "id": "p2", "price": 3})").statement.sql,
              product.statement.sql);
    EXPECT_NE(build("categories", R"({"id": "c1", "name": "Tea"})").statement.sql,
              product.statement.sql);

    const SyncUpsertBuild sale =
        build("sales", R"({"id": "s1", "order_status": "lost", "final_amount": 0.1})");
    // "lost" is no known state and becomes "closed"; 0.1 becomes 10 minor units, an exact integer
    // where the decimal has no exact binary form.
    EXPECT_EQ(
        sale.statement.args,
        (std::vector<SqliteValue>{QStringLiteral("s1"), QStringLiteral("closed"), int64_t(10)}));

    // What makes a row unusable, from its table down to a single value. A column is named only
    // when its value is at fault: an array where a text belongs, or 1e300, which in minor units is
    // far beyond a 64-bit integer.
    const struct {
        const char* table;
        const char* json;
        SyncUpsertBuild::Outcome outcome;
        const char* badColumn;
    } refusals[] = {
        {"orders", R"({"id": "o1"})", SyncUpsertBuild::Outcome::unknownTable, ""},
        {"products", R"({"colour": "red"})", SyncUpsertBuild::Outcome::noColumns, ""},
        {"products", R"({"name": "Tea"})", SyncUpsertBuild::Outcome::idMissing, ""},
        {"products", R"({"id": "p1", "name": ["Tea"]})", SyncUpsertBuild::Outcome::malformed,
         "name"},
        {"products", R"({"id": "p1", "price": 1e300})", SyncUpsertBuild::Outcome::malformed,
         "price"},
    };
    // The JSON text is added to each message, since the cases share these two lines and a failure
    // would not tell which one it was.
    for (const auto& refusal : refusals) {
        const SyncUpsertBuild refused = build(refusal.table, refusal.json);
        EXPECT_EQ(refused.outcome, refusal.outcome) << refusal.json;
        EXPECT_EQ(refused.badColumn, QString::fromLatin1(refusal.badColumn)) << refusal.json;
    }
}

}  // namespace sync_engine_test
