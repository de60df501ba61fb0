/*
 * Works out which tables a write changes beyond the one it names, so that watchers of dependent
 * tables hear of it too. A fixed list holds one step per relation, and the widening chains those
 * steps from each announced update. The resulting set is then matched against a watcher's table
 * names.
 */
#include "core/database/table_update.h"

const std::vector<TableUpdateRule>& tableUpdateRules() {
    using K = UpdateKind;
    // Longer paths come from chaining, so a deleted business reaches sale_items through sales.
    static const std::vector<TableUpdateRule> rules = {
        {"businesses", K::deletion, "business_devices", K::deletion},
        {"businesses", K::deletion, "sync_states", K::deletion},
        {"businesses", K::deletion, "payment_methods", K::deletion},
        {"businesses", K::deletion, "categories", K::deletion},
        {"businesses", K::deletion, "products", K::deletion},
        {"businesses", K::deletion, "customers", K::deletion},
        {"businesses", K::deletion, "restaurant_tables", K::deletion},
        {"businesses", K::deletion, "staff_users", K::deletion},
        {"businesses", K::deletion, "sales", K::deletion},
        {"businesses", K::deletion, "stock_adjustments", K::deletion},
        {"businesses", K::deletion, "expenses", K::deletion},
        {"categories", K::deletion, "products", K::update},
        {"staff_users", K::deletion, "sales", K::update},
        {"staff_users", K::deletion, "stock_adjustments", K::update},
        {"staff_users", K::deletion, "expenses", K::update},
        {"customers", K::deletion, "sales", K::update},
        {"sales", K::deletion, "sale_payment_splits", K::deletion},
        {"sales", K::deletion, "sale_items", K::deletion},
    };
    return rules;
}

TableUpdates widenTableUpdates(const std::vector<TableUpdate>& announced) {
    std::vector<TableUpdate> work(announced.begin(), announced.end());
    TableUpdates result;
    while (!work.empty()) {
        const TableUpdate update = work.back();
        work.pop_back();
        // An update already in the set was followed before; skipping it ends the loop even if
        // rules formed a circle.
        if (!result.insert(update).second) continue;
        for (const TableUpdateRule& rule : tableUpdateRules()) {
            if (update.table != QLatin1String(rule.onTable)) continue;
            // A deletion in staff_users adds an update of sales and stops there, as the sales
            // rules ask for a deletion.
            if (update.kind && *update.kind != rule.kind) continue;
            TableUpdate follow{QString::fromLatin1(rule.affectedTable), rule.affectedKind};
            if (!result.count(follow)) work.push_back(std::move(follow));
        }
    }
    return result;
}

// Kinds are ignored, and names must match exactly, case included.
bool touchesAnyTable(const TableUpdates& updates, const QStringList& tables) {
    for (const TableUpdate& update : updates) {
        if (tables.contains(update.table)) return true;
    }
    return false;
}
