#include "core/sync/business_import.h"
#include "core/sync/sync_parked_changes.h"
#include "core/sync/sync_push_records.h"
#include "two_device_fixture.h"

namespace sync_engine_test {
namespace {

using backoffice_test::seedBusinessTree;
using backoffice_test::seededId;

// What reaches the other tills, and in which order: sales before their lines across the
// slices of a push, lines pulled before their sale kept until it comes, and a sale on a till
// never pushing its stale copy of a product over a newer one.
class SyncOrderTest : public TwoDeviceTest {
protected:
    void seedOnOwnDeviceAndPush() {
        seedBusinessTree(t, kBusiness);
        t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = ? WHERE id = ?"),
               {QString(kCode), QString(kBusiness)});
        runOwnPass();
        ASSERT_TRUE(logged("Sync run completed successfully")) << logs.join('\n').toStdString();
    }
    // `sales` sales of the business, each with `lines` lines and one payment line, waiting.
    void sellOffline(TestDb& till, int sales, int lines, const QString& prefix = "s") {
        for (int n = 1; n <= sales; ++n) {
            const QString sale = QStringLiteral("%1%2").arg(prefix).arg(n);
            till.exec(QStringLiteral("INSERT INTO sales (id, business_id, total_amount, "
                                     "final_amount, tax_amount, payment_method, created_at, "
                                     "device_id, device_code, device_sequence, sale_number) VALUES "
                                     "(?, ?, 250, 250, 0, 'Cash', 200, 'd9', 'T9', ?, ?)"),
                      {sale, QString(kBusiness), int64_t(n), QStringLiteral("TM-T9-") + sale});
            for (int l = 1; l <= lines; ++l) {
                till.exec(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, "
                                         "quantity, price, total) VALUES (?, ?, 'p', 1, 125, 125)"),
                          {QStringLiteral("%1-i%2").arg(sale).arg(l), sale});
            }
            till.exec(QStringLiteral("INSERT INTO sale_payment_splits (id, sale_id, method_name, "
                                     "amount) VALUES (?, ?, 'Cash', 250)"),
                      {sale + QStringLiteral("-p"), sale});
        }
    }
    Json saleLine(const QString& id, const QString& sale) {
        return Json{{"id", id.toStdString()},  {"sale_id", sale.toStdString()},
                    {"product_id", "p"},       {"quantity", 2},
                    {"price", 1.25},           {"total", 2.5},
                    {"business_id", kBusiness}};
    }
    Json saleRow(const QString& id) {
        return Json{{"id", id.toStdString()},
                    {"business_id", kBusiness},
                    {"total_amount", 2.5},
                    {"final_amount", 2.5},
                    {"tax_amount", 0},
                    {"payment_method", "Cash"},
                    {"created_at", 200},
                    {"device_id", "elsewhere"},
                    {"device_code", "T7"},
                    {"device_sequence", 1},
                    {"sale_number", ("TM-T7-" + id).toStdString()}};
    }
    int64_t parkedOnOther() { return other.count("SELECT COUNT(*) FROM sync_parked_changes"); }
};

// 129 sales with 258 lines and 129 payment lines wait: four slices of 150. Every sale has
// to reach the server before its lines, whichever slice they travel in.
TEST_F(SyncOrderTest, SalesTravelBeforeTheirLinesAcrossSlicesAndTheOtherTillGetsThemAll) {
    seedOnOwnDeviceAndPush();
    addKnownBusinessOnOther();
    sellOffline(t, 129, 2);
    server.faults().resetCounts();
    runOwnPass();
    ASSERT_TRUE(logged("Business b1: push batch 4 size=66/516")) << logs.join('\n').toStdString();

    std::map<QString, int64_t> saleCursor;
    int linesChecked = 0;
    for (const ChangeEntry& change : serverBusiness()->log) {
        if (change.table == QLatin1String("sales")) saleCursor[change.rowId] = change.cursor;
        if (change.table == QLatin1String("sale_items") ||
            change.table == QLatin1String("sale_payment_splits")) {
            const QString sale = QString::fromStdString(change.payload.at("sale_id"));
            ASSERT_TRUE(saleCursor.count(sale))
                << change.table.toStdString() << " " << change.rowId.toStdString()
                << " arrived before its sale";
            ++linesChecked;
        }
    }
    EXPECT_EQ(linesChecked, 1 + 258 + 129 + 1);  // the seeded sale's line and payment too

    runOtherPass();
    runOtherPass();
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sales WHERE id LIKE 's%'"), 129);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_items WHERE sale_id LIKE 's%'"), 258);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id LIKE 's%'"), 129);
    EXPECT_FALSE(otherLogged("Skipping cross-business payload for table=sale_items"))
        << otherTrace();
}

