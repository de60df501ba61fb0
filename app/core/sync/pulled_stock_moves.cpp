#include "core/sync/pulled_stock_moves.h"

#include <algorithm>

#include "core/database/db_session.h"

void PulledStockMoves::add(const QString& productId, int64_t delta, const SqliteValue& at) {
    const auto found = moves_.find(productId);
    if (found == moves_.end()) {
        moves_.insert(productId, Move{delta, 0, at});
        return;
    }
    // Taken one by one from stock q, the moves leave max(q + total, floor): the floor is what
    // the moves after the last one that emptied the shelf add up to.
    Move& move = found.value();
    move.total += delta;
    move.floor = std::max<int64_t>(move.floor + delta, 0);
    move.at = at;
}

void PulledStockMoves::apply(DbSession& s, const QString& businessId) {
    if (moves_.isEmpty()) return;
    s.execute(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS pulled_stock_moves (id TEXT PRIMARY KEY, "
                       "total INTEGER NOT NULL, floor INTEGER NOT NULL, at, status)"));
    const QString insert = QStringLiteral(
        "INSERT INTO temp.pulled_stock_moves (id, total, floor, at) VALUES (?, ?, ?, ?)");
    for (auto it = moves_.cbegin(); it != moves_.cend(); ++it) {
        s.execute(insert, {it.key(), it->total, it->floor, it->at});
    }
    moves_.clear();
    // Each product's status before its stock moved, to be put back after.
    s.execute(QStringLiteral(
        "UPDATE temp.pulled_stock_moves SET status = (SELECT p.sync_status FROM main.products p "
        "WHERE p.id = pulled_stock_moves.id)"));
    // A synced product is marked waiting by the statement that moves its stock, which leaves
    // its update trigger nothing to mark (and to cascade through).
    s.execute(
        QStringLiteral("UPDATE main.products SET stock_qty = MAX(stock_qty + m.total, m.floor), "
                       "updated_at = m.at, sync_status = CASE WHEN m.status = 'synced' THEN "
                       "'pending' ELSE sync_status END FROM temp.pulled_stock_moves m WHERE "
                       "products.id = m.id AND products.business_id = ?"),
        {businessId});
    // The entries the move opened for synced products go first: with the row waiting and no
    // entry left, putting its status back runs neither trigger. A product of any other status
    // keeps its entry.
    s.execute(QStringLiteral(
        "DELETE FROM main.sync_changed_columns WHERE target_table = 'products' AND row_id IN "
        "(SELECT id FROM temp.pulled_stock_moves WHERE status = 'synced')"));
    s.execute(QStringLiteral(
        "UPDATE main.products SET sync_status = m.status FROM temp.pulled_stock_moves m WHERE "
        "products.id = m.id AND typeof(m.status) = 'text' AND products.sync_status IS NOT "
        "m.status"));
    s.execute(QStringLiteral("DELETE FROM temp.pulled_stock_moves"));
}
