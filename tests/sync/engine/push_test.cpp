/*
 * Runs whole sync passes against a scripted test server and checks what the push sends, how it
 * marks the local rows and what it records when an answer is bad. An engine test makes rows
 * pending, often after one clean push that leaves everything synced, may script an answer for one
 * endpoint, runs a pass, and then compares server rows, local sync_status, log lines and request
 * counts. The counters and the log add up across passes until they are cleared, so later
 * expectations in a test depend on the earlier ones. The last tests call the sorting, collapsing
 * and body-writing helpers directly, with no engine or server.
 */
#include <QDir>
#include <QFile>
#include <limits>

#include "core/sync/sync_push_body.h"
#include "core/sync/sync_push_records.h"
#include "sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

using backoffice_test::seedBusinessTree;
using backoffice_test::seededId;

class PushTest : public SyncEngineTest {
protected:
    // The business of seedBusinessTree, switched on under kCode; every row pending.
    void seedTree() {
        seedBusinessTree(t, kBusiness);
        t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = ? WHERE id = ?"),
               {QString(kCode), QString(kBusiness)});
    }
    // Pushes the tree once, then clears the counters.
    void seedTreeAndPush() {
        // ASSERT_TRUE needs a function that returns void, and when it fails it leaves this helper,
        // not the test that called it.
        seedTree();
        runPass();
        ASSERT_TRUE(logged("Sync run completed successfully")) << logs.join('\n').toStdString();
        // Counts and log lines of the set-up push would otherwise mix with those of the pass under
        // test, where exact counts such as one push request are expected.
        server.faults().resetCounts();
        logs.clear();
    }
};

TEST_F(PushTest, FirstPushOfANewBusinessSeedsItThenSendsEveryRow) {
    seedTree();
    runPass();

    EXPECT_TRUE(logged("Sync run completed successfully")) << logs.join('\n').toStdString();
    EXPECT_EQ(requests("sync_push.php"), 2);  // the seed, then one batch
    EXPECT_TRUE(logged("Business b1: seed push (business row, no logo) before full batch"));
    // All 14 pending rows fit in one batch. The business row is among them although the seed
    // already carried it, because the seed leaves its status alone.
    EXPECT_TRUE(logged("(records=14/14)"));
    ASSERT_NE(serverBusiness(), nullptr);
    EXPECT_EQ(serverBusiness()->syncCode, kCode);

    const Json* product = serverRow("products", seededId(kBusiness, "products"));
    ASSERT_NE(product, nullptr);
    EXPECT_DOUBLE_EQ(product->at("price").get<double>(), 12.5);
    EXPECT_DOUBLE_EQ(product->at("cost_price").get<double>(), 3.33);
    EXPECT_FALSE(product->contains("stock_qty"));
    const Json* business = serverRow("businesses", kBusiness);
    ASSERT_NE(business, nullptr);
    EXPECT_DOUBLE_EQ(business->at("discount_value").get<double>(), 10.0);
    const Json* split =
        serverRow("sale_payment_splits", seededId(kBusiness, "sale_payment_splits"));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->at("business_id"), kBusiness);
    EXPECT_DOUBLE_EQ(split->at("amount").get<double>(), 19.99);

    // Both states are counted because a row the server did not accept turns to failed, so a count
    // of pending rows alone would miss it.
    for (const QString& table : SyncBookkeeping::markableTables()) {
        EXPECT_EQ(countWhere(table, QStringLiteral("pending")), 0) << table.toStdString();
        EXPECT_EQ(countWhere(table, QStringLiteral("failed")), 0) << table.toStdString();
    }
    EXPECT_EQ(lastError(), "<null>");
    // The pass reports its health after the pull.
    ASSERT_EQ(serverBusiness()->healthReports.size(), 1u);
    EXPECT_EQ(serverBusiness()->healthReports.begin()->first, engine->deviceId());
    // Zero here also shows the order of steps: the report counts the rows after the push has
    // marked them, not as they stood when the pass began.
    EXPECT_EQ(serverBusiness()->healthReports.begin()->second.pendingRows, 0);
}

