/*
 * Checks that date labels, export times and file names keep their English form while the
 * process-wide default QLocale is German or Arabic. The fixture sets that default after the base
 * setup and puts the system locale back before the base teardown. One test calls the formatting
 * functions directly with fixed dates. The other goes through a mounted stock history screen and
 * through two CSV builders fed with a row made by hand.
 */
#include "core/utils/english_dates.h"

#include "../stock/stock_fixture.h"
#include "core/csv/export_stamp.h"
#include "features/dashboard/presentation/business_reports_screen.h"
#include "features/inventory/domain/stock_history_filter.h"
#include "features/inventory/presentation/stock_adjustment_history_screen.h"
#include "features/inventory/presentation/stock_history_exports.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "features/sales/domain/history/history_period.h"
#include "features/sales/domain/report_period.h"
#include "features/sales/presentation/exports/export_pdf_time.h"
#include "features/sales/presentation/receipt_preview_card.h"
#include "l10n/app_localizations.h"

// The fixed date patterns of the screens and exports stay English, with ASCII digits, on a
// machine whose own language is German or Arabic: the machine's locale is what the app finds
// as the default locale.

namespace {

class EnglishDatesTest : public StockScreenFixture, public ::testing::WithParamInterface<QLocale> {
protected:
    void SetUp() override {
        StockScreenFixture::SetUp();
        // The default locale belongs to the whole process, so TearDown has to reset it or later
        // tests in this binary would run in German or Arabic.
        QLocale::setDefault(GetParam());
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        StockScreenFixture::TearDown();
    }
    const QDateTime kMove{QDate(2026, 12, 16), QTime(7, 20), Qt::LocalTime};
};

TEST_P(EnglishDatesTest, FixedPatternsAreEnglishWhateverTheMachinesLanguage) {
    // The machine's own language really is in force.
    ASSERT_NE(QLocale().toString(QDate(2026, 3, 3), QStringLiteral("MMM")), QStringLiteral("Mar"));

    // Both days have one digit, so the expected range also shows that days are not padded: "Mar
    // 3", not "Mar 03".
    const QDate mar3(2026, 3, 3), mar9(2026, 3, 9);
    const QString range = QString::fromUtf8("Mar 3 \u2013 Mar 9");
    EXPECT_EQ(customRangeLabel(StockHistoryDays{mar3, mar9}), range);
    EXPECT_EQ(customPeriodChipLabel(HistoryDateRange{mar3, mar9}), range);
    EXPECT_EQ(customPeriodLabel(SalesDateRange{mar3, mar9}), range);
    EXPECT_EQ(stockHistoryRowDate(kMove), QStringLiteral("Dec 16, 2026 07:20"));
    EXPECT_EQ(salesPdfGeneratedTime(kMove), QStringLiteral("Dec 16, 2026 07:20"));
    EXPECT_EQ(receiptPreviewTime(kMove), QString::fromUtf8("Dec 16, 2026 \u00B7 07:20"));
    EXPECT_EQ(formatExportDate(kMove), QStringLiteral("2026-12-16 07:20"));
    // The stamp is date and time to the second without separators, so 07:20:00 becomes 072000.
    EXPECT_EQ(exportFileName(QStringLiteral("sales_export_"), kMove, QStringLiteral("csv")),
              QStringLiteral("sales_export_20261216_072000.csv"));
}

TEST_P(EnglishDatesTest, TheStockHistoryCardsAndExportsWriteEnglishDates) {
    addBusiness("Corner Shop");
    signIn(addStaff("Ada", StaffRole::manager));
    const QString milk = addProduct("Milk", 20);
    addMove(milk, 5, "purchase", kNow.addSecs(-60));
    // kMove lies nine months after kNow, so this movement is not listed: the wait below is for
    // exactly one card, the one from a minute before kNow.
    addMove(milk, -2, "damaged", kMove);

    auto* screen = mount(new StockAdjustmentHistoryScreen(*container));
    ASSERT_TRUE(pumpUntil([screen] { return screen->list()->cards().size() == 1; }, 60'000));
    EXPECT_EQ(screen->list()->cards().first()->content().date,
              QStringLiteral("Mar 12, 2026 09:59"));

    // The texts are asked for in English by name, so only the dates in the files could still
    // follow the default locale.
    const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    StockAdjustmentEntity row;
    row.id = QStringLiteral("r1");
    row.productId = milk;
    row.quantityDelta = -2;
    row.reasonCode = QStringLiteral("damaged");
    row.createdAt = kMove;
    const QString product = productStockHistoryCsv("Milk", {row}, {}, *english).text();
    // The quotes are part of the expected text: this date holds a comma, so the CSV cell has to be
    // quoted.
    EXPECT_TRUE(product.contains(QStringLiteral("\"Dec 16, 2026 07:20\"")))
        << product.toStdString();
    const QString business =
        stockAdjustmentHistoryCsv("Corner Shop", {row}, {}, *english, kNow).text();
    // The business file uses the numeric pattern instead, for the row's own time and for the kNow
    // passed in as the last argument.
    EXPECT_TRUE(business.contains(QStringLiteral("2026-12-16 07:20"))) << business.toStdString();
    EXPECT_TRUE(business.contains(QStringLiteral("2026-03-12 10:00"))) << business.toStdString();
}

INSTANTIATE_TEST_SUITE_P(MachineLanguages, EnglishDatesTest,
                         ::testing::Values(QLocale(QLocale::German, QLocale::Germany),
                                           QLocale(QLocale::Arabic, QLocale::Egypt)),
                         [](const ::testing::TestParamInfo<QLocale>& info) {
                             // Gives names such as de_DE and ar_EG. GoogleTest accepts only
                             // letters, digits and underscores here, and each name must be unique
                             // in the suite.
                             return info.param.name().toStdString();
                         });

}  // namespace
