#include "core/database/daos/sale_engine.h"
#include "core/database/sync_changed_columns.h"
#include "core/sync/business_import.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_push_records.h"
#include "two_device_fixture.h"

namespace sync_engine_test {
namespace {

// What a pull writes of its own accord (a stock moved by a pulled adjustment, an open
// order's totals) must not send the server anything the server does not hold already.
class PullEchoTest : public TwoDeviceTest {
protected:
    // This device's one-time snapshot reconciliation counts as done: it would count the
    // products' stock again from their adjustments.
    void reconciledHere() {
        t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    }
    // An open order of two lines made here, pushed, and pulled by the other device.
    QString anOpenOrderPulledByTheOther() {
        addBusiness();
        addProduct("p1");
        addProduct("p2");
        const QString sale = openOrderHere();
        runOwnPass();
        addKnownBusinessOnOther();
        runOtherPass();
        return sale;
    }
    // An open order of two lines on this device, its totals as its own edits leave them.
    QString openOrderHere() {
        return await(t.db->run([prefs = t.preferences](DbSession& s) {
            SaleEngine sales(s, *prefs);
            const QString id = sales.completeSale({.businessId = kBusiness,
                                                   .lines = {{"p1", 2, 12.5}, {"p2", 1, 4.0}},
                                                   .itemStatus = KitchenItemStatus::newItem,
                                                   .orderStatus = QStringLiteral("open"),
                                                   .tableName = QStringLiteral("Table 4"),
                                                   .tableNumber = 4});
            sales.reconcileOpenOrderTotals(kBusiness, id);
            return id;
        }));
    }
    static QString totalsOf(TestDb& device, const QString& sale) {
        return device.text(QStringLiteral("SELECT total_amount || '|' || discount_amount || '|' || "
                                          "service_charge_amount || '|' || tax_amount || '|' || "
                                          "final_amount || '|' || balance_amount FROM sales WHERE "
                                          "id = ?"),
                           {sale});
    }
    // Every copy of the sale the server was sent, with its final amount other than `made`.
    QStringList wrongCopiesSent(const QString& sale, double made) {
        QStringList out;
        for (const ChangeEntry& change : serverBusiness()->log) {
            if (change.table != QLatin1String("sales") || change.rowId != sale) continue;
            const double sent = change.payload.value("final_amount", -1.0);
            if (sent != made)
                out << QStringLiteral("cursor %1 from %2: %3")
                           .arg(change.cursor)
                           .arg(change.deviceId)
                           .arg(sent);
        }
        return out;
    }
};

// The page limit cuts between an open order and its lines: the other till gets the order in
// one page and its lines in the next. Re-totalled from the lines it holds in between, the
// order would go back to the server with a total of part of it, and every till that pulls
// meanwhile would take that total.
TEST_F(PullEchoTest, AnOpenOrderPulledBeforeItsLinesIsNeverSentBackWithAPartTotal) {
    reconciledHere();
    addBusiness();
    addProduct("p1");
    addProduct("p2");
    runOwnPass();
    addKnownBusinessOnOther();
    const QString sale = openOrderHere();
    const double made = t.count("SELECT final_amount FROM sales WHERE id = ?", {sale}) / 100.0;
    ASSERT_EQ(made, 29.0);

    // Other changes of the shop come before the order, so many that the order is the last
    // change of the other till's first page. Rows waiting for local columns only (the
    // products' stock) are not sent.
    int64_t before = int64_t(serverBusiness()->log.size());
    for (const PendingSyncRow& row :
         sortedForPush(await(t.db->pendingSyncRowsForBusiness(kBusiness)))) {
        if (row.table == QLatin1String("sales") && row.id == sale) break;
        if (!row.changedColumns || !row.changedColumns->isEmpty()) ++before;
    }
    for (int64_t n = before; n < SyncPuller::kPageLimit - 1; ++n) {
        const std::string id = "c" + std::to_string(n);
        injectChange(
            "customers", QString::fromStdString(id), "upsert",
            Json{{"id", id}, {"business_id", kBusiness}, {"name", id}, {"created_at", 100}});
    }
    runOwnPass();
    const std::vector<ChangeEntry>& log = serverBusiness()->log;
    ASSERT_GT(log.size(), size_t(SyncPuller::kPageLimit));
    ASSERT_EQ(log[SyncPuller::kPageLimit - 1].rowId, sale);
    ASSERT_EQ(log[SyncPuller::kPageLimit].table, "sale_items");
    ASSERT_EQ(serverRow("sales", sale)->value("final_amount", -1.0), made);

    for (int round = 1; round <= 4; ++round) {
        runOtherPass();
        EXPECT_EQ(serverRow("sales", sale)->value("final_amount", -1.0), made)
            << "after the other till's pass " << round;
        runOwnPass();
        EXPECT_EQ(serverRow("sales", sale)->value("final_amount", -1.0), made)
            << "after this till's pass " << round;
    }
    EXPECT_EQ(wrongCopiesSent(sale, made).join("; ").toStdString(), "");

    EXPECT_EQ(totalsOf(other, sale), totalsOf(t, sale));
    EXPECT_EQ(other.count("SELECT final_amount FROM sales WHERE id = ?", {sale}), 2900);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {sale}), 2);
    for (TestDb* device : {&t, &other}) {
        EXPECT_EQ(backoffice_test::status(*device, "sales", sale), "synced");
        EXPECT_EQ(device->count("SELECT COUNT(*) FROM sale_items WHERE sync_status != 'synced'"),
                  0);
    }
}