TEST_F(PushTest, LaterEditsSendOnlyTheChangedRows) {
    seedTreeAndPush();
    const QString product = seededId(kBusiness, "products");
    // The statement does not touch sync_status. The assertion after it shows that the edit alone
    // turns a synced row back to pending, which is what makes the next pass pick it up.
    t.exec(QStringLiteral("UPDATE products SET price = 1500 WHERE id = ?"), {product});
    ASSERT_EQ(status("products", product), "pending");

    runPass();

    EXPECT_EQ(requests("sync_push.php"), 1);  // no seed: the business row is synced
    EXPECT_TRUE(logged("(records=1/1)"));
    // Prices are kept locally as whole hundredths and travel as decimals: 1500 here arrives as
    // 15.0.
    EXPECT_DOUBLE_EQ(serverRow("products", product)->at("price").get<double>(), 15.0);
    EXPECT_EQ(status("products", product), "synced");
}

TEST_F(PushTest, TombstonesAndSoftDeletesTravelAsDeletes) {
    seedTreeAndPush();
    const QString product = seededId(kBusiness, "products");
    const QString method = seededId(kBusiness, "payment_methods");
    ASSERT_NE(serverRow("products", product), nullptr);
    // The product row is removed for good in the next statement, so the tombstone is what is left
    // to tell the server about the deletion.
    await(t.db->queueSyncDeleteTombstone(kBusiness, product, QStringLiteral("products")));
    t.exec(QStringLiteral("DELETE FROM products WHERE id = ?"), {product});
    // A soft delete needs no tombstone: the row stays, becomes pending through the edit and
    // carries its own deleted_at, so the server keeps the row with the value 200.
    t.exec(QStringLiteral("UPDATE payment_methods SET deleted_at = 200 WHERE id = ?"), {method});

    runPass();

    EXPECT_EQ(serverRow("products", product), nullptr);
    const Json* stored = serverRow("payment_methods", method);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->at("deleted_at"), 200);
    const auto& log = serverBusiness()->log;
    // Searched from the newest entry backwards, since the set-up push sent the same product and
    // the entry wanted is the one for its deletion.
    const auto deletion = std::find_if(log.rbegin(), log.rend(), [&](const ChangeEntry& c) {
        return c.table == "products" && c.rowId == product;
    });
    ASSERT_NE(deletion, log.rend());
    EXPECT_EQ(deletion->op, "delete");
    // Compared as text, so the payload must hold exactly these two keys in this order. The time is
    // the tombstone's own deleted_at, read back from the database, not the time of the push.
    EXPECT_EQ(json_io::dump(deletion->payload).toStdString(),
              QStringLiteral("{\"business_id\":\"b1\",\"deleted_at\":%1}")
                  .arg(t.count("SELECT deleted_at FROM sync_tombstones WHERE target_row_id = ?",
                               {product}))
                  .toStdString());
    EXPECT_EQ(countWhere("sync_tombstones", "pending"), 0);
    EXPECT_EQ(status("payment_methods", method), "synced");
}

// What each answer to a batch of the products a and b leaves behind.
struct OutcomeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and
    // must differ from case to case.
    const char* name;
    // Without a value the script sets no status, and only the body is replaced.
    std::optional<int> status;
    // Null leaves the scripted body unset, as in the plain 500 case.
    const char* body;
    const char* statusOfA;
    const char* statusOfB;
    // The error stored right after the push, before the pull writes its own; "<null>" means none
    // is stored.
    const char* lastError;
    bool stillEnabled;
    // Counted from zero, because the set-up pass succeeded. A row left failed does not by itself
    // add one: when the answer is ok but names only a, b fails and the count stays 0.
    int failures;
};

class PushOutcomeTest : public PushTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(PushOutcomeTest, MarksRowsAndRecordsTheOutcome) {
    const OutcomeCase& c = GetParam();
    seedTreeAndPush();
    addProduct("a");
    addProduct("b");
    ScriptFault fault;
    fault.status = c.status;
    if (c.body) fault.body = QByteArray(c.body);
    // One use is enough: the business row is already synced, so no seed push goes out first and
    // the answer reaches the batch with a and b.
    fault.times = 1;
    server.faults().set("sync_push.php", fault);
    // The pull that follows the push records its own outcome as the last error: the push's
    // is read while the pull's answer is held back.
    server.faults().set("sync_pull.php", {.delayMs = 300, .times = 1});

    const QFuture<void> pass = engine->runOnce(false);
    // The counts were cleared in the set-up, so a pull request can only be from this pass. The
    // second condition ends the wait for a pass that finishes without pulling.
    ASSERT_TRUE(waitUntil([&] { return requests("sync_pull.php") > 0 || pass.isFinished(); }));
    const QString pushError = lastError();
    // The statuses and the failure count below are final only once the pass has ended; the delayed
    // pull answer is still under way up to here.
    waitFor(pass);