TEST(PushOrder, ParentsComeFirstAndTableNamesOrderEachLevel) {
    QStringList tables = {"sync_tombstones",
                          "sale_items",
                          "stock_adjustments",
                          "expenses",
                          "sales",
                          "products",
                          "staff_users",
                          "customers",
                          "restaurant_tables",
                          "payment_methods",
                          "categories",
                          "businesses",
                          "business_devices",
                          "sale_payment_splits"};
    std::vector<PendingSyncRow> rows;
    for (const QString& table : tables) rows.push_back(PendingSyncRow{table, "x", {}});
    QStringList sorted;
    for (const PendingSyncRow& row : sortedForPush(rows)) sorted << row.table;
    EXPECT_EQ(sorted.join(','),
              "business_devices,businesses,categories,customers,payment_methods,"
              "restaurant_tables,staff_users,products,sales,expenses,sale_items,"
              "sale_payment_splits,stock_adjustments,sync_tombstones");
}

// A line and a payment line that a page brings before their sale are kept aside without
// holding the cursor, and written once the sale comes by a later page; a line of another
// business is still refused.
TEST_F(SyncOrderTest, LinesPulledBeforeTheirSaleWaitForItWithoutHoldingTheCursor) {
    server.state().createBusiness(kBusiness, kCode);
    addKnownBusinessOnOther();
    injectChange("sale_items", "i1", "upsert", saleLine("i1", "s-late"));
    injectChange("sale_payment_splits", "sp1", "upsert",
                 Json{{"id", "sp1"},
                      {"sale_id", "s-late"},
                      {"method_name", "Cash"},
                      {"amount", 2.5},
                      {"business_id", kBusiness}});
    Json foreign = saleLine("i-foreign", "s-late");
    foreign["business_id"] = "b2";
    injectChange("sale_items", "i-foreign", "upsert", foreign);
    runOtherPass();

    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_items"), 0);
    EXPECT_EQ(parkedOnOther(), 2);
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
    EXPECT_TRUE(otherLogged("Kept sale_items row=i1 aside until sales row=s-late arrives"))
        << otherTrace();
    EXPECT_TRUE(otherLogged("Skipping cross-business payload for table=sale_items row=i-foreign"));

    // A newer copy of the line replaces the one kept.
    Json newer = saleLine("i1", "s-late");
    newer["quantity"] = 3;
    injectChange("sale_items", "i1", "upsert", newer);
    runOtherPass();
    EXPECT_EQ(parkedOnOther(), 2);

    injectChange("sales", "s-late", "upsert", saleRow("s-late"));
    runOtherPass();
    EXPECT_EQ(other.count("SELECT quantity FROM sale_items WHERE id = 'i1'"), 3);
    EXPECT_EQ(other.count("SELECT amount FROM sale_payment_splits WHERE id = 'sp1'"), 250);
    EXPECT_EQ(otherStatus("sale_items", "i1"), "synced");
    EXPECT_EQ(otherStatus("sale_payment_splits", "sp1"), "synced");
    EXPECT_EQ(parkedOnOther(), 0);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_items WHERE id = 'i-foreign'"), 0);
}

