// The hot queries of the data layer, as the DAOs really run them, must find their rows
// through an index: a change that loses one fails here rather than in a shop with years
// of sales.
#include <gtest/gtest.h>

#include <functional>

#include "../sales/sales_fixture.h"
#include "core/database/daos/product_dao.h"
#include "core/database/daos/stock_adjustment_dao.h"
#include "core/database/sync_bookkeeping.h"
#include "features/dashboard/data/repositories/dashboard_stats_query.h"
#include "features/dashboard/data/repositories/report_totals_query.h"
#include "features/restaurant/data/kitchen_repository_impl.h"
#include "statement_recorder.h"
#include "support/stream_recorder.h"

namespace {

const QSet<QString> kLargeTables = {"sales", "sale_items", "sale_payment_splits",
                                    "stock_adjustments"};

class QueryPlans : public SalesFixture {
public:
    // For the table of paths below, which runs outside the test's own body.
    using SalesFixture::business;
    using SalesFixture::clock;
    using SalesFixture::dao;
    using SalesFixture::db;
    using SalesFixture::run;
    using SalesFixture::sell;

    void SetUp() override {
        SalesFixture::SetUp();
        for (int i = 0; i < 5; ++i) products.push_back(addProduct());
        saleId = sell({{products[0], 2, 2.5}, {products[1], 1, 4}}, 9);
    }

    // The statements `work` runs, each with the lines of its plan that read a whole
    // large table.
    std::vector<std::pair<QString, QStringList>> scansOf(
        const std::function<void()>& work, const QSet<QString>& large = kLargeTables) {
        auto recorder = std::make_shared<StatementRecorder>();
        run([recorder](DbSession& s) { recorder->attach(s); });
        work();
        run([](DbSession& s) { StatementRecorder::detach(s); });
        return run([recorder, large](DbSession& s) {
            std::vector<std::pair<QString, QStringList>> out;
            for (const QString& sql : recorder->statements()) {
                out.emplace_back(sql, fullScans(s, sql, large));
                if (qEnvironmentVariableIsSet("PLAN_DEBUG")) {
                    qWarning().noquote() << sql;
                    for (const ResultRow& row : s.select("EXPLAIN QUERY PLAN " + sql))
                        qWarning().noquote() << "   " << std::get<QString>(*row.find("detail"));
                }
            }
            return out;
        });
    }

    std::vector<QString> products;
    QString saleId;
};

QDateTime day(int d) { return QDateTime(QDate(2024, 5, d), QTime(0, 0)); }

}  // namespace

TEST_F(QueryPlans, HotPathsReadNoLargeTableWhole) {
    const std::vector<std::pair<const char*, std::function<void(QueryPlans&)>>> paths = {
        {"sale detail and saved-sale receipt",
         [](QueryPlans& t) {
             await(t.dao->getById(t.saleId));
             await(t.dao->itemsForSale(t.saleId));
             await(t.dao->paymentSplitsForSale(t.saleId));
         }},
        {"sales history of a day and with every filter",
         [](QueryPlans& t) {
             await(t.dao->listSalesFiltered(t.business, {.from = day(1), .to = day(2)}));
             await(t.dao->listSalesFiltered(t.business, {.from = day(1),
                                                         .to = day(31),
                                                         .userId = SaleFilterArgs::noStaffMarker,
                                                         .refunded = false,
                                                         .paymentStatuses = {"paid", "partial"},
                                                         .customerId = QString("c1")}));
         }},
        {"payment lines of a period",
         [](QueryPlans& t) {
             await(t.dao->listPaymentTransactionLines(t.business, {.from = day(1), .to = day(2)}));
             await(t.dao->listPaymentTransactionLines(
                 t.business,
                 {.from = day(1), .to = day(31), .paymentMethodName = QString("Cash")}));
         }},
        {"dashboard figures",
         [](QueryPlans& t) {
             t.run([b = t.business, now = t.clock->now()](DbSession& s) {
                 return queryDashboardStats(s, b, now);
             });
         }},
        {"rows waiting for the sync",
         [](QueryPlans& t) { await(t.db->pendingSyncRowsForBusiness(t.business)); }},
        {"stock journal of the business and of a product",
         [](QueryPlans& t) {
             t.run([b = t.business, p = t.products[0]](DbSession& s) {
                 StockAdjustmentDao::listByBusiness(s, b);
                 StockAdjustmentDao::listByProduct(s, b, p);
             });
         }},
        {"completing a sale of five lines",
         [](QueryPlans& t) {
             std::vector<SaleLineDraft> lines;
             for (const QString& p : t.products) lines.push_back({p, 1, 2.5});
             t.sell(lines, 12.5);
         }},
        {"kitchen queue",
         [](QueryPlans& t) {
             KitchenRepositoryImpl kitchen(*t.db);
             Recorder<std::vector<KitchenOrderItem>> queue;
             queue.follow(kitchen.watchItems(t.business, false));
             EXPECT_TRUE(queue.waitForCount(1));
         }},
        {"a page of the kitchen history",
         [](QueryPlans& t) {
             KitchenRepositoryImpl kitchen(*t.db);
             Recorder<std::vector<KitchenOrderItem>> history;
             history.follow(kitchen.watchItems(t.business, true, 100));
             EXPECT_TRUE(history.waitForCount(1));
         }},
        {"refunding a sale",
         [](QueryPlans& t) { await(t.dao->refundSale(t.business, t.saleId, std::nullopt)); }},
        {"business report of a month, of refunded sales and of all time",
         [](QueryPlans& t) {
             t.run([b = t.business](DbSession& s) {
                 queryReportTotals(s, b, {day(1), day(31), std::nullopt}, 10);
                 queryReportTotals(s, b, {day(1), day(31), true}, 10);
                 return queryReportTotals(s, b, {}, 10).months.size();
             });
         }},
    };
    for (const auto& [name, work] : paths) {
        SCOPED_TRACE(name);
        const auto statements = scansOf([&] { work(*this); });
        EXPECT_FALSE(statements.empty());
        for (const auto& [sql, scans] : statements) {
            EXPECT_TRUE(scans.isEmpty())
                << sql.toStdString() << "\n  " << scans.join("\n  ").toStdString();
        }
    }
}