    EXPECT_EQ(status("products", "a"), c.statusOfA) << logs.join('\n').toStdString();
    EXPECT_EQ(status("products", "b"), c.statusOfB);
    EXPECT_EQ(pushError, c.lastError);
    EXPECT_EQ(t.count("SELECT sync_enabled FROM businesses WHERE id = ?", {QString(kBusiness)}),
              c.stillEnabled ? 1 : 0);
    EXPECT_EQ(engine->consecutiveFailures(), c.failures);
}

// An ok answer with an applied map marks the named rows synced and the other rows of the batch
// failed; an ok answer without a map marks the whole batch synced. Every other answer here fails
// both rows and counts one failure. The two 409 cases differ only in their error text: the one
// saying the code belongs to a different business also switches sync off, while "busy" leaves it
// on.
INSTANTIATE_TEST_SUITE_P(
    Answers, PushOutcomeTest,
    ::testing::Values(
        OutcomeCase{"applied_names_only_a", std::nullopt,
                    R"({"ok": true, "applied": {"products": ["a"]}})", "synced", "failed", "<null>",
                    true, 0},
        OutcomeCase{"no_applied_map", std::nullopt, R"({"ok": true})", "synced", "synced", "<null>",
                    true, 0},
        OutcomeCase{"not_ok", std::nullopt, R"({"ok": false})", "failed", "failed",
                    "push_invalid_payload", true, 1},
        OutcomeCase{"not_json", std::nullopt, "<html>busy</html>", "failed", "failed",
                    "push_exception", true, 1},
        OutcomeCase{"server_error", 500, nullptr, "failed", "failed", "push_http_500", true, 1},
        OutcomeCase{"code_linked_elsewhere", 409,
                    R"({"error": "Sync code already linked to a different business"})", "failed",
                    "failed", "push_http_409", false, 1},
        OutcomeCase{"other_conflict", 409, R"({"error": "busy"})", "failed", "failed",
                    "push_http_409", true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PushTest, AnAppliedMapCannotMarkRowsOutsideTheBatchOrNameOtherTables) {
    seedTreeAndPush();
    addProduct("a");
    // A row of another business that waits for its own push.
    addBusiness("b2", "QQQQQQQQQQ", false);
    // b2 is switched off, so this pass does not push for it. If the row stops being pending, the
    // answer to b1's batch must have changed it.
    addProduct("other", "b2");
    server.faults().set(
        "sync_push.php",
        {.body = QByteArray(R"({"ok": true, "applied": {"products": ["a", "other", 7],
            "businesses": ["b2"], "products; DROP TABLE sales; --": ["a"],
            "sqlite_master": ["x"], "sales": "a"}})"),
         .times = 1});

    runPass();

    EXPECT_EQ(status("products", "a"), "synced");
    EXPECT_EQ(status("products", "other"), "pending");
    EXPECT_EQ(status("businesses", "b2"), "pending");
    // The table name with SQL in it must not be run: the sales table still exists and still holds
    // its one seeded row.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM sales"), 1);
    // The four are "other", "b2", "a" under the made-up table name and "x". The number 7 and the
    // bare string under sales are not ids in a list and add nothing to the count.
    EXPECT_TRUE(logged("Ignored 4 applied ids that were not sent in this batch"))
        << logs.join('\n').toStdString();
}

TEST_F(PushTest, ARotationAnswerRecordsTheAuthEpochOnlyWithPairingCodeChanged) {
    seedTreeAndPush();
    const QString product = seededId(kBusiness, "products");
    // Each round edits the price again so that a row is pending; with nothing to push, the
    // scripted answer would not be read.
    t.exec(QStringLiteral("UPDATE products SET price = 1 WHERE id = ?"), {product});
    server.faults().set("sync_push.php",
                        {.body = QByteArray(R"({"ok": true, "auth_epoch": 7})"), .times = 1});
    runPass();
    // Zero means no epoch is recorded: the 7 in the answer is passed over because
    // pairing_code_changed is absent.
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness(kBusiness)), 0);

    t.exec(QStringLiteral("UPDATE products SET price = 2 WHERE id = ?"), {product});
    server.faults().set("sync_push.php", {.body = QByteArray(R"({"ok": true, "auth_epoch": 7,
                                               "pairing_code_changed": 1})"),
                                          .times = 1});
    runPass();
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness(kBusiness)), 7);

    // An epoch past every integer is no epoch: the one recorded stays.
    t.exec(QStringLiteral("UPDATE products SET price = 3 WHERE id = ?"), {product});
    // 1e300 is a valid JSON number but fits no integer type, and casting such a double to an
    // integer is undefined in C++, so the value has to be turned away before any conversion.
    server.faults().set("sync_push.php", {.body = QByteArray(R"({"ok": true, "auth_epoch": 1e300,
                                               "pairing_code_changed": 1})"),
                                          .times = 1});
    runPass();
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness(kBusiness)), 7);
}