// A server that hands lines of a sale that never comes: what is kept aside is bounded by
// number and by age, the oldest dropped with one line saying how many, counted in the
// health report, and the trace names only a few of them.
TEST_F(SyncOrderTest, ChangesKeptAsideAreBoundedCountedAndDroppedWithOneLine) {
    server.state().createBusiness(kBusiness, kCode);
    addKnownBusinessOnOther();
    const int64_t most = sync_parked_changes::kMostKept;
    for (int64_t n = 0; n < most + 10; ++n) {
        const QString id = QStringLiteral("orphan-%1").arg(n);
        injectChange("sale_items", id, "upsert", saleLine(id, QStringLiteral("never-%1").arg(n)));
    }
    int passes = 0;
    while (otherCursor() < serverBusiness()->lastCursor && passes < 40) {
        runOtherPass();
        ++passes;
    }
    ASSERT_EQ(otherCursor(), serverBusiness()->lastCursor);
    EXPECT_EQ(parkedOnOther(), most);
    // The ten oldest went.
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sync_parked_changes WHERE row_id = 'orphan-9'"), 0);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sync_parked_changes WHERE row_id = 'orphan-10'"),
              1);
    int dropLines = 0;
    int namedLines = 0;
    int waitLines = 0;
    for (const QString& line : otherLogs) {
        if (line.startsWith("Dropped ")) {
            ++dropLines;
            EXPECT_EQ(line, QStringLiteral("Dropped 10 changes kept aside: older than 30 days or "
                                           "beyond the %1 most recent")
                                .arg(most));
        }
        if (line.startsWith("Kept sale_items row=")) ++namedLines;
        if (line.contains("pulled changes kept aside wait")) ++waitLines;
    }
    EXPECT_EQ(dropLines, 1);
    EXPECT_LE(namedLines, 10 * passes);
    EXPECT_EQ(waitLines, passes) << "one line per pass";
    const HealthReport& report = serverBusiness()->healthReports.at(otherEngine->deviceId());
    EXPECT_EQ(report.parkedRows, most);
    EXPECT_EQ(report.pendingRows, 0);

    // A month later none is kept: their sale is not coming.
    clock->advance(qint64(sync_parked_changes::kKeptDays + 1) * 86400 * 1000);
    otherLogs.clear();
    runOtherPass();
    EXPECT_EQ(parkedOnOther(), 0);
    EXPECT_TRUE(otherLogged(QStringLiteral("Dropped %1 changes kept aside").arg(most)))
        << otherTrace();
    EXPECT_FALSE(otherLogged("pulled changes kept aside wait"));
}

// 5,010 lines handed before their sales on a device whose one-time reconciliation ran long
// ago: the ten oldest are dropped at the bound, and the business is marked for a snapshot
// reconciliation, which brings them back once their sales are there.
TEST_F(SyncOrderTest, LinesDroppedAtTheBoundComeBackWithASnapshot) {
    BusinessRecord& business = server.state().createBusiness(kBusiness, kCode);
    business.upsertRow("businesses", kBusiness,
                       Json{{"id", kBusiness}, {"name", "Shop"}, {"created_at", 100}});
    addKnownBusinessOnOther();
    other.preferences->setBool(BusinessImporter::lineRepairPreferenceKey(kBusiness), true);
    const int64_t count = sync_parked_changes::kMostKept + 10;
    for (int64_t n = 0; n < count; ++n) {
        const QString id = QStringLiteral("line-%1").arg(n);
        const Json line = saleLine(id, QStringLiteral("sale-%1").arg(n));
        business.upsertRow("sale_items", id, line);
        injectChange("sale_items", id, "upsert", line);
    }
    // Other changes fill the page of the last lines: all 5,010 are kept aside at its end.
    const Json customer{
        {"id", "c1"}, {"business_id", kBusiness}, {"name", "Ann"}, {"created_at", 100}};
    business.upsertRow("customers", "c1", customer);
    for (int n = 0; n < 190; ++n) injectChange("customers", "c1", "upsert", customer);
    for (int64_t n = 0; n < count; ++n) {
        const QString id = QStringLiteral("sale-%1").arg(n);
        Json sale = saleRow(id);
        sale["device_sequence"] = n + 1;
        business.upsertRow("sales", id, sale);
        injectChange("sales", id, "upsert", sale);
    }
    server.faults().resetCounts();
    const auto reconciled = [&] {
        return other.preferences->getBool(BusinessImporter::reconciliationPreferenceKey(kBusiness))
            .value_or(false);
    };
    int passes = 0;
    while ((otherCursor() < serverBusiness()->lastCursor || !reconciled()) && passes < 80) {
        runOtherPass();
        ++passes;
    }
    ASSERT_EQ(otherCursor(), serverBusiness()->lastCursor);
    ASSERT_TRUE(otherLogged("Dropped 10 changes kept aside")) << otherTrace();
    EXPECT_TRUE(otherLogged("Business b1 marked for a snapshot reconciliation"));
    EXPECT_TRUE(reconciled());
    EXPECT_EQ(requests("export_business.php"), 1);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sales"), count);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sales s WHERE NOT EXISTS (SELECT 1 FROM "
                          "sale_items i WHERE i.sale_id = s.id)"),
              0);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_items"), count);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_items WHERE id = 'line-0' AND "
                          "sync_status = 'synced'"),
              1);
    EXPECT_EQ(parkedOnOther(), 0);
    // Once back, nothing more is asked for.
    server.faults().resetCounts();
    runOtherPass();
    EXPECT_EQ(requests("export_business.php"), 0);
}

