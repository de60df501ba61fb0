/*
 * Makes the data access objects, each returned by value and bound to this database by reference,
 * so it must not be used after the database is gone. The class header only declares these types,
 * and returning one needs its full definition; gathering the includes here spares the users of
 * that header from them.
 */
#include "core/database/app_database.h"
#include "core/database/daos/business_dao.h"
#include "core/database/daos/category_dao.h"
#include "core/database/daos/customer_dao.h"
#include "core/database/daos/expense_dao.h"
#include "core/database/daos/payment_method_dao.h"
#include "core/database/daos/product_dao.h"
#include "core/database/daos/restaurant_table_dao.h"
#include "core/database/daos/sale_dao.h"
#include "core/database/daos/staff_dao.h"
#include "core/database/daos/stock_adjustment_dao.h"

BusinessDao AppDatabase::businessDao() { return BusinessDao(*this); }
CategoryDao AppDatabase::categoryDao() { return CategoryDao(*this); }
CustomerDao AppDatabase::customerDao() { return CustomerDao(*this); }
ExpenseDao AppDatabase::expenseDao() { return ExpenseDao(*this); }
PaymentMethodDao AppDatabase::paymentMethodDao() { return PaymentMethodDao(*this); }
ProductDao AppDatabase::productDao() { return ProductDao(*this); }
RestaurantTableDao AppDatabase::restaurantTableDao() { return RestaurantTableDao(*this); }
SaleDao AppDatabase::saleDao() { return SaleDao(*this); }
StaffDao AppDatabase::staffDao() { return StaffDao(*this); }
StockAdjustmentDao AppDatabase::stockAdjustmentDao() { return StockAdjustmentDao(*this); }