TEST_F(PushTest, AFailedSeedPushSkipsPushAndPullOfTheBusiness) {
    seedTree();
    server.faults().set("sync_push.php", {.status = 503});

    runPass();

    // The single request is the seed; a batch sent after it would make two.
    EXPECT_EQ(requests("sync_push.php"), 1);
    EXPECT_TRUE(logged("Business b1: seed push failed; skip full push and pull this run"));
    // The report follows the pull, so none may go out when the pull is skipped.
    EXPECT_EQ(requests("sync_health_report.php"), 0);
    EXPECT_EQ(status("businesses", kBusiness), "pending");  // the seed marks nothing
    EXPECT_EQ(engine->consecutiveFailures(), 1);
}

TEST_F(PushTest, SevenHundredRowsGoOutInFourBatchesAndTheRestInTheNextPass) {
    addBusiness();
    // The recursive query counts i from 1 to 700, and the zero-padded ids make text order equal to
    // number order. With the business row that gives a backlog of 701.
    t.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
        "INSERT INTO products (id, business_id, name, price, created_at, updated_at) "
        "SELECT printf('p%04d', i), 'b1', 'Item', 100, 100, 100 FROM n"));

    runPass();
    EXPECT_EQ(requests("sync_push.php"), 5);  // the seed and four batches
    EXPECT_TRUE(logged("Business b1: push batch 4 size=150/701"));
    // Four batches of 150 make 600 rows, counted over both tables because the business row takes
    // one of the places: 599 products and the business.
    EXPECT_EQ(countWhere("products", "synced") + countWhere("businesses", "synced"), 600);

    runPass();
    EXPECT_EQ(countWhere("products", "pending"), 0);
    // The count runs on from 5: the remaining 101 rows fit in one batch, and the business row is
    // synced by now, so no seed comes before it.
    EXPECT_EQ(requests("sync_push.php"), 6);
}

// Device rows come before the business row in push order: with more of them than a pass
// sends, the business row is still read for its seed, so the server knows the business
// before the first batch arrives, and it goes out in its place in the order.
TEST_F(PushTest, ABusinessBehindMoreDeviceRowsThanAPassSendsIsSeededInTheFirstPass) {
    addBusiness();
    // These 700 rows fill the first 600 places of the push order by themselves, which leaves the
    // business row last, at place 701.
    t.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
        "INSERT INTO business_devices (id, business_id, device_code, created_at) "
        "SELECT printf('d%04d', i), 'b1', 'T' || i, 100 FROM n"));

    runPass();
    EXPECT_TRUE(logged("Business b1: seed push (business row, no logo) before full batch"))
        << logs.join('\n').toStdString();
    EXPECT_EQ(requests("sync_push.php"), 5);  // the seed and four batches
    ASSERT_NE(serverBusiness(), nullptr);
    EXPECT_EQ(countWhere("business_devices", "synced"), 600);
    EXPECT_EQ(countWhere("business_devices", "failed"), 0);
    // The seed told the server about the business but marks nothing, and the row's own place was
    // not reached, so the next pass seeds it again.
    EXPECT_EQ(status("businesses", kBusiness), "pending");
    EXPECT_EQ(engine->consecutiveFailures(), 0);

    runPass();
    EXPECT_EQ(countWhere("business_devices", "pending"), 0);
    EXPECT_EQ(status("businesses", kBusiness), "synced");
    EXPECT_EQ(requests("sync_push.php"), 7);  // a second seed, then the last 101 rows
}

