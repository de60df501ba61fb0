/*
 * Drives BusinessReportsModel over a shop with three sales of different ages. A test sets the
 * filters, calls load(), pumps the event loop until isLoading() is false, then reads bundle() or
 * error(). The sales are placed so that the count alone tells which filters a bundle was read
 * with.
 */
#include "features/dashboard/presentation/business_reports_model.h"

#include <QSignalSpy>

#include "dashboard_fixture.h"
#include "features/business/providers/business_selection_provider.h"

// The business reports' state without a widget: the filters, waiting for a business, the
// newest load's bundle only, and a failed read.
namespace {

class BusinessReportsModelTest : public DashboardFixture {
protected:
    void SetUp() override {
        DashboardFixture::SetUp();
        addBusiness(QStringLiteral("Harbour Shop"));
        admin = addStaff("Amina", StaffRole::admin);
        const QString tea = addProduct(QStringLiteral("Tea"), 250, 100, 30);
        const QDateTime now = QDateTime::currentDateTime();
        // One sale a minute old, one refunded ten days ago and one forty days ago: today holds 1,
        // the month 2, all dates 3.
        addSale(now.addSecs(-60), {{tea, 1, 250}}, {{"Cash", 250}}, admin.id);
        addSale(now.addDays(-10), {{tea, 4, 1000}}, {{"Cash", 1000}}, admin.id,
                QStringLiteral("paid"), 0, /*refunded=*/true);
        addSale(now.addDays(-40), {{tea, 9, 2250}}, {{"Cash", 2250}});
    }
    // Signed in, once the current business is read.
    bool signedIntoTheShop() {
        signIn(admin);
        // Signing in does not give the business id at once; a load started before it is there
        // would only wait.
        return pumpUntil([&] { return container->read(effectiveBusinessIdProvider).has_value(); });
    }
    bool loadedNow(BusinessReportsModel& model) {
        const bool done = pumpUntil([&] { return !model.isLoading(); });
        // Lets an overtaken load finish too, so that a wrong second signal would be counted.
        settle();
        return done;
    }
    StaffEntity admin;
};

}  // namespace

TEST_F(BusinessReportsModelTest, WaitsForABusinessAndShowsOnlyTheNewestLoad) {
    BusinessReportsModel model(*container, [] { return QStringLiteral("en"); });
    QSignalSpy loaded(&model, &BusinessReportsModel::loaded);
    model.load();
    EXPECT_TRUE(model.isWaitingForBusiness());
    settle();
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_FALSE(model.bundle().has_value());

    ASSERT_TRUE(signedIntoTheShop());
    EXPECT_EQ(model.period(), ReportPeriodChoice::month);
    // Two loads on their way: the bundle is the second's, and only it is told.
    model.setPeriod(ReportPeriodChoice::today);
    // Today alone would give 1 sale; the 3 expected below can only come from the second load.
    model.load();
    model.setPeriod(ReportPeriodChoice::all);
    model.load();
    EXPECT_FALSE(model.isWaitingForBusiness());
    ASSERT_TRUE(loadedNow(model));
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_TRUE(model.bundle().has_value());
    EXPECT_EQ(model.bundle()->salesCount, 3);
    EXPECT_EQ(model.bundleCurrency(), "USD");
    EXPECT_FALSE(model.error().has_value());

    struct Case {
        std::optional<bool> refunded;
        ReportPeriodChoice period;
        int sales;
    };
    // In turn: the refunded sale alone, the newest sale alone, then both, as the oldest lies
    // outside the month.
    for (const Case& c :
         {Case{true, ReportPeriodChoice::all, 1}, Case{false, ReportPeriodChoice::month, 1},
          Case{std::nullopt, ReportPeriodChoice::month, 2}}) {
        model.setRefundedFilter(c.refunded);
        model.setPeriod(c.period);
        model.load();
        ASSERT_TRUE(loadedNow(model));
        EXPECT_EQ(model.bundle()->salesCount, c.sales) << int(c.period);
    }
    const QDate today = QDate::currentDate();
    // Also switches the period to custom. Both ends are included, so one date covers its whole
    // day; the refund filter is still unset from the last case.
    model.setCustomRange({today, today});
    EXPECT_EQ(model.period(), ReportPeriodChoice::custom);
    model.load();
    ASSERT_TRUE(loadedNow(model));
    EXPECT_EQ(model.bundle()->salesCount, 1);
}

TEST_F(BusinessReportsModelTest, AFailedReadIsTheLoadsErrorAndTheLastBundleStays) {
    ASSERT_TRUE(signedIntoTheShop());
    BusinessReportsModel model(*container, [] { return QStringLiteral("en"); });
    model.load();
    ASSERT_TRUE(loadedNow(model));
    ASSERT_TRUE(model.bundle().has_value());
    // Makes the next read fail in the database, after one load has succeeded.
    exec(QStringLiteral("ALTER TABLE sales RENAME TO sales_elsewhere"));
    QSignalSpy loaded(&model, &BusinessReportsModel::loaded);
    model.load();
    ASSERT_TRUE(loadedNow(model));
    // A failure emits loaded as well, so a listener must look at error(): the bundle it finds may
    // be the previous one.
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_TRUE(model.error().has_value());
    EXPECT_FALSE(model.error()->isEmpty());
    EXPECT_TRUE(model.bundle().has_value());
}
