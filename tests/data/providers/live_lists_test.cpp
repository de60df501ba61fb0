/*
 * These tests check the providers that feed live lists to the screens, and the repositories
 * beneath them. They cover how watchers of one key share a query and when it ends, how lists are
 * read for a business, and how repositories are replaced along with their database. Rows are
 * written with plain SQL, so a test that expects a running watcher to react also announces the
 * table change through notifyUpdates. Watch records the states a provider passes through, and
 * waitFor pumps the event loop until the latest one fits.
 */
#include <gtest/gtest.h>

#include "core/providers/table_changes_provider.h"
#include "features/business/providers/business_repository_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/categories/providers/category_repository_provider.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "features/dashboard/providers/dashboard_repository_provider.h"
#include "features/dashboard/providers/dashboard_stats_provider.h"
#include "features/expenses/providers/expense_repository_provider.h"
#include "features/expenses/providers/expenses_stream_provider.h"
#include "features/inventory/providers/stock_adjustment_repository_provider.h"
#include "features/inventory/providers/stock_adjustments_stream_provider.h"
#include "features/payments/providers/payment_method_repository_provider.h"
#include "features/payments/providers/payment_methods_stream_provider.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/sales/providers/sales_stream_provider.h"
#include "features/staff/data/repositories/staff_repository_impl.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "features/tables/providers/restaurant_table_repository_provider.h"
#include "provider_test_support.h"

using namespace provider_test;

namespace {

// The real staff repository, counting the listeners of its watched lists.
struct CountingStaff : StaffRepositoryImpl {
    using StaffRepositoryImpl::StaffRepositoryImpl;
    // Listeners at this moment, falling again on cancel. The counter is shared with the stream's
    // closures, so they can update it without reaching back into the repository.
    std::shared_ptr<int> listening = std::make_shared<int>(0);
    // Listens since the start, not lowered on cancel, so a restarted query can be told from one
    // that kept running.
    std::shared_ptr<int> started = std::make_shared<int>(0);

    // Wraps the real stream and counts when it is listened to, not when this method is called, so
    // the numbers reflect running queries rather than streams that were merely created.
    Stream<std::vector<StaffEntity>> watchForBusiness(QString businessId,
                                                      bool includeInactive) override {
        auto inner = StaffRepositoryImpl::watchForBusiness(businessId, includeInactive);
        // These locals hide the members of the same name, so [=] below copies the shared pointers
        // instead of capturing this.
        auto listening = this->listening;
        auto started = this->started;
        return Stream<std::vector<StaffEntity>>([=](auto sink) -> std::function<void()> {
            ++*listening;
            ++*started;
            // std::function needs a copyable closure, so the subscription sits behind a shared_ptr
            // and copies of the cancel function refer to the same one.
            auto sub = std::make_shared<StreamSubscription>(
                inner.listen([sink](const auto& v) { sink.add(v); },
                             [sink](std::exception_ptr e) { sink.addError(e); }));
            return [sub, listening] {
                sub->cancel();
                --*listening;
            };
        });
    }
};

// Adds a cashier to business A. exec waits for the insert before the change is announced, so a
// list that queries again in response finds the row.
void addStaff(ProviderFixture& f, const QString& id, const QString& name, bool active) {
    f.exec(
        "INSERT INTO staff_users (id, business_id, display_name, role, pin_salt, pin_hash, "
        "is_active, created_at) VALUES (?, 'A', ?, 'cashier', 's', 'h', ?, 0)",
        {id, name, int64_t(active)});
    f.db()->notifyUpdates({{"staff_users", UpdateKind::insert}});
}

}  // namespace

