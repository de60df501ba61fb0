/*
 * Seeds one business with a row in each synced table and offers small helpers to read the outcome
 * back. Ids follow from the business and the table, so tests can name a row without looking it up.
 * The seed and seededId must build them the same way, or lookups by id would miss their rows.
 * Amounts are stored in minor units and times in seconds, except for the tombstone, which uses
 * milliseconds.
 */
#pragma once

#include <QStringList>

#include "core/database/sync_bookkeeping.h"
#include "support/backoffice_fixture.h"

namespace backoffice_test {

// One row in every synced table for a business, with ids "<business>-<table>" (the
// business row itself has the business id), all
// pending; the sale carries a final amount of 1999 minor units.
inline void seedBusinessTree(TestDb& t, const QString& b) {
    // For business b1, "products" becomes b1-products, the form that seededId repeats.
    const auto id = [&](const char* table) { return b + QLatin1Char('-') + table; };
    // Rows are inserted in this order, with parents before the rows that name them: the sale and
    // the product exist before the sale item. No statement sets sync_status, so the pending state
    // comes from the database. The tombstone's 100000 ms is the same instant as the 100 s used
    // elsewhere. Ids are fixed for a business, so seeding it twice would repeat them.
    const std::vector<std::pair<QString, std::vector<SqliteValue>>> rows = {
        {"INSERT INTO businesses (id, name, discount_value, created_at) VALUES (?, 'Shop', 1000, "
         "100)",
         {b}},
        {"INSERT INTO business_devices (id, business_id, device_code, created_at) VALUES (?, ?, "
         "'T1', 100)",
         {id("business_devices"), b}},
        {"INSERT INTO payment_methods (id, business_id, name) VALUES (?, ?, 'Cash')",
         {id("payment_methods"), b}},
        {"INSERT INTO categories (id, business_id, name, created_at) VALUES (?, ?, 'Drinks', 100)",
         {id("categories"), b}},
        {"INSERT INTO restaurant_tables (id, business_id, name, table_number, created_at) VALUES "
         "(?, ?, 'T', 1, 100)",
         {id("restaurant_tables"), b}},
        {"INSERT INTO products (id, business_id, name, price, cost_price, created_at, updated_at) "
         "VALUES (?, ?, 'Tea', 1250, 333, 100, 100)",
         {id("products"), b}},
        {"INSERT INTO staff_users (id, business_id, display_name, role, pin_salt, pin_hash, "
         "created_at) VALUES (?, ?, 'Ann', 'admin', 's', 'h', 100)",
         {id("staff_users"), b}},
        {"INSERT INTO customers (id, business_id, name, created_at) VALUES (?, ?, 'Bo', 100)",
         {id("customers"), b}},
        {"INSERT INTO sales (id, business_id, total_amount, final_amount, tax_amount, "
         "payment_method, created_at, device_id, device_code, device_sequence, sale_number) "
         "VALUES (?, ?, 1999, 1999, 0, 'Cash', 1714572189, 'd', 'T1', 1, 'T1-1')",
         {id("sales"), b}},
        {"INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) VALUES (?, ?, 'Cash', "
         "1999)",
         {id("sale_payment_splits"), id("sales")}},
        {"INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES (?, ?, "
         "?, 1, 1999, 1999)",
         {id("sale_items"), id("sales"), id("products")}},
        {"INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
         "reason_code, created_at) VALUES (?, ?, ?, 3, 'purchase', 100)",
         {id("stock_adjustments"), b, id("products")}},
        {"INSERT INTO expenses (id, business_id, category, amount, expense_date, created_at, "
         "updated_at) VALUES (?, ?, 'Rent', 50000, 100, 100, 100)",
         {id("expenses"), b}},
        {"INSERT INTO sync_tombstones (id, business_id, target_table, target_row_id, deleted_at) "
         "VALUES (?, ?, 'categories', 'gone', 100000)",
         {id("sync_tombstones"), b}},
    };
    for (const auto& [sql, args] : rows) t.exec(sql, args);
}

// The tables of the business's pending rows, in the order they were listed.
inline QStringList tablesOf(const std::vector<PendingSyncRow>& rows) {
    QStringList out;
    // Repeats are kept, so a row listed twice shows up in a comparison.
    for (const PendingSyncRow& r : rows) out << r.table;
    return out;
}

// The id seedBusinessTree gave the business's row in `table`.
inline QString seededId(const QString& business, const QString& table) {
    // The business row is the exception, as its id is the business id itself.
    return table == QLatin1String("businesses") ? business : business + QLatin1Char('-') + table;
}

// The table name goes into the SQL text because SQLite cannot bind a name as a parameter; the id
// is bound. Pass table names that are fixed in the tests.
inline QString status(TestDb& t, const QString& table, const QString& id) {
    return t.text(QStringLiteral("SELECT sync_status FROM %1 WHERE id = ?").arg(table), {id});
}

}  // namespace backoffice_test
