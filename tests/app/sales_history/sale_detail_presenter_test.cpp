/*
 * Builds presenters over sales written to the fixture's database and checks the state they expose
 * after loading, refunding and failing. The access rules are checked apart, as plain functions
 * over a staff member and a sale made in memory. The database tests follow one path: write a sale,
 * sign in whoever matters, build the presenter, pump until loading ends, then read its state.
 * Changes meant to shape the first load are made before the presenter is built.
 */
#include "features/sales/presentation/history/sale_detail_presenter.h"

#include <QSignalSpy>

#include "sales_history_fixture.h"

// The sale detail's state, writes and rules, with no widget made.
namespace {

class SaleDetailPresenterTest : public SalesHistoryFixture {
protected:
    // Returns once loading has ended, with a sale or with an error, so each caller checks which it
    // got. A timeout is recorded as a failure, yet the presenter is still returned.
    std::unique_ptr<SaleDetailPresenter> loaded(const QString& saleId) {
        auto presenter = std::make_unique<SaleDetailPresenter>(*container, saleId);
        SaleDetailPresenter* p = presenter.get();
        EXPECT_TRUE(pumpUntil([p] { return !p->isLoading(); }));
        return presenter;
    }
};

TEST(SaleDetailAccess, FollowsTheRoleAndTheSaleState) {
    SaleEntity closed;
    closed.userId = QStringLiteral("someone");
    closed.orderStatus = SaleOrderStatus::closed;
    SaleEntity refunded = closed;
    refunded.refundedAt = QDateTime::currentDateTime();
    SaleEntity open = closed;
    open.orderStatus = SaleOrderStatus::open;
    // Without a role there is no member at all, which is the last row of the table.
    auto member = [](std::optional<StaffRole> role) {
        std::optional<StaffEntity> me;
        if (role) {
            me.emplace();
            me->id = QStringLiteral("me");
            me->role = *role;
        }
        return me;
    };
    struct Case {
        std::optional<StaffRole> role;
        // `opensOthers` concerns a sale owned by "someone", while the member's id is "me".
        bool opensOthers, refunds, refundsRefunded, edits, adds;
    };
    const Case cases[] = {
        {StaffRole::admin, true, true, false, true, true},
        {StaffRole::manager, true, true, false, true, true},
        {StaffRole::cashier, true, false, false, false, true},
        {StaffRole::waiter, false, false, false, false, true},
        {StaffRole::kitchen, true, false, false, false, false},
        {std::nullopt, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role ? int(*c.role) : -1);
        const auto me = member(c.role);
        EXPECT_EQ(sale_detail_access::opens(me, closed), c.opensOthers);
        EXPECT_EQ(sale_detail_access::refunds(me, closed), c.refunds);
        EXPECT_EQ(sale_detail_access::refunds(me, refunded), c.refundsRefunded);
        // An open order is refused a refund for every role, so this needs no column in the table.
        EXPECT_FALSE(sale_detail_access::refunds(me, open));
        EXPECT_EQ(sale_detail_access::editsLines(me, open), c.edits);
        EXPECT_FALSE(sale_detail_access::editsLines(me, closed));
        EXPECT_EQ(sale_detail_access::addsItems(me, open), c.adds);
        EXPECT_FALSE(sale_detail_access::addsItems(me, closed));
    }
    // A waiter opens their own sales.
    SaleEntity mine = closed;
    mine.userId = QStringLiteral("me");
    EXPECT_TRUE(sale_detail_access::opens(member(StaffRole::waiter), mine));
}

TEST_F(SaleDetailPresenterTest, LoadsTheSaleWithItsNamesAndRefundsIt) {
    const QString id = sell({{tea, QStringLiteral("Green tea"), 2.5, 2},
                             {cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    auto presenter = loaded(id);
    SaleDetailPresenter& p = *presenter;
    ASSERT_EQ(p.errorText(), std::nullopt);
    ASSERT_TRUE(p.sale());
    EXPECT_EQ(p.items().size(), 2u);
    EXPECT_EQ(p.nameOf(tea), QStringLiteral("Green tea"));
    EXPECT_EQ(p.cashierName(), QStringLiteral("Amina Diallo"));
    EXPECT_TRUE(p.refundAllowed());

    // The spy must exist before the refund starts, because it records only signals emitted after
    // it connects.
    QSignalSpy busy(&p, &SaleDetailPresenter::busyChanged);
    QFuture<void> refund = p.refund();
    // Read before any await: the flag has to be up as soon as `refund()` returns, since it is what
    // holds off a second call.
    EXPECT_TRUE(p.busy().refunding);
    // A second tap while the first runs writes nothing.
    EXPECT_TRUE(p.refund().isCanceled());
    await(refund);
    ASSERT_TRUE(pumpUntil([&p] { return !p.isLoading(); }));
    EXPECT_FALSE(p.busy().refunding);
    EXPECT_TRUE(p.sale()->refundedAt);
    EXPECT_FALSE(p.refundAllowed());
    EXPECT_GE(busy.count(), 1);
}

TEST_F(SaleDetailPresenterTest, RefusedWritesAreCancelledAndFailedOnesKeepTheError) {
    const QString id = sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    // The cashier signs in before the load, and the refusal leaves the loaded sale without a
    // refund time.
    signIn(cashier);
    auto presenter = loaded(id);
    EXPECT_FALSE(presenter->refundAllowed());
    EXPECT_TRUE(presenter->refund().isCanceled());
    EXPECT_FALSE(presenter->sale()->refundedAt);

    // A write the database refuses: its error reaches the caller, the busy flag is cleared
    // and the sale stays as it was.
    signIn(admin);
    auto admins = loaded(id);
    ASSERT_TRUE(admins->refundAllowed());
    // The sale is already loaded, so the missing table makes the refund fail and not the load. The
    // name is put back before the checks.
    exec(QStringLiteral("ALTER TABLE sales RENAME TO sales_gone"));
    const QString failure = failureOf(admins->refund());
    exec(QStringLiteral("ALTER TABLE sales_gone RENAME TO sales"));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(admins->busy().refunding);
    EXPECT_FALSE(admins->sale()->refundedAt);
}

TEST_F(SaleDetailPresenterTest, ASaleOfAnotherBusinessIsNotFound) {
    const QString id = sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    // The row keeps its id and only its business changes, so finding it by id alone would fail
    // this test.
    exec(QStringLiteral("UPDATE sales SET business_id = 'elsewhere' WHERE id = ?"), {id});
    auto presenter = loaded(id);
    EXPECT_EQ(presenter->errorText(), QStringLiteral("Sale not found"));
    EXPECT_FALSE(presenter->sale());
}

}  // namespace