// The bookkeeping every sync pass runs for a business (whether rows wait, the first of them,
// their counts, the tombstone purge) finds its rows through an index; tombstones of every
// business pile up for 30 days once synced.
TEST_F(QueryPlans, TheBookkeepingOfASyncPassReadsNoLargeTableWhole) {
    const QSet<QString> large = kLargeTables + QSet<QString>{"products", "sync_tombstones"};
    run([b = business](DbSession& s) {
        SyncBookkeeping::queueSyncDeleteTombstone(s, b, "gone", "products");
    });
    const auto statements = scansOf(
        [&] {
            run([b = business, n = clock->now()](DbSession& s) {
                SyncBookkeeping::hasPendingSyncRowsForBusiness(s, b);
                SyncBookkeeping::firstPendingSyncRowsForBusiness(s, b, {}, 601);
                SyncBookkeeping::pendingSyncCountsForBusiness(s, b);
                SyncBookkeeping::purgeSyncedTombstones(s, b, n);
                return 0;
            });
        },
        large);
    EXPECT_FALSE(statements.empty());
    for (const auto& [sql, scans] : statements) {
        EXPECT_TRUE(scans.isEmpty())
            << sql.toStdString() << "\n  " << scans.join("\n  ").toStdString();
    }
}

// The live figures that read many rows (every product, the sales that owe money) find
// everything they sum in an index, without reading the rows themselves.
TEST_F(QueryPlans, DashboardCountsAndBalanceReadOnlyIndexes) {
    int checked = 0;
    for (const auto& [sql, scans] : scansOf([&] {
             run([b = business, n = clock->now()](DbSession& s) {
                 return queryDashboardStats(s, b, n);
             });
         })) {
        if (!sql.contains("FROM products") && !sql.contains("balance_amount")) continue;
        ++checked;
        const auto plan =
            run([sql = sql](DbSession& s) { return s.select("EXPLAIN QUERY PLAN " + sql); });
        for (const ResultRow& row : plan) {
            const QString detail = std::get<QString>(*row.find("detail"));
            EXPECT_TRUE(detail.contains("COVERING INDEX"))
                << sql.toStdString() << "\n  " << detail.toStdString();
        }
    }
    EXPECT_EQ(checked, 3);
}

// The whole catalogue of a business is one pass over the table in storage order, with no
// index walk and no sort.
TEST_F(QueryPlans, TheCatalogueIsReadInOnePassOverTheTable) {
    const auto statements = scansOf([&] {
        run([b = business](DbSession& s) { return ProductDao::listByBusiness(s, b).size(); });
    });
    ASSERT_EQ(statements.size(), 1u);
    const auto plan = run([sql = statements[0].first](DbSession& s) {
        return s.select("EXPLAIN QUERY PLAN " + sql);
    });
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(std::get<QString>(*plan[0].find("detail")), "SCAN products");
}

// The guard itself: without the index on the lines' sale, finding a sale's lines reads
// every line again, and the check says so.
TEST_F(QueryPlans, LosingAnIndexIsCaught) {
    run([](DbSession& s) { s.execute("DROP INDEX idx_sale_items_sale_id"); });
    QStringList scans;
    for (const auto& [sql, found] : scansOf([&] { await(dao->itemsForSale(saleId)); })) {
        scans << found;
    }
    EXPECT_EQ(scans, QStringList{"SCAN sale_items"});
}