// A stock adjustment pulled before its product waits for it, and moves the product's stock
// once the product comes: stock equals its journal.
TEST_F(SyncOrderTest, AStockAdjustmentPulledBeforeItsProductWaitsForIt) {
    server.state().createBusiness(kBusiness, kCode);
    addKnownBusinessOnOther();
    injectChange("stock_adjustments", "a1", "upsert",
                 Json{{"id", "a1"},
                      {"business_id", kBusiness},
                      {"product_id", "p-late"},
                      {"quantity_delta", 5},
                      {"reason_code", "purchase"},
                      {"created_at", 300}});
    runOtherPass();
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM stock_adjustments"), 0);
    EXPECT_EQ(parkedOnOther(), 1);
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);

    injectChange("products", "p-late", "upsert",
                 Json{{"id", "p-late"},
                      {"business_id", kBusiness},
                      {"name", "Late"},
                      {"price", 2.5},
                      {"stock_qty", 99},
                      {"created_at", 200},
                      {"updated_at", 200}});
    runOtherPass();
    EXPECT_EQ(parkedOnOther(), 0);
    EXPECT_EQ(other.count("SELECT quantity_delta FROM stock_adjustments WHERE id = 'a1'"), 5);
    EXPECT_EQ(other.count("SELECT stock_qty FROM products WHERE id = 'p-late'"), 5);
    EXPECT_EQ(otherStatus("stock_adjustments", "a1"), "synced");
    EXPECT_EQ(otherStatus("products", "p-late"), "synced");
}

// A page reads the sales and products its lines and adjustments name before its first
// change; a product the same page deletes first is gone for the adjustment after it, which
// waits for the product as if the page had begun without it.
TEST_F(SyncOrderTest, AnAdjustmentAfterItsProductsDeleteInOnePageWaitsForIt) {
    server.state().createBusiness(kBusiness, kCode);
    addKnownBusinessOnOther();
    other.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, stock_qty, "
                              "created_at, updated_at, sync_status) VALUES ('p-gone', ?, 'Gone', "
                              "250, 7, 100, 100, 'synced')"),
               {QString(kBusiness)});
    other.exec(QStringLiteral("INSERT INTO sales (id, business_id, total_amount, final_amount, "
                              "tax_amount, payment_method, created_at, device_id, device_code, "
                              "device_sequence, sale_number, sync_status) VALUES ('s-held', ?, "
                              "250, 250, 0, 'Cash', 200, 'd7', 'T7', 1, 'TM-T7-1', 'synced')"),
               {QString(kBusiness)});
    injectChange("products", "p-gone", "delete",
                 Json{{"business_id", kBusiness}, {"deleted_at", 300}});
    injectChange("stock_adjustments", "a-gone", "upsert",
                 Json{{"id", "a-gone"},
                      {"business_id", kBusiness},
                      {"product_id", "p-gone"},
                      {"quantity_delta", 5},
                      {"reason_code", "purchase"},
                      {"created_at", 300}});
    injectChange("sale_items", "i-held", "upsert", saleLine("i-held", "s-held"));
    runOtherPass();

    EXPECT_EQ(other.count("SELECT COUNT(*) FROM products WHERE id = 'p-gone'"), 0);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM stock_adjustments"), 0);
    EXPECT_EQ(parkedOnOther(), 1);
    EXPECT_TRUE(
        otherLogged("Kept stock_adjustments row=a-gone aside until products row=p-gone "
                    "arrives"))
        << otherTrace();
    EXPECT_EQ(otherStatus("sale_items", "i-held"), "synced");
    EXPECT_EQ(otherCursor(), serverBusiness()->lastCursor);
}

