#pragma once

#include <QString>
#include <vector>

#include "core/database/schema/table_info.h"

// The 14 declared tables of the local database, in the order the schema creates them:
// businesses, business_devices, sync_states, payment_methods, categories, products,
// customers, restaurant_tables, staff_users, sales, sale_payment_splits, sale_items,
// stock_adjustments, expenses. (The raw sync_tombstones table is not declared here.)
const std::vector<const TableInfo*>& allTables();

// The declared table with this SQL name, or nullptr.
const TableInfo* tableByName(const QString& sqlName);

// Each table by name, for code that knows which one it wants.
const TableInfo& businessesTable();
const TableInfo& businessDevicesTable();
const TableInfo& syncStatesTable();
const TableInfo& paymentMethodsTable();
const TableInfo& categoriesTable();
const TableInfo& productsTable();
const TableInfo& customersTable();
const TableInfo& restaurantTablesTable();
const TableInfo& staffUsersTable();
const TableInfo& salesTable();
const TableInfo& salePaymentSplitsTable();
const TableInfo& saleItemsTable();
const TableInfo& stockAdjustmentsTable();
const TableInfo& expensesTable();