// The re-total still runs once the pull has caught up: an open order whose totals do not
// follow from its lines is set right and sent, on a page far shorter than the limit.
TEST_F(PullEchoTest, AnOpenOrderIsReTotalledOnceThePullHasCaughtUp) {
    const QString sale = anOpenOrderPulledByTheOther();
    ASSERT_EQ(other.count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {sale}), 2);

    // A total the order's lines do not give, as a till that lost a write would hold it.
    other.exec(QStringLiteral("UPDATE sales SET final_amount = 100, balance_amount = 100 WHERE "
                              "id = ?"),
               {sale});
    other.exec(QStringLiteral("UPDATE sales SET sync_status = 'synced' WHERE id = ?"), {sale});
    other.exec(QStringLiteral("DELETE FROM sync_changed_columns"));
    injectChange("customers", "c-late", "upsert",
                 Json{{"id", "c-late"}, {"business_id", kBusiness}, {"name", "Late"}});
    runOtherPass();
    EXPECT_EQ(other.count("SELECT final_amount FROM sales WHERE id = ?", {sale}), 2900);
    EXPECT_EQ(otherStatus("sales", sale), "pending");
}

// A tax change that comes in a page filling the limit re-totals the open orders only with
// the page that catches up, and the new totals then reach the server.
TEST_F(PullEchoTest, ATaxChangeInAFullPageReTotalsTheOpenOrdersWithThePageThatCatchesUp) {
    const QString sale = anOpenOrderPulledByTheOther();
    ASSERT_EQ(otherStatus("sales", sale), "synced");

    injectChange("businesses", kBusiness, "upsert",
                 Json{{"id", kBusiness}, {"name", "Shop"}, {"tax_percent", 10}});
    for (int n = 1; n < SyncPuller::kPageLimit; ++n) {
        const std::string id = "c" + std::to_string(n);
        injectChange(
            "customers", QString::fromStdString(id), "upsert",
            Json{{"id", id}, {"business_id", kBusiness}, {"name", id}, {"created_at", 100}});
    }
    runOtherPass();
    ASSERT_TRUE(otherLogged(QStringLiteral("Pull applied: {businesses: 1, customers: %1}")
                                .arg(SyncPuller::kPageLimit - 1)))
        << otherTrace();
    EXPECT_EQ(other.count("SELECT final_amount FROM sales WHERE id = ?", {sale}), 2900);
    EXPECT_EQ(otherStatus("sales", sale), "synced");

    runOtherPass();
    EXPECT_EQ(other.count("SELECT final_amount FROM sales WHERE id = ?", {sale}), 3190);
    EXPECT_EQ(other.count("SELECT tax_amount FROM sales WHERE id = ?", {sale}), 290);
    runOtherPass();
    EXPECT_EQ(serverRow("sales", sale)->value("final_amount", -1.0), 31.9);
    EXPECT_EQ(otherStatus("sales", sale), "synced");
}

