#include "core/sync/pulled_stock_moves.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/database/db_session.h"
#include "support/database_fixture.h"

namespace {

// A page's stock moves of one product, made together, leave the stock that the moves made one
// by one leave, each stopping at none: a sale that found the shelf empty takes nothing from the
// restock after it.
TEST(PulledStockMoves, MovesMadeTogetherLeaveTheStockOfTheMovesMadeOneByOne) {
    const struct {
        int64_t stock;
        std::vector<int64_t> deltas;
        int64_t left;
    } cases[] = {
        {5, {-3}, 2},
        {0, {-1}, 0},
        {5, {-10, 3, 2}, 5},
        {0, {4, -2}, 2},
        {100, {-10, -20, 5}, 75},
        {2, {-5, -5, 4}, 4},
        {10, {-4, -4, -4, 1}, 1},
        {3, {2, -10, 1, -1, 6}, 6},
        {1, {-3, 2, -3, 2}, 2},
        {4, {-6, 9, -20}, 0},
    };
    TestDb t;
    t.exec(
        QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at) VALUES "
                       "('b1', 'Shop', 0, 100)"));
    int n = 0;
    for (const auto& c : cases) {
        // The same moves on two products: together on one, one page each on the other.
        const QString together = QStringLiteral("together-%1").arg(n);
        const QString oneByOne = QStringLiteral("one-by-one-%1").arg(n++);
        for (const QString& id : {together, oneByOne}) {
            t.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                  "cost_price, stock_qty, created_at, updated_at, sync_status) "
                                  "VALUES (?, 'b1', 'Tea', 100, 50, ?, 100, 100, 'synced')"),
                   {id, c.stock});
        }
        const std::vector<int64_t> deltas = c.deltas;
        await(t.db->run([&](DbSession& s) {
            PulledStockMoves page;
            for (const int64_t delta : deltas) page.add(together, delta, int64_t(200));
            page.apply(s, QStringLiteral("b1"));
            for (const int64_t delta : deltas) {
                PulledStockMoves single;
                single.add(oneByOne, delta, int64_t(200));
                single.apply(s, QStringLiteral("b1"));
            }
        }));
        QStringList listed;
        for (const int64_t delta : deltas) listed << QString::number(delta);
        const QString moves =
            QStringLiteral("stock %1 with %2").arg(c.stock).arg(listed.join(QStringLiteral(", ")));
        const auto stockOf = [&](const QString& id) {
            return t.count(QStringLiteral("SELECT stock_qty FROM products WHERE id = ?"), {id});
        };
        EXPECT_EQ(stockOf(oneByOne), c.left) << moves.toStdString();
        EXPECT_EQ(stockOf(together), stockOf(oneByOne)) << moves.toStdString();
        EXPECT_EQ(
            t.text(QStringLiteral("SELECT sync_status FROM products WHERE id = ?"), {together}),
            QStringLiteral("synced"))
            << moves.toStdString();
    }
}

}  // namespace
