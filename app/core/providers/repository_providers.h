#pragma once

#include <memory>

#include "core/state/provider.h"
#include "features/business/domain/repositories/business_repository.h"
#include "features/categories/domain/repositories/category_repository.h"
#include "features/customers/domain/repositories/customer_repository.h"
#include "features/dashboard/domain/repositories/dashboard_repository.h"
#include "features/expenses/domain/repositories/expense_repository.h"
#include "features/inventory/domain/repositories/stock_adjustment_repository.h"
#include "features/payments/domain/repositories/payment_method_repository.h"
#include "features/products/domain/repositories/product_repository.h"
#include "features/restaurant/domain/repositories/restaurant_table_repository.h"
#include "features/sales/domain/repositories/sales_repository.h"
#include "features/staff/domain/repositories/staff_repository.h"

// One repository per database instance: each provider watches databaseProvider and
// builds its implementation over the instance it got, so after the device wipe the next
// read builds one over the new database. Kept alive. Screens read them to change data;
// the live lists watch them.
using BusinessRepositoryProvider = Provider<std::shared_ptr<BusinessRepository>>;
using ProductRepositoryProvider = Provider<std::shared_ptr<ProductRepository>>;
using CategoryRepositoryProvider = Provider<std::shared_ptr<CategoryRepository>>;
using SalesRepositoryProvider = Provider<std::shared_ptr<SalesRepository>>;
using DashboardRepositoryProvider = Provider<std::shared_ptr<DashboardRepository>>;
using StockAdjustmentRepositoryProvider = Provider<std::shared_ptr<StockAdjustmentRepository>>;
using StaffRepositoryProvider = Provider<std::shared_ptr<StaffRepository>>;
using PaymentMethodRepositoryProvider = Provider<std::shared_ptr<PaymentMethodRepository>>;
using CustomerRepositoryProvider = Provider<std::shared_ptr<CustomerRepository>>;
using ExpenseRepositoryProvider = Provider<std::shared_ptr<ExpenseRepository>>;
using RestaurantTableRepositoryProvider = Provider<std::shared_ptr<RestaurantTableRepository>>;

extern const BusinessRepositoryProvider businessRepositoryProvider;
extern const ProductRepositoryProvider productRepositoryProvider;
extern const CategoryRepositoryProvider categoryRepositoryProvider;
// Also watches appConfigProvider. The kitchen flag is off in this build.
extern const SalesRepositoryProvider salesRepositoryProvider;
extern const DashboardRepositoryProvider dashboardRepositoryProvider;
extern const StockAdjustmentRepositoryProvider stockAdjustmentRepositoryProvider;
extern const StaffRepositoryProvider staffRepositoryProvider;
extern const PaymentMethodRepositoryProvider paymentMethodRepositoryProvider;
extern const CustomerRepositoryProvider customerRepositoryProvider;
extern const ExpenseRepositoryProvider expenseRepositoryProvider;
extern const RestaurantTableRepositoryProvider restaurantTableRepositoryProvider;