// The sale may come by a snapshot instead: the cursor the server no longer keeps history
// for brings the whole business, and the kept line is written with it.
TEST_F(SyncOrderTest, ALineKeptAsideIsWrittenWhenASnapshotBringsItsSale) {
    BusinessRecord& business = server.state().createBusiness(kBusiness, kCode);
    addKnownBusinessOnOther();
    injectChange("sale_items", "i1", "upsert", saleLine("i1", "s-late"));
    runOtherPass();
    ASSERT_EQ(parkedOnOther(), 1);

    Json businessRow = Json{{"id", kBusiness}, {"name", "Shop"}, {"created_at", 100}};
    business.upsertRow("businesses", kBusiness, businessRow);
    business.upsertRow("sales", "s-late", saleRow("s-late"));
    injectChange("sales", "s-late", "upsert", saleRow("s-late"));
    business.dropHistoryThrough(business.lastCursor);
    runOtherPass();

    EXPECT_TRUE(otherLogged("recovering from a full server snapshot")) << otherTrace();
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sales WHERE id = 's-late'"), 1);
    EXPECT_EQ(other.count("SELECT quantity FROM sale_items WHERE id = 'i1'"), 2);
    EXPECT_EQ(parkedOnOther(), 0);
}

// A device whose pulls skipped lines in the past holds sales without lines: it takes the
// snapshot once more to get them back, and only once.
TEST_F(SyncOrderTest, ADeviceWithSalesWithoutLinesTakesTheSnapshotOnce) {
    seedOnOwnDeviceAndPush();
    const QString sale = seededId(kBusiness, "sales");
    addKnownBusinessOnOther();
    runOtherPass();
    ASSERT_EQ(other.count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {sale}), 1);
    // What such a device holds: the sale without its line.
    other.exec(QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?"), {sale});
    server.faults().resetCounts();

    runOtherPass();
    EXPECT_EQ(requests("export_business.php"), 1);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {sale}), 1);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_items WHERE sync_status != 'synced'"), 0);

    other.exec(QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?"), {sale});
    runOtherPass();
    runOtherPass();
    EXPECT_EQ(requests("export_business.php"), 1);
}

// The till sells while offline: the sale moves the product's stock, which no push carries.
// The manager changes the product's name and price meanwhile; the till's pass must not send
// its old copy of the product, and takes the manager's.
TEST_F(SyncOrderTest, ASaleOnATillNeverUndoesTheManagersProductEdit) {
    seedOnOwnDeviceAndPush();
    addKnownBusinessOnOther();
    runOtherPass();
    const QString product = seededId(kBusiness, "products");
    ASSERT_EQ(status("products", product), "synced");

    // The manager (the other device) edits; the till (this device) sells.
    other.exec(QStringLiteral("UPDATE products SET name = 'Green tea', price = 1500 WHERE id = ?"),
               {product});
    runOtherPass();
    t.exec(QStringLiteral("UPDATE products SET stock_qty = stock_qty - 1, updated_at = 500 WHERE "
                          "id = ?"),
           {product});
    ASSERT_EQ(status("products", product), "pending");

    runOwnPass();
    runOtherPass();
    EXPECT_EQ(serverRow("products", product)->at("name"), "Green tea");
    for (TestDb* device : {&t, &other}) {
        EXPECT_EQ(device->text("SELECT name || ' ' || price FROM products WHERE id = ?", {product}),
                  "Green tea 1500");
    }
    EXPECT_EQ(status("products", product), "synced");
}

// A row that waits with a column changed here takes the other columns of a pulled change and
// keeps its own; its next push sends the merged row.
TEST_F(SyncOrderTest, AWaitingRowTakesThePulledColumnsItDidNotChange) {
    seedOnOwnDeviceAndPush();
    addKnownBusinessOnOther();
    runOtherPass();
    const QString product = seededId(kBusiness, "products");
    other.exec(QStringLiteral("UPDATE products SET name = 'Green tea', price = 1500 WHERE id = ?"),
               {product});
    runOtherPass();

    // The till changes the description; its push fails, its pull brings the manager's edit.
    t.exec(QStringLiteral("UPDATE products SET description = 'Loose leaf' WHERE id = ?"),
           {product});
    server.faults().set("sync_push.php", {.status = 500, .times = 1});
    runOwnPass();
    EXPECT_EQ(status("products", product), "failed");
    EXPECT_EQ(t.text("SELECT name || ' ' || price || ' ' || description FROM products WHERE id = ?",
                     {product}),
              "Green tea 1500 Loose leaf");

    runOwnPass();
    runOtherPass();
    EXPECT_EQ(serverRow("products", product)->at("name"), "Green tea");
    EXPECT_EQ(serverRow("products", product)->at("description"), "Loose leaf");
    EXPECT_EQ(other.text("SELECT name || ' ' || description FROM products WHERE id = ?", {product}),
              "Green tea Loose leaf");
    EXPECT_EQ(status("products", product), "synced");
}

}  // namespace
}  // namespace sync_engine_test
