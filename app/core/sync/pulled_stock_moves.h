#pragma once

#include <QHash>
#include <QString>

#include "core/database/sqlite/sqlite_value.h"

class DbSession;

// The stock moves of the stock adjustments a page brought, gathered by product and made
// together: each product's stock moves once, by the sum of its adjustments, in one statement
// for them all. A product is left as the server has it: synced, or still waiting for its own
// changes, with its entry of changed columns as it was.
class PulledStockMoves {
public:
    // An adjustment of `delta` made at `at`, in the order the page brought them.
    void add(const QString& productId, int64_t delta, const SqliteValue& at);
    bool holds(const QString& productId) const { return moves_.contains(productId); }
    bool isEmpty() const { return moves_.isEmpty(); }
    // Moves the stock of every product gathered so far, of the business only, and forgets them.
    void apply(DbSession& s, const QString& businessId);

private:
    struct Move {
        int64_t total = 0;
        // The least stock the moves leave: each one stops at none, so a sale that found the
        // shelf empty is not taken from the restock after it.
        int64_t floor = 0;
        SqliteValue at;
    };
    QHash<QString, Move> moves_;
};