TEST(LiveLists, OneQueryPerKeyStoppedWhenTheLastWatcherLeaves) {
    ProviderFixture f;
    auto staff = std::make_shared<CountingStaff>(f.db());
    // The second container reuses the fixture's database instance, the same one the counting
    // repository was built on, so addStaff's announcements reach the lists watched here.
    ProviderContainer counted({databaseProvider.overrideWithValue(f.db()),
                               staffRepositoryProvider.overrideWithValue(staff)});

    // The addresses are compared: equal keys must give the same provider object, since that is
    // what lets separate watchers share one state.
    EXPECT_EQ(&staffForBusinessProvider("A"), &staffForBusinessProvider("A"));
    EXPECT_EQ(staffForBusinessProvider("A").name(), "staffForBusinessProvider(A)");
    {
        Watch first(counted, staffForBusinessProvider("A"));
        Watch second(counted, staffForBusinessProvider("A"));
        EXPECT_EQ(*staff->listening, 1) << "two screens share one query";
        ASSERT_TRUE(second.waitFor([](const auto& v) { return v.hasValue(); }));
        addStaff(f, "u1", "Ann", true);
        // The inactive account must stay out of the list, which is why one entry is expected after
        // two inserts.
        addStaff(f, "u2", "Old", false);
        ASSERT_TRUE(
            first.waitFor([](const auto& v) { return v.hasValue() && !v.value().empty(); }));
        ASSERT_EQ(first.last().value().size(), 1u) << "active accounts only";
        EXPECT_EQ(first.last().value()[0].displayName, "Ann");
    }
    // Both watchers went away with the scope above, but the cancel may come through the event
    // loop, so the count is waited for rather than read at once.
    EXPECT_TRUE(pumpUntil([&] { return *staff->listening == 0; }))
        << "the query stops with its last watcher";

    Watch again(counted, staffForBusinessProvider("A"));
    // The first state seen is the one delivered on subscribing; loading there shows that Ann's
    // list was not kept after the query stopped.
    EXPECT_TRUE(again.seen.front().isLoading()) << "a new watcher starts afresh";
    // One start for the two watchers that shared a query and one for this watcher; the inserts in
    // between must not have caused another.
    EXPECT_EQ(*staff->started, 2);
}

TEST(LiveLists, EveryFamilyReadsItsRepositoryForTheKey) {
    ProviderFixture f;
    f.addBusiness("A");
    // These rows are in place before any list is watched, so no change has to be announced.
    f.exec(
        "INSERT INTO categories (id, business_id, name, created_at) VALUES ('c', 'A', 'Tea', 0)");
    f.exec("INSERT INTO payment_methods (id, business_id, name) VALUES ('m', 'A', 'Cash')");
    ProviderContainer& c = f.container;
    Watch categories(c, categoriesForBusinessProvider("A"));
    Watch products(c, productsForBusinessProvider("A"));
    Watch customers(c, customersForBusinessProvider("A"));
    Watch expenses(c, expensesForBusinessProvider("A"));
    Watch sales(c, salesForBusinessProvider("A"));
    Watch adjustments(c, stockAdjustmentsForBusinessProvider("A"));
    Watch methods(c, activePaymentMethodsForBusinessProvider("A"));
    Watch stats(c, dashboardStatsProvider("A"));
    // Generic because the watched value types differ from provider to provider.
    auto loaded = [](const auto& v) { return v.hasValue(); };
    // The waits run one after another, but all the watches are already open, so the later lists
    // can load while an earlier one is awaited. A list that ends in an error without a value fails
    // here.
    ASSERT_TRUE(categories.waitFor(loaded) && products.waitFor(loaded) &&
                customers.waitFor(loaded) && expenses.waitFor(loaded) && sales.waitFor(loaded) &&
                adjustments.waitFor(loaded) && methods.waitFor(loaded) && stats.waitFor(loaded));
    ASSERT_EQ(categories.last().value().size(), 1u);
    EXPECT_EQ(categories.last().value()[0].name, "Tea");
    ASSERT_EQ(methods.last().value().size(), 1u);
    EXPECT_TRUE(products.last().value().empty());
    EXPECT_TRUE(sales.last().value().empty());
}