// A pass reads only the rows it can send: they must be the first ones of the whole backlog
// in push order, table by table, each with its values.
TEST_F(PushTest, TheRowsOfAPassAreTheFirstOfTheWholeBacklogInPushOrder) {
    seedTree();
    // The ids run backwards, c5 for i = 1 down to c1 for i = 5, with equal created_at values, so
    // insertion order and id order differ and a limited read that orders rows in another way than
    // the full read is caught.
    t.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
        "INSERT INTO customers (id, business_id, name, created_at) "
        "SELECT printf('c%d', 6 - i), 'b1', 'Guest ' || i, 100 FROM n"));
    const std::vector<PendingSyncRow> all =
        sortedForPush(await(t.db->pendingSyncRowsForBusiness(kBusiness)));
    // One text per row with table, id and payload, so a row in the right place but with wrong
    // values also counts as a difference. The smaller of n and the row count lets a limit go past
    // the end.
    const auto keys = [](const std::vector<PendingSyncRow>& rows, size_t n) {
        QStringList out;
        for (size_t i = 0; i < std::min(n, rows.size()); ++i) {
            out << rows[i].table + QLatin1Char('/') + rows[i].id + QLatin1Char(' ') +
                       QString::fromUtf8(syncJsonBytes(pendingRowPayload(rows[i])));
        }
        return out;
    };
    // The limits stop early in the order, one row short of the end, exactly at the end and beyond
    // it, where the read must return the whole backlog and no more.
    for (const size_t limit :
         {size_t(1), size_t(2), size_t(4), size_t(8), all.size() - 1, all.size(), all.size() + 3}) {
        const std::vector<PendingSyncRow> first =
            await(t.db->firstPendingSyncRowsForBusiness(kBusiness, pushTableOrder(), limit));
        // The limited read is compared just as it came, without sorting it here, so the query
        // itself has to deliver push order.
        EXPECT_EQ(keys(first, first.size()), keys(all, limit)) << limit;
    }
}

// Rows edited after they were synced carry the columns changed here; a pass that reads only
// the first of them must find those of exactly the rows it read, as the full read does.
TEST_F(PushTest, TheRowsOfAPassCarryTheColumnsChangedOnThem) {
    seedTreeAndPush();
    // Inserted as already synced, so the updates that follow count as edits of known rows and
    // their columns are recorded.
    t.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6) "
        "INSERT INTO customers (id, business_id, name, created_at, sync_status) "
        "SELECT printf('c%d', i), 'b1', 'Guest ' || i, 100, 'synced' FROM n"));
    t.exec(QStringLiteral("UPDATE customers SET name = 'Ada' WHERE id IN ('c2', 'c5')"));
    // A second edit of c5 adds to its recorded columns and does not replace them: name and phone
    // are both expected.
    t.exec(QStringLiteral("UPDATE customers SET phone = '555' WHERE id = 'c5'"));
    // No sync_status is given, so c7 is a new row that was not synced before. It has no list of
    // changed columns and travels whole.
    t.exec(
        QStringLiteral("INSERT INTO customers (id, business_id, name, created_at) "
                       "VALUES ('c7', 'b1', 'New', 100)"));
    const auto changes = [](const std::vector<PendingSyncRow>& rows) {
        QStringList out;
        for (const PendingSyncRow& row : rows) {
            QStringList columns = row.changedColumns ? QStringList(row.changedColumns->begin(),
                                                                   row.changedColumns->end())
                                                     : QStringList{QStringLiteral("<whole row>")};
            // Sorted so that the comparison does not depend on the order in which the columns are
            // stored.
            columns.sort();
            out << row.id + QLatin1Char(' ') + columns.join(QLatin1Char(','));
        }
        return out;
    };
    const QStringList all = changes(await(t.db->pendingSyncRowsForBusiness(kBusiness)));
    ASSERT_EQ(all, (QStringList{"c2 name", "c5 name,phone", "c7 <whole row>"}));
    for (const size_t limit : {size_t(1), size_t(2), size_t(3), size_t(10)}) {
        const QStringList first = changes(
            await(t.db->firstPendingSyncRowsForBusiness(kBusiness, pushTableOrder(), limit)));
        // With limit 1 the result must be "c2 name" alone, with nothing from c5. With limit 10,
        // mid stops at the end and gives all three rows.
        EXPECT_EQ(first, all.mid(0, qsizetype(limit))) << limit;
    }
}

