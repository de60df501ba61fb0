/*
 * Builds the app's repositories, each over the database it gets by watching databaseProvider, and
 * hands them out as shared pointers to their interfaces. Most need nothing but the database and
 * come from one macro. The business and sales repositories are written out by hand, because they
 * also involve the app config and, for sales, a different way of holding the database.
 */
#include "core/providers/repository_providers.h"

#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "features/business/data/repositories/business_repository_impl.h"
#include "features/categories/data/repositories/category_repository_impl.h"
#include "features/customers/data/repositories/customer_repository_impl.h"
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"
#include "features/expenses/data/repositories/expense_repository_impl.h"
#include "features/inventory/data/repositories/stock_adjustment_repository_impl.h"
#include "features/payments/data/repositories/payment_method_repository_impl.h"
#include "features/products/data/repositories/product_repository_impl.h"
#include "features/restaurant/data/repositories/restaurant_table_repository_impl.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "features/staff/data/repositories/staff_repository_impl.h"

const BusinessRepositoryProvider businessRepositoryProvider(
    QStringLiteral("businessRepositoryProvider"), [](Ref& ref) {
        auto db = ref.watch(databaseProvider);
        // The config is read, not watched, so it is the one current when the repository is built;
        // the database is the dependency that causes a rebuild.
        return std::shared_ptr<BusinessRepository>(
            std::make_shared<BusinessRepositoryImpl>(db, ref.read(appConfigProvider)));
    });

const SalesRepositoryProvider salesRepositoryProvider(
    QStringLiteral("salesRepositoryProvider"), [](Ref& ref) {
        auto db = ref.watch(databaseProvider);
        // The value is not used; the call only makes this provider depend on the config.
        ref.watch(appConfigProvider);
        // The implementation holds the database by reference: the repository keeps it.
        return std::shared_ptr<SalesRepository>(
            new SalesRepositoryImpl(*db, /*kitchenEnabled=*/false),
            [db](SalesRepository* repository) { delete repository; });
    });

// Interface##Provider pastes the alias name, so ProductRepository becomes
// ProductRepositoryProvider, and #name makes the provider's own name its label. Impl must be
// constructible from the watched database alone. The definition ends in its own semicolon, so the
// uses below carry none.
#define TALLYMAR_REPOSITORY_PROVIDER(name, Interface, Impl)                                     \
    const Interface##Provider name(QStringLiteral(#name), [](Ref& ref) {                        \
        return std::shared_ptr<Interface>(std::make_shared<Impl>(ref.watch(databaseProvider))); \
    });

// A repository that needs more than the database can't use the macro and is written out like the
// two above.
TALLYMAR_REPOSITORY_PROVIDER(productRepositoryProvider, ProductRepository, ProductRepositoryImpl)
TALLYMAR_REPOSITORY_PROVIDER(categoryRepositoryProvider, CategoryRepository, CategoryRepositoryImpl)
TALLYMAR_REPOSITORY_PROVIDER(dashboardRepositoryProvider, DashboardRepository,
                             DashboardRepositoryImpl)
TALLYMAR_REPOSITORY_PROVIDER(stockAdjustmentRepositoryProvider, StockAdjustmentRepository,
                             StockAdjustmentRepositoryImpl)
TALLYMAR_REPOSITORY_PROVIDER(staffRepositoryProvider, StaffRepository, StaffRepositoryImpl)
TALLYMAR_REPOSITORY_PROVIDER(paymentMethodRepositoryProvider, PaymentMethodRepository,
                             PaymentMethodRepositoryImpl)
TALLYMAR_REPOSITORY_PROVIDER(customerRepositoryProvider, CustomerRepository, CustomerRepositoryImpl)
TALLYMAR_REPOSITORY_PROVIDER(expenseRepositoryProvider, ExpenseRepository, ExpenseRepositoryImpl)
TALLYMAR_REPOSITORY_PROVIDER(restaurantTableRepositoryProvider, RestaurantTableRepository,
                             RestaurantTableRepositoryImpl)
