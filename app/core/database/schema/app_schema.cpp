/*
 * Holds the list of declared tables, built on first use, and finds one in it by exact SQL name.
 */
#include "core/database/schema/app_schema.h"

const std::vector<const TableInfo*>& allTables() {
    // A table left out here is not found by tableByName() and not created by code that loops over
    // this list.
    static const std::vector<const TableInfo*> tables{
        &businessesTable(),        &businessDevicesTable(),
        &syncStatesTable(),        &paymentMethodsTable(),
        &categoriesTable(),        &productsTable(),
        &customersTable(),         &restaurantTablesTable(),
        &staffUsersTable(),        &salesTable(),
        &salePaymentSplitsTable(), &saleItemsTable(),
        &stockAdjustmentsTable(),  &expensesTable()};
    return tables;
}

const TableInfo* tableByName(const QString& sqlName) {
    for (const TableInfo* table : allTables()) {
        if (table->sqlName() == sqlName) return table;
    }
    return nullptr;
}
