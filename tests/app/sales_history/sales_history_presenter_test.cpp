/*
 * Runs SalesHistoryPresenter straight from the fixture's container, and checks the
 * sales_history_access functions on their own for each listed role. The presenter tests write and
 * sign in what they need, wait for the load that construction starts, then change a filter or call
 * load() and pump until isLoading() drops before reading the rows. The search is the exception: it
 * works on rows already loaded and is read at once.
 */
#include "features/sales/presentation/history/sales_history_presenter.h"

#include <QSignalSpy>

#include "sales_history_fixture.h"

// The history's state and role rules, with no widget made.
namespace {

class SalesHistoryPresenterTest : public SalesHistoryFixture {
protected:
    // A timeout is only recorded, since ASSERT can't be used in a function that returns a value,
    // so the caller then gets a presenter that is still loading. The lambda holds the raw pointer,
    // which stays valid when the owner is returned.
    std::unique_ptr<SalesHistoryPresenter> loaded() {
        auto presenter = std::make_unique<SalesHistoryPresenter>(*container);
        SalesHistoryPresenter* p = presenter.get();
        EXPECT_TRUE(pumpUntil([p] { return !p->isLoading(); }));
        return presenter;
    }
    static QStringList shownIds(const SalesHistoryPresenter& p) {
        QStringList ids;
        for (const SaleEntity& sale : p.view().shownSales) ids << sale.id;
        ids.sort();
        return ids;
    }
};

TEST(SalesHistoryAccess, FollowsTheRoleSignedIn) {
    struct Case {
        std::optional<StaffRole> role;
        bool ownOnly;
        bool totals;
        bool transactions;
    };
    // Kitchen staff and nobody signed in get false three times, so a false seesOnlyOwnSales()
    // doesn't by itself open the totals.
    const Case cases[] = {
        {StaffRole::admin, false, true, false},    {StaffRole::manager, false, true, false},
        {StaffRole::cashier, true, false, true},   {StaffRole::waiter, true, false, false},
        {StaffRole::kitchen, false, false, false}, {std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        std::optional<StaffEntity> me;
        if (c.role) {
            me.emplace();
            me->role = *c.role;
        }
        SCOPED_TRACE(c.role ? int(*c.role) : -1);
        EXPECT_EQ(sales_history_access::seesOnlyOwnSales(me), c.ownOnly);
        EXPECT_EQ(sales_history_access::seesTotalsAndExpenses(me), c.totals);
        EXPECT_EQ(sales_history_access::reachesTransactions(me), c.transactions);
    }
}

TEST_F(SalesHistoryPresenterTest, LoadsTheFiltersAndTheSearchWithoutAWidget) {
    const QString tea2 = sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    const QString refunded = sell({{cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    await(sales()->refundSale(business, refunded, admin.id));
    const QString byCashier =
        sell({{tea, QStringLiteral("Green tea"), 2.5, 1}}, std::nullopt, cashier.id);
    auto presenter = loaded();
    SalesHistoryPresenter& p = *presenter;
    EXPECT_EQ(p.errorText(), std::nullopt);
    // With no refund filter the refunded sale is listed beside the other two.
    EXPECT_EQ(p.view().shownSales.size(), 3u);
    EXPECT_TRUE(p.totalsShown());

    // The spies are attached after the first load, so they count only what setRefundFilter()
    // causes.
    QSignalSpy filters(&p, &SalesHistoryPresenter::filtersChanged);
    QSignalSpy state(&p, &SalesHistoryPresenter::stateChanged);
    p.setRefundFilter(true);
    EXPECT_TRUE(p.isLoading());
    EXPECT_EQ(p.buildFilter().refunded, true);
    ASSERT_TRUE(pumpUntil([&p] { return !p.isLoading(); }));
    EXPECT_EQ(shownIds(p), QStringList{refunded});
    EXPECT_EQ(filters.count(), 1);
    EXPECT_GE(state.count(), 2);  // loading, then loaded

    // The refund filter has to go first: byCashier isn't refunded, so both filters together would
    // match nothing.
    p.setRefundFilter(std::nullopt);
    p.setCashierFilter(cashier.id);
    ASSERT_TRUE(pumpUntil([&p] { return !p.isLoading(); }));
    EXPECT_EQ(shownIds(p), QStringList{byCashier});

    // The search narrows what is loaded, with no new load.
    p.setCashierFilter(std::nullopt);
    ASSERT_TRUE(pumpUntil([&p] { return !p.isLoading(); }));
    p.setSearchText(saleNumberOf(tea2));
    EXPECT_FALSE(p.isLoading());
    EXPECT_EQ(shownIds(p), QStringList{tea2});
    EXPECT_EQ(p.searchText(), saleNumberOf(tea2));
}

TEST_F(SalesHistoryPresenterTest, ACashierIsNarrowedToOwnSalesWhateverTheCashierFilterSays) {
    sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    const QString mine =
        sell({{tea, QStringLiteral("Green tea"), 2.5, 1}}, std::nullopt, cashier.id);
    signIn(cashier);
    auto presenter = loaded();
    SalesHistoryPresenter& p = *presenter;
    EXPECT_TRUE(p.seesOnlyOwnSales());
    // The setter accepts the admin's id, but buildFilter() puts the signed-in cashier's in its
    // place.
    p.setCashierFilter(admin.id);
    EXPECT_EQ(p.buildFilter().userId, cashier.id);
    ASSERT_TRUE(pumpUntil([&p] { return !p.isLoading(); }));
    EXPECT_EQ(shownIds(p), QStringList{mine});
    EXPECT_FALSE(p.totalsShown());
    EXPECT_TRUE(p.view().shownExpenses.empty());
}

TEST_F(SalesHistoryPresenterTest, AFailedLoadIsAnErrorTextAndTheNextLoadClearsIt) {
    auto presenter = loaded();
    SalesHistoryPresenter& p = *presenter;
    // With its table renamed the sales query fails; the rename back lets the next load succeed.
    exec(QStringLiteral("ALTER TABLE sales RENAME TO sales_gone"));
    p.load();
    ASSERT_TRUE(pumpUntil([&p] { return !p.isLoading(); }));
    ASSERT_TRUE(p.errorText());
    EXPECT_FALSE(p.totalsShown());
    exec(QStringLiteral("ALTER TABLE sales_gone RENAME TO sales"));
    p.load();
    // The old error is gone as soon as load() is called, before any result is in.
    EXPECT_EQ(p.errorText(), std::nullopt);
    ASSERT_TRUE(pumpUntil([&p] { return !p.isLoading(); }));
    EXPECT_EQ(p.errorText(), std::nullopt);
}

}  // namespace