// A pulled adjustment moves its product's stock and nothing else: the product is as the
// server has it still. A product waiting for changes made here keeps waiting for those.
TEST_F(PullEchoTest, APulledAdjustmentMovesStockAndLeavesTheProductsSyncStatus) {
    struct Case {
        const char* name;
        const char* status;
        // A column changed here since the product was last synced, or none for a product
        // new on this device.
        const char* changedHere;
    } cases[] = {
        {"synced", "synced", nullptr},
        {"waiting with its own edit", "pending", "price"},
        {"failed with its own edit", "failed", "cost_price"},
        {"new here", "pending", nullptr},
        {"new here, its push failed", "failed", nullptr},
    };
    other.exec(QStringLiteral("INSERT INTO businesses (id, name, created_at, sync_status) VALUES "
                              "(?, 'Shop', 100, 'synced')"),
               {QString(kBusiness)});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString product = QStringLiteral("p%1").arg(++n);
        const QString status = QString::fromLatin1(c.status);
        other.exec(
            QStringLiteral("INSERT INTO products (id, business_id, name, price, stock_qty, "
                           "created_at, updated_at, sync_status) VALUES (?, ?, 'Tea', "
                           "100, 5, 100, 100, ?)"),
            {product, QString(kBusiness), c.changedHere ? QStringLiteral("synced") : status});
        if (c.changedHere) {
            other.exec(
                QStringLiteral("UPDATE products SET %1 = 200 WHERE id = ?").arg(c.changedHere),
                {product});
            other.exec(QStringLiteral("UPDATE products SET sync_status = ? WHERE id = ?"),
                       {status, product});
        }
        PulledChange change{QStringLiteral("stock_adjustments"), product + QStringLiteral("-a"),
                            false,
                            Json{{"id", (product + QStringLiteral("-a")).toStdString()},
                                 {"business_id", kBusiness},
                                 {"product_id", product.toStdString()},
                                 {"quantity_delta", 3},
                                 {"reason_code", "purchase"},
                                 {"created_at", 400}}};
        const PulledChangeOutcome outcome = await(other.db->run([change](DbSession& s) mutable {
            PulledChangeApplier applier(s, kBusiness, QDateTime::fromSecsSinceEpoch(500));
            const PulledChangeOutcome applied = applier.apply(change);
            applier.moveStock();
            return applied;
        }));
        EXPECT_EQ(outcome.kind, PulledChangeOutcome::Kind::applied);
        EXPECT_TRUE(outcome.touchedTables.contains("products"));
        EXPECT_EQ(other.count("SELECT stock_qty FROM products WHERE id = ?", {product}), 8);
        EXPECT_EQ(other.count("SELECT updated_at FROM products WHERE id = ?", {product}), 400);
        EXPECT_EQ(otherStatus("products", product), status);
        const std::optional<QSet<QString>> changed = await(other.db->run([product](DbSession& s) {
            return sync_changed_columns::read(s, QStringLiteral("products"), product);
        }));
        if (c.changedHere) {
            ASSERT_TRUE(changed.has_value());
            EXPECT_EQ(*changed, QSet<QString>{QString::fromLatin1(c.changedHere)});
        } else {
            EXPECT_FALSE(changed.has_value());
        }
    }
}

// Through a whole pass: another till's adjustment reaches this till, whose product stays
// synced, so nothing is left waiting for its next pass.
TEST_F(PullEchoTest, APulledAdjustmentLeavesNothingToPush) {
    reconciledHere();
    addBusiness();
    addProduct("p1");
    runOwnPass();
    ASSERT_EQ(status("products", "p1"), "synced");
    injectChange("stock_adjustments", "a1", "upsert",
                 Json{{"id", "a1"},
                      {"business_id", kBusiness},
                      {"product_id", "p1"},
                      {"quantity_delta", -2},
                      {"reason_code", "pos_sale"},
                      {"created_at", 400}});
    runOwnPass();
    EXPECT_EQ(t.count("SELECT stock_qty FROM products WHERE id = 'p1'"), 5);
    EXPECT_EQ(status("products", "p1"), "synced");
    EXPECT_EQ(status("stock_adjustments", "a1"), "synced");
    EXPECT_TRUE(await(t.db->pendingSyncRowsForBusiness(kBusiness)).empty());
}

}  // namespace
}  // namespace sync_engine_test