TEST_F(PushTest, AMissingImageIsLeftOutAndAnImageThatCannotBeUploadedWaits) {
    seedTreeAndPush();
    ASSERT_TRUE(QDir(t.dir.path()).mkpath("product_images"));
    // A file outside the asset folders is never uploaded: it counts as missing.
    for (const char* name : {"product_images/here.jpg", "outside.jpg"}) {
        QFile file(t.dir.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }
    addProduct("gone", kBusiness, QStringLiteral("product_images/gone.jpg"));
    addProduct("outside", kBusiness, QStringLiteral("outside.jpg"));
    addProduct("here", kBusiness, QStringLiteral("product_images/here.jpg"));
    server.faults().set("upload_asset.php", {.status = 500});

    runPass();

    for (const char* id : {"gone", "outside"}) {
        const Json* row = serverRow("products", id);
        ASSERT_NE(row, nullptr) << id;
        // The image key is absent altogether, not sent as null or as the local path, and the rest
        // of the row still goes out.
        EXPECT_FALSE(row->contains("image")) << id;
        EXPECT_EQ(status("products", id), "synced") << id;
    }
    // Only here.jpg was tried. The missing file and the one outside the asset folders cause no
    // request.
    EXPECT_EQ(requests("upload_asset.php"), 1);
    // A failed upload holds back the whole row, not just its image: it stays pending, neither sent
    // nor marked failed, so a later pass can try again.
    EXPECT_EQ(serverRow("products", "here"), nullptr);
    EXPECT_EQ(status("products", "here"), "pending");
    EXPECT_TRUE(logged("Asset upload skipped for products/here image."));

    // A slice whose every row waits sends nothing and counts as a success.
    server.faults().resetCounts();
    // Clearing the counts does not lift the upload fault, so the only pending row is held back
    // again and there is nothing left to send.
    runPass();
    EXPECT_EQ(requests("sync_push.php"), 0);
    EXPECT_TRUE(logged("Skipped push: all rows deferred for asset retry {products: 1}"));
    EXPECT_EQ(engine->consecutiveFailures(), 0);
}

PendingSyncRow row(const char* table, const char* id, int price = 0) {
    // The cast picks the int64_t alternative of the value, which std::get<int64_t> below relies
    // on. The changed columns are left unset, as for a row sent whole.
    return PendingSyncRow{table, id, {{QStringLiteral("price"), int64_t(price)}}};
}

TEST(PushRecords, SortingPutsTheBusinessRowAfterItsDevicesAndBeforeEverythingElse) {
    const auto sorted =
        sortedForPush({row("products", "p"), row("businesses", "b"), row("sync_tombstones", "t"),
                       row("business_devices", "d"), row("categories", "c")});
    QStringList tables;
    for (const auto& r : sorted) tables << r.table;
    EXPECT_EQ(tables.join(','), "business_devices,businesses,categories,products,sync_tombstones");
}

TEST(PushRecords, CollapseKeepsTheLatestValuesAtTheFirstPlace) {
    const auto collapsed = collapsePendingRows({row("products", "a", 1), row("products", "b"),
                                                row("products", "a", 2), row("sales", "a")});
    // Rows are the same only when table and id both match: the two entries of products/a become
    // one, while sales/a stays separate, so four rows give three.
    ASSERT_EQ(collapsed.size(), 3u);
    EXPECT_EQ(collapsed[0].id, "a");
    EXPECT_EQ(std::get<int64_t>(*collapsed[0].value("price")), 2);
    EXPECT_EQ(collapsed[2].table, "sales");
}

TEST(PushRecords, SeedPayloadKeepsOnlyAnAssetMarkerLogoAndUsesThePassCode) {
    PendingSyncRow business{"businesses",
                            "b",
                            {{"id", QString("b")},
                             {"logo", QString("business_logos/x.png")},
                             {"sync_code", QString(" k7qx2mzp9a ")},
                             {"recovery_code_acknowledged_at", int64_t(5)},
                             {"sync_status", QString("pending")}}};
    // The logo is a plain path and is dropped together with sync_status, and the padded lower-case
    // code gives way to the pass's code. The remaining keys keep their order, and app_type is
    // added at the end even when empty.
    EXPECT_EQ(syncJsonBytes(seedBusinessPayload(business, kCode, "")).toStdString(),
              R"({"id":"b","sync_code":"K7QX2MZP9A","recovery_code_acknowledged_at":5,)"
              R"("app_type":""})");
    // Index 1 is the logo in the list above, so adding or moving a value there would change what
    // this line overwrites.
    business.values[1].second = QString("sync_asset:abc");
    EXPECT_TRUE(seedBusinessPayload(business, kCode, "").contains("logo"));
}

// The batches are written as text: every kind of value must come out as the bytes the same
// record built as a JSON value gives, or the server would read other values than were read.
TEST(PushBodyTest, ARecordWrittenAsTextIsTheSameBytesAsTheRecordBuiltAsJson) {
    // All 32 control characters, zero included, must be escaped in JSON, and the zero shows that a
    // string is not cut off at its first null character.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c) controls += QChar(c);
    // Picked for where two writers tend to differ: the ends of the 64-bit range, a whole number
    // held as a double, negative zero, 0.1 + 0.2, which needs 17 digits, exponents, NaN and
    // infinity, which JSON cannot express, and a lone surrogate, which has no valid UTF-8 form.
    // The blob's explicit length keeps its leading zero byte from ending it.
    const std::vector<SqliteValue> values = {
        SqliteValue(),
        int64_t(0),
        int64_t(-1),
        std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max(),
        0.1,
        1.5,
        150.0,
        -0.0,
        12345678.91,
        0.1 + 0.2,
        1e21,
        1e-7,
        9.0e15,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        QString(),
        QStringLiteral("He said \"no\" \\ then / left"),
        controls + QChar(0x7F),
        QStringLiteral("Caf\u00e9 \u0634\u0627\u064a \U0001F355"),
        QString(QChar(0xD800)) + QStringLiteral("lone"),
        QByteArray("\x00\xff\x10 bytes", 10),
    };
    ColumnValues payload;
    for (size_t i = 0; i < values.size(); ++i) {
        payload.emplace_back(QStringLiteral("c%1").arg(i), values[i]);
    }
    // The quote in the id checks that the id is escaped as well, not only the column values.
    const PendingSyncRow row{QStringLiteral("products"), QStringLiteral("p\"1"), payload, {}};
    QByteArray written;
    sync_push_body::appendRecord(written, row.table, row.id, QStringLiteral("upsert"), payload);
    EXPECT_EQ(written.toStdString(),
              syncJsonBytes(
                  changeRecord(row.table, row.id, QStringLiteral("upsert"), pendingRowPayload(row)))
                  .toStdString());
}

TEST(PushBodyTest, TheBodyKeepsTheKeyOrderWithAndWithoutItsOptionalKeys) {
    const BusinessDevice device(QStringLiteral("d-1"), QStringLiteral("b1"), QStringLiteral("T2"),
                                QDateTime::fromSecsSinceEpoch(100), QStringLiteral("synced"));
    // Both forms are built by the same steps, so a missing optional key must vanish without moving
    // the keys around it or leaving a null in its place.
    for (const bool full : {false, true}) {
        sync_push_body::Head head;
        head.syncCode = QStringLiteral("K7QX2MZP9A");
        head.deviceId = QStringLiteral("device \u00e9");
        head.sentAt = QStringLiteral("2026-12-19T20:00:00.123Z");
        // The comparison is on bytes and the keys are not in alphabetical order, so the order of
        // the assignments below is part of the expectation; app_type has to come before sent_at.
        SyncJson expected = SyncJson::object();
        expected["sync_code"] = "K7QX2MZP9A";
        expected["device_id"] = syncJsonText(head.deviceId);
        if (full) {
            head.appType = QStringLiteral("restaurant");
            // Of the whole device only its row id and its code are expected in the body; business,
            // time and status stay out.
            head.numberingDevice = device;
            expected["app_type"] = "restaurant";
        }
        expected["sent_at"] = "2026-12-19T20:00:00.123Z";
        if (full)
            expected["numbering_device"] = {{"local_device_row_id", "d-1"}, {"device_code", "T2"}};
        expected["records"] = SyncJson::array({{{"table", "a"}}, {{"table", "b"}}});
        // The records are handed over as ready text, joined by commas but without brackets; the
        // body adds the brackets around them.
        EXPECT_EQ(sync_push_body::body(head, R"({"table":"a"},{"table":"b"})").toStdString(),
                  syncJsonBytes(expected).toStdString())
            << full;
    }
}

}  // namespace
}  // namespace sync_engine_test