TEST(LiveLists, StockOfAProductWithoutACurrentBusinessIsOneEmptyListAtOnce) {
    ProviderFixture f;
    Watch journal(f.container, stockAdjustmentsForProductProvider("p1"));
    // Nothing has pumped the event loop since the watch began, so the empty list must be there
    // from the start, with no loading state first.
    EXPECT_TRUE(journal.last().hasValue());
    EXPECT_TRUE(journal.last().value().empty());

    // With a current business it follows that business's journal.
    f.addBusiness("A");
    Watch effective(f.container, effectiveBusinessIdProvider);
    ASSERT_TRUE(effective.waitFor([](const auto& id) { return id == "A"; }));
    ASSERT_TRUE(journal.waitFor([](const auto& v) { return v.hasValue(); }));
    // No adjustment was inserted for p1, so the list is still empty, now with A as the current
    // business.
    EXPECT_TRUE(journal.last().value().empty());
}

TEST(RepositoryProviders, OneRepositoryPerDatabaseInstance) {
    ProviderFixture f;
    ProviderContainer& c = f.container;
    // Plain addresses for comparing identity, which do not keep the repositories alive. Order
    // matters: index 0 is the business repository and index 6 the staff repository, as used below.
    const std::vector<const void*> first = {
        c.read(businessRepositoryProvider).get(),
        c.read(productRepositoryProvider).get(),
        c.read(categoryRepositoryProvider).get(),
        c.read(salesRepositoryProvider).get(),
        c.read(dashboardRepositoryProvider).get(),
        c.read(stockAdjustmentRepositoryProvider).get(),
        c.read(staffRepositoryProvider).get(),
        c.read(paymentMethodRepositoryProvider).get(),
        c.read(customerRepositoryProvider).get(),
        c.read(expenseRepositoryProvider).get(),
        c.read(restaurantTableRepositoryProvider).get(),
    };
    EXPECT_EQ(c.read(businessRepositoryProvider).get(), first[0]) << "kept while the database is";
    // Held by shared pointer, unlike the addresses above, so the old repository outlives the
    // invalidation and can be called at the end.
    auto sales = c.read(salesRepositoryProvider);
    c.invalidate(databaseProvider);
    EXPECT_NE(c.read(businessRepositoryProvider).get(), first[0]);
    EXPECT_NE(c.read(staffRepositoryProvider).get(), first[6]);
    EXPECT_NE(c.read(salesRepositoryProvider), sales);
    // All the repositories read first shared one database, and those read after the invalidation
    // share the second.
    EXPECT_EQ(f.databasesMade, 2);
    // A repository held past the replacement still owns its (closed) database.
    EXPECT_ANY_THROW(await(sales->getSaleById("x")));
}

TEST(LiveLists, TableChangesCountTheCommittedChangesThatReachTheirTable) {
    ProviderFixture f;
    f.addBusiness("A");
    Watch sales(f.container, tableChangesProvider("sales"));
    const auto count = [](int64_t n) {
        return [n](const AsyncValue<int64_t>& v) { return v.hasValue() && v.value() == n; };
    };
    // The count is already 1 before any change to sales has been announced, so the checks below
    // measure from there.
    ASSERT_TRUE(sales.waitFor(count(1)));
    // Another table's change says nothing; a job behind it and its delivery are waited out.
    f.db()->notifyUpdates({{"expenses", UpdateKind::insert}});
    // That nothing happens cannot be waited for with a condition, so two rounds of a database job
    // followed by event delivery give a wrong count time to show up.
    f.exec("SELECT 1");
    QCoreApplication::processEvents();
    f.exec("SELECT 1");
    QCoreApplication::processEvents();
    EXPECT_TRUE(sales.last().hasValue() && sales.last().value() == 1);
    // A refund's change of a sale counts.
    f.db()->notifyUpdates({{"sales", UpdateKind::update}});
    // Exactly 2 is expected: one step up from 1 for the sales update, with nothing added by the
    // expenses insert.
    EXPECT_TRUE(sales.waitFor(count(2)));
}
