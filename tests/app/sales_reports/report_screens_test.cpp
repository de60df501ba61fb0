/*
 * Drives the transactions list and the tax and service report as a user would, against seeded
 * sales and a fixed clock. Each test signs a staff member in, opens a screen, acts on its filters,
 * rows or export, waits for the reload and then reads back texts, totals and shared bytes. The
 * fake share service collects what an export hands over, and a replaceable picker stands in for
 * the date dialog. The later tests measure geometry and pixels instead: column counts, label
 * widths and right-to-left cards. One plain test checks the period bounds without any screen.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <cstdlib>

#include "app/sales_reports/sales_report_fixture.h"
#include "core/csv/export_stamp.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/payments/providers/payment_methods_stream_provider.h"
#include "features/sales/presentation/history/sale_detail_screen.h"
#include "features/sales/presentation/reports/custom_range_picker.h"
#include "features/sales/presentation/reports/report_filter_panel.h"
#include "features/sales/presentation/reports/report_rows_view.h"
#include "features/sales/presentation/tax_report/tax_service_report_screen.h"
#include "features/sales/presentation/transactions/transactions_list_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/app_error_panel.h"
#include "shared/management_page.h"
#include "shared/print_orchestration.h"
#include "shell/shell_screens.h"
#include "support/test_clock.h"
#include "support/ui/fake_share_service.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/app_theme_provider.h"

namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

class ReportScreens : public SalesReportFixture {
protected:
    // The clock and the share service are set in the constructor, so they are in place before any
    // SetUp() runs.
    ReportScreens() {
        clock = std::make_shared<TestClock>(now());
        shareService = &share;
    }
    void SetUp() override {
        SalesReportFixture::SetUp();
        // The override looks up the picker member at each call rather than copying it, so a test
        // can assign a new picker after its screen is already open.
        useOverrides({reportDateRangePickerProvider.overrideWithValue(
            [this](QWidget* parent, SalesDateRange initial) { return picker(parent, initial); })});
        addFixtureSales();
        // The comma in the second name is deliberate: it shows that the name travels whole through
        // the filter, the rows and the method box.
        for (const char* name : {"Cash", "Card, Visa"})
            exec(QStringLiteral("INSERT INTO payment_methods (id, business_id, name, sort_order) "
                                "VALUES (?, ?, ?, 0)"),
                 {generateUuid(), business, QString::fromUtf8(name)});
    }
    // 14:00 on February 3, 2026. One fixture sale is at 18:30 that day, later than this clock, and
    // still counts as today's.
    static QDateTime now() { return at(3, 14, 0); }
    template <class S>
    S* open(S* screen, int width = 1280) {
        mount(screen, width);
        EXPECT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
        settle();
        return screen;
    }
    // For use after an action that starts a new load. settle() comes first so that a queued reload
    // can begin; polling at once could see the idle state from before the action and return too
    // early.
    template <class S>
    void waitLoaded(S* screen) {
        settle();
        EXPECT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
        settle();
    }
    // Gives one string for each row, title then amount, with " R" added when the row is refunded,
    // as in "Cash €4.00 R". One comparison then covers order, amounts and refund marks.
    QStringList rowTitles(ReportRowsView* rows) {
        QStringList out;
        for (int i = 0; i < rows->rowCount(); ++i)
            out << rows->rowText(i, ReportRowsView::titleRole) + " " +
                       rows->rowText(i, ReportRowsView::amountRole) +
                       (rows->rowText(i, ReportRowsView::refundedRole) == "true" ? " R" : "");
        return out;
    }

    FakeShareService share;
    // What the report screens' date picker answers; the dialog until a test answers itself.
    SalesDateRangePicker picker = pickReportDateRange;
};

TEST_F(ReportScreens, TheDashboardTilesOpenTheTransactionsAndTheTaxReport) {
    signIn(addStaff("Ada", StaffRole::admin));
    auto* dashboard =
        static_cast<DashboardScreen*>(mount(createDashboardScreen(*container, nullptr), 1280, 900));
    // The tile is built by hand and passed to open(), so this checks where a destination leads and
    // not the drawing or clicking of the tile.
    dashboard->open({AppIcon::payments, "Transactions", {}, DashboardDestination::transactions});
    settle();
    EXPECT_NE(window->findChild<TransactionsListScreen*>(), nullptr);
    dashboard->open(
        {AppIcon::receiptLong, "Tax & service", {}, DashboardDestination::taxServiceReport});
    settle();
    EXPECT_NE(window->findChild<TaxServiceReportScreen*>(), nullptr);
}

}  // namespace

TEST_F(ReportScreens, PaymentLinesFollowPeriodRefundAndSearchWithTheirTotals) {
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open(new TransactionsListScreen(*container));
    EXPECT_EQ(screen->page()->title(), "Transactions");
    // Two sales with two payments each, newest sale first: 2.00 + 4.00 + 7.50 + 5.00 = 18.50, the
    // net total expected below.
    EXPECT_EQ(rowTitles(screen->rows()),
              QStringList({utf8("Cash €2.00"), utf8("Card, Visa €4.00"), utf8("Cash €7.50"),
                           utf8("Card, Visa €5.00")}));
    EXPECT_EQ(screen->rows()->rowText(0, ReportRowsView::tagsRole),
              "Sale #TM-T1-00003    Split #00000004");
    EXPECT_EQ(screen->rows()->rowText(0, ReportRowsView::detailRole), utf8("Feb 3, 2026 · 18:30"));
    EXPECT_TRUE(screen->totalsBar()->isVisible());
    EXPECT_EQ(screen->netTotalText(), utf8("€18.50"));
    EXPECT_EQ(screen->lineCountText(), "4 lines");
    EXPECT_FALSE(screen->refundedBlockShown());

    // Chip 1 is the week. It brings in the refunded €4.00 line from February 2, which raises the
    // row count to five and shows the refunded block, while the net total stays at 18.50.
    screen->filterPanel()->periodChips()[1]->click();
    waitLoaded(screen);
    EXPECT_EQ(screen->rows()->rowCount(), 5);
    EXPECT_TRUE(screen->refundedBlockShown());
    EXPECT_EQ(screen->refundedTotalText(), utf8("€4.00"));
    EXPECT_EQ(screen->refundedCountText(), "1 line");
    EXPECT_EQ(screen->netTotalText(), utf8("€18.50"));

    // Segment 2 keeps refunded lines only, so nothing is left to count towards the net total and
    // it falls to zero.
    screen->filterPanel()->refundSegments()[2]->click();
    waitLoaded(screen);
    EXPECT_EQ(rowTitles(screen->rows()), QStringList({utf8("Cash €4.00 R")}));
    EXPECT_EQ(screen->netTotalText(), utf8("€0.00"));
    EXPECT_EQ(screen->lineCountText(), "1 line");

    screen->filterPanel()->refundSegments()[0]->click();
    waitLoaded(screen);
    // The spaces around the text and its lower case must not matter: both payments of sale 00002
    // are found. There is no wait after setText(), so the search has to narrow the loaded lines at
    // once.
    screen->searchField()->setText(" tm-t1-00002 ");
    EXPECT_EQ(screen->shownLines().size(), 2u);
    EXPECT_EQ(screen->lineCountText(), "2 lines");
    // Two loaded lines were paid by "Card, Visa", yet none is found: the search does not look at
    // the method name.
    screen->searchField()->setText("visa");
    EXPECT_TRUE(screen->shownLines().empty());
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_FALSE(screen->totalsBar()->isVisible());
    // The export follows the lines shown, not the lines loaded. With none shown it gives a notice
    // and shares nothing.
    screen->exportAs(SalesExportFormat::csv);
    EXPECT_TRUE(share.shared.isEmpty());
    EXPECT_EQ(notice(), "No transactions to export for selected filters.");
}

TEST_F(ReportScreens, AMethodFilterNarrowsTheQueryAndFallsBackWhenTheMethodGoes) {
    signIn(addStaff("Ada", StaffRole::manager));
    auto* screen = open(new TransactionsListScreen(*container));
    // "All methods" and the two methods inserted in SetUp().
    ASSERT_EQ(screen->methodBox()->count(), 3);
    EXPECT_EQ(screen->methodBox()->itemText(0), "All methods");
    screen->setMethodFilter(QString("Card, Visa"));
    waitLoaded(screen);
    // The method name is part of the filter the query is built from, so the rows are narrowed by
    // the query and not afterwards.
    EXPECT_EQ(screen->buildFilter().paymentMethodName, QString("Card, Visa"));
    EXPECT_EQ(screen->rows()->rowCount(), 2);
    EXPECT_EQ(screen->methodBox()->currentText(), "Card, Visa");

    // The method is marked as deleted and its row stays in the table; the payments made with it
    // stay too, as the four rows at the end show.
    exec("UPDATE payment_methods SET deleted_at = 1770000000 WHERE name = 'Card, Visa'");
    // A raw statement announces nothing; the list is read again as after a sync.
    container->invalidate(activePaymentMethodsForBusinessProvider(business));
    // The reset follows from the refreshed method list, so it is awaited first. Waiting only for
    // the load could catch the rows still filtered by the method that has gone.
    EXPECT_TRUE(pumpUntil([&] { return !screen->methodFilter(); }));
    waitLoaded(screen);
    EXPECT_EQ(screen->rows()->rowCount(), 4);
    EXPECT_EQ(screen->methodBox()->currentText(), "All methods");
}

TEST_F(ReportScreens, ACashierSeesAndExportsOnlyOwnLinesWithoutTheTotalsBar) {
    const StaffEntity cashier = addStaff("Cy", StaffRole::cashier);
    // The split sale is handed to the cashier. Its two payments, 7.50 and 5.00, are then the
    // cashier's only lines and give the 12.50 in the export.
    exec("UPDATE sales SET user_id = ? WHERE id = ?", {cashier.id, splitSale});
    signIn(cashier);
    auto* screen = open(new TransactionsListScreen(*container));
    EXPECT_EQ(screen->buildFilter().userId, cashier.id);
    EXPECT_EQ(screen->rows()->rowCount(), 2);
    EXPECT_FALSE(screen->totalsBar()->isVisible());
    screen->exportAs(SalesExportFormat::csv);
    EXPECT_TRUE(pumpUntil([&] { return !share.shared.isEmpty(); }));
    ASSERT_EQ(share.shared.size(), 1);
    // The export carries its summary although the bar with the totals is hidden from a cashier on
    // the screen.
    EXPECT_TRUE(QString::fromUtf8(share.shared[0].bytes)
                    .endsWith("Net total,12.50\nRefunded total,0.00\nGrand total,12.50\n"));
    EXPECT_FALSE(share.shared[0].bytes.contains("TM-T1-00003"));

    // The open screen has to follow the change of user by itself: a waiter is not held to own
    // lines, so the user filter goes and all four rows of the day return.
    signIn(addStaff("Wes", StaffRole::waiter));
    waitLoaded(screen);
    EXPECT_FALSE(screen->buildFilter().userId);
    EXPECT_EQ(screen->rows()->rowCount(), 4);
}

TEST_F(ReportScreens, TappingALineOpensItsSale) {
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open(new TransactionsListScreen(*container));
    ReportRowsView* rows = screen->rows();
    // Row 2 is the "Cash €7.50" line, the first payment of the split sale.
    const QModelIndex third = rows->model()->index(2, 0);
    // The click goes to the viewport because visualRect() gives viewport coordinates and the view
    // takes its mouse input there.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(third).center());
    settle();
    SaleDetailScreen* page = nullptr;
    // The loop ends with the last detail screen found in the window, and page stays null if there
    // is none, which the assertion below catches.
    for (auto* w : window->findChildren<SaleDetailScreen*>()) page = w;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("saleId").toString(), splitSale);
}

TEST_F(ReportScreens, AnotherCurrentBusinessReplacesTheRowsBeforeAnExportCanMixThem) {
    signIn(addStaff("Ada", StaffRole::admin));
    // The id is kept because addBusiness() below changes the business member, and the test returns
    // to this shop at the end.
    const QString first = business;
    auto* transactions = open(new TransactionsListScreen(*container));
    auto* report = new TaxServiceReportScreen(*container);
    mount(report);
    waitLoaded(report);
    ASSERT_EQ(transactions->rows()->rowCount(), 4);
    ASSERT_EQ(report->sales().size(), 2u);

    // The new shop has no sales, so any row seen after the switch must have come from the first
    // one.
    addBusiness("Other Shop", "USD");
    container->invalidate(businessesStreamProvider);
    settle();
    // Loads for the first business are still on their way when the business changes: their
    // answers must not land under the new one.
    transactions->filterPanel()->periodChips()[1]->click();
    // Neither click is followed by a wait: both loads must still be running when the selection
    // changes on the next line.
    report->filterPanel()->periodChips()[1]->click();
    notifierOf(*container, selectedBusinessIdProvider).set(business);
    waitLoaded(transactions);
    waitLoaded(report);
    EXPECT_TRUE(transactions->shownLines().empty());
    EXPECT_TRUE(report->sales().empty());
    // Both exports are asked for, one in each format, and neither may share a file, as no rows
    // belong to the current business.
    report->exportAs(SalesExportFormat::csv);
    transactions->exportAs(SalesExportFormat::pdf);
    settle();
    EXPECT_TRUE(share.shared.isEmpty());

    notifierOf(*container, selectedBusinessIdProvider).set(first);
    waitLoaded(transactions);
    waitLoaded(report);
    // The week chosen before the switch is still in force, so five lines and three sales come back
    // instead of the four and two of today.
    EXPECT_EQ(transactions->rows()->rowCount(), 5);
    EXPECT_EQ(report->sales().size(), 3u);
}

TEST_F(ReportScreens, TheTaxReportSwitchesMetricWithoutAQueryAndTintsRefundedRows) {
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open(new TaxServiceReportScreen(*container));
    EXPECT_EQ(screen->page()->title(), "Tax & service");
    EXPECT_EQ(screen->metricCaptionText(), "TAX TOTAL");
    EXPECT_EQ(screen->metricTotalText(), utf8("€1.50"));
    // The gross total is the sum of the final amounts, 6.00 + 12.50 = 18.50. Only the second of
    // these sales carries tax, 1.50.
    EXPECT_EQ(screen->grossTotalText(), utf8("€18.50"));
    EXPECT_EQ(screen->saleCountText(), "2 sales");
    EXPECT_EQ(screen->rows()->rowText(1, ReportRowsView::tagsRole), utf8("Final: €12.50"));

    // Renaming the table makes any new query fail: the switch must not run one.
    exec("ALTER TABLE sales RENAME TO sales_away");
    // isLoading() is read straight after the click, with no event loop run between, so a load
    // started by the switch would show.
    screen->metricSegments()[1]->click();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->metricCaptionText(), "SERVICE FEE TOTAL");
    EXPECT_EQ(screen->metricTotalText(), utf8("€1.00"));
    EXPECT_EQ(rowTitles(screen->rows()),
              QStringList({utf8("Sale #TM-T1-00003 €0.00"), utf8("Sale #TM-T1-00002 €1.00")}));

    // Another period does need a query, which now fails because the table has been renamed away.
    screen->filterPanel()->periodChips()[1]->click();
    waitLoaded(screen);
    ASSERT_TRUE(screen->errorText());
    auto* panel = screen->findChild<AppErrorPanel*>("reportErrorPanel");
    ASSERT_NE(panel, nullptr);
    // SQLite's own message stays off the screen; the panel says what went wrong in words.
    EXPECT_TRUE(panel->message().contains("The database reported an error."))
        << panel->message().toStdString();
    exec("ALTER TABLE sales_away RENAME TO sales");
    // The table is back before the retry. The retry must load with the week and the service fee
    // still chosen, which the three rows and their amounts show.
    panel->retryButton()->click();
    waitLoaded(screen);
    EXPECT_FALSE(screen->errorText());
    EXPECT_EQ(rowTitles(screen->rows()),
              QStringList({utf8("Sale #TM-T1-00003 €0.00"), utf8("Sale #TM-T1-00002 €1.00"),
                           utf8("Sale #TM-T1-00001 €0.00 R")}));
    EXPECT_EQ(screen->saleCountText(), "3 sales");
    // Refunded sales count towards the gross: 6.00 + 12.50 + 4.00 = 22.50.
    EXPECT_EQ(screen->grossTotalText(), utf8("€22.50"));

    screen->exportAs(SalesExportFormat::csv);
    EXPECT_TRUE(pumpUntil([&] { return !share.shared.isEmpty(); }));
    ASSERT_EQ(share.shared.size(), 1);
    // The header names the service fee, so the export uses the metric chosen on the screen and not
    // the tax it opened with.
    EXPECT_TRUE(share.shared[0].bytes.startsWith("Sale Number,Date,Service fee,Final Amount"));
}

TEST_F(ReportScreens, ACustomRangeCoversItsDaysAndCancellingKeepsThePeriod) {
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open(new TaxServiceReportScreen(*container));
    std::optional<SalesDateRange> answer;
    SalesDateRange offered;
    // The lambda reads answer by reference, so the test changes the reply by assigning to it. An
    // empty answer stands for a cancelled dialog. It also records the range the screen offered.
    picker = [&](QWidget*, SalesDateRange initial) {
        offered = initial;
        return answer;
    };
    screen->filterPanel()->periodChips()[3]->click();
    // With today chosen, the dialog is still offered seven days, January 28 to February 3, both
    // included.
    EXPECT_EQ(offered.first, QDate(2026, 1, 28));
    EXPECT_EQ(offered.last, QDate(2026, 2, 3));
    EXPECT_EQ(screen->filterPanel()->periodChips()[3]->text(), "Custom");
    // Cancelling must put the check mark back on the chip of the period still in force, though
    // chip 3 was the one clicked.
    EXPECT_TRUE(screen->filterPanel()->periodChips()[0]->isChecked());

    // First and last day are the same, the shortest range that can be picked.
    answer = SalesDateRange{QDate(2026, 2, 2), QDate(2026, 2, 2)};
    screen->filterPanel()->periodChips()[3]->click();
    waitLoaded(screen);
    // The range turns into midnight of its first day up to midnight after its last, so one picked
    // day spans from February 2 to February 3.
    EXPECT_EQ(screen->buildFilter().from, QDateTime(QDate(2026, 2, 2), QTime(0, 0)));
    EXPECT_EQ(screen->buildFilter().to, QDateTime(QDate(2026, 2, 3), QTime(0, 0)));
    EXPECT_EQ(screen->saleCountText(), "1 sale");
    EXPECT_EQ(screen->filterPanel()->periodChips()[3]->text(), utf8("Feb 2 – Feb 2"));
    EXPECT_TRUE(screen->filterPanel()->periodChips()[3]->isChecked());

    // Segment 1 leaves refunded sales out. The only sale of February 2 is refunded, so the report
    // becomes empty and its figures read zero.
    screen->filterPanel()->refundSegments()[1]->click();
    waitLoaded(screen);
    EXPECT_TRUE(screen->sales().empty());
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->saleCountText(), "0 sales");
    EXPECT_EQ(screen->metricTotalText(), utf8("€0.00"));
}

TEST(ReportPeriodBounds, DaysStartAtLocalMidnightAndPeriodsEndTomorrow) {
    // The time is midnight exactly, the earliest moment of the day. The end must still be the next
    // midnight and not this one.
    const QDateTime now(QDate(2026, 2, 3), QTime(0, 0));
    const QDateTime tomorrow(QDate(2026, 2, 4), QTime(0, 0));
    const struct {
        SalesReportPeriod period;
        QDateTime from;
    } cases[] = {
        {SalesReportPeriod::today, QDateTime(QDate(2026, 2, 3), QTime(0, 0))},
        {SalesReportPeriod::week, tomorrow.addSecs(-604800)},
        {SalesReportPeriod::month, tomorrow.addSecs(-2592000)},
    };
    for (const auto& c : cases) {
        SaleListFilter filter;
        applyReportPeriod(filter, c.period, std::nullopt, now);
        EXPECT_EQ(filter.from, c.from);
        EXPECT_EQ(filter.to, tomorrow);
    }
    EXPECT_EQ(QDateTime(QDate(2026, 2, 4), QTime(0, 0)).addSecs(-604800).date(),
              QDate(2026, 1, 28));
    // A custom period without a picked range sets neither bound.
    SaleListFilter open;
    applyReportPeriod(open, SalesReportPeriod::custom, std::nullopt, now);
    EXPECT_FALSE(open.from);
    EXPECT_FALSE(open.to);
    EXPECT_EQ(customPeriodLabel(SalesDateRange{QDate(2026, 1, 30), QDate(2026, 2, 2)}),
              QString::fromUtf8("Jan 30 – Feb 2"));
}

namespace {

// Beside the filter pane both lists turn into a grid of two once their area is 820 wide: two
// cards side by side, each within the view; narrower, and above the filters, one column of
// whole-width cards. A round trip of widths gives the same cells.
TEST_F(ReportScreens, WideWindowsPlaceTwoCardsARow) {
    signIn(addStaff("Ada", StaffRole::admin));
    // Factories rather than screens, so that each screen is made only when its turn comes and the
    // other is not in the window.
    const std::vector<std::function<ReportScreenFrame*()>> screens = {
        [this] { return new TransactionsListScreen(*container); },
        [this] { return new TaxServiceReportScreen(*container); },
    };
    for (const auto& make : screens) {
        ReportScreenFrame* screen = open(make(), 1600);
        ReportRowsView* rows = screen->findChild<ReportRowsView*>();
        ASSERT_NE(rows, nullptr);
        ASSERT_GE(rows->rowCount(), 2);
        SCOPED_TRACE(rows->objectName().toStdString());
        // Reads the rectangles anew at each call, since every resize may move the cells.
        const auto cells = [rows] {
            return std::pair(rows->visualRect(rows->model()->index(0, 0)),
                             rows->visualRect(rows->model()->index(1, 0)));
        };
        QRect wideFirst;
        // 1600 comes first and last: the first pass stores the cell in wideFirst, and the last
        // must find the same cell after the narrow widths.
        for (int width : {1600, 1366, 1000, 800, 1600}) {
            SCOPED_TRACE(width);
            window->resize(width, 800);
            // The screen is sized by hand along with the window, as a plain window does not resize
            // its children.
            screen->setGeometry(0, 0, width, 800);
            settle();
            const auto [first, second] = cells();
            const int viewport = rows->viewport()->width();
            if (width >= 1366) {
                EXPECT_EQ(rows->columns(), 2);
                EXPECT_EQ(second.top(), first.top());
                EXPECT_GT(second.left(), first.left());
                EXPECT_LE(second.right(), viewport);
                EXPECT_EQ(first.height(), 118 + 12);
                if (wideFirst.isNull() && width == 1600) wideFirst = first;
                if (width == 1600) EXPECT_EQ(first, wideFirst);
            } else {
                EXPECT_EQ(rows->columns(), 1);
                EXPECT_GT(second.top(), first.top());
                // In a single column the card must fill the view; up to two pixels less are
                // allowed.
                EXPECT_GE(first.width(), viewport - 2);
            }
        }
        // Deleting the screen also takes it out of the window before the next one is mounted.
        delete screen;
    }
}

}  // namespace

namespace {

// In an Arabic window a report card reads from the right: its accent strip and icon tile at
// the right edge, the amount at the left.
// The room a segment leaves its label, against the label drawn bold beside its icon.
int segmentShortfall(QPushButton* segment) {
    QStyleOptionButton option;
    option.initFrom(segment);
    const int room =
        segment->style()->subElementRect(QStyle::SE_PushButtonContents, &option, segment).width();
    QFont bold = segment->font();
    bold.setWeight(QFont::Bold);
    const int icon = segment->icon().isNull() ? 0 : segment->iconSize().width() + 4;
    return QFontMetrics(bold).horizontalAdvance(segment->text()) + icon - room;
}

TEST_F(ReportScreens, TheSegmentsKeepTheirWholeLabelsInEveryLanguage) {
    signIn(addStaff("Ada", StaffRole::admin));
    for (const char* code : {"en", "de", "ar", "fr", "es", "pt"}) {
        SCOPED_TRACE(code);
        // A new window for each language; the old one is destroyed with its children, the earlier
        // localization scope among them.
        window = std::make_unique<QWidget>();
        // The scope belongs to the window and has to be there before a screen is opened in it, so
        // that the labels are made in this language.
        new AppLocalizationsScope({QLocale(QLatin1String(code))}, window.get());
        if (QLatin1String(code) == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
        for (int width : {1280, 900}) {
            SCOPED_TRACE(width);
            auto* transactions = open(new TransactionsListScreen(*container), width);
            for (QPushButton* segment : transactions->filterPanel()->refundSegments()) {
                SCOPED_TRACE(segment->text().toStdString());
                EXPECT_LE(segmentShortfall(segment), 0);
            }
            // Each screen is removed before the next is opened, so only one is in the window while
            // its segments are measured.
            delete transactions;
            auto* tax = open(new TaxServiceReportScreen(*container), width);
            // The tax report has a second group of segments, for the metric; the joined list
            // checks both groups in one loop.
            for (QPushButton* segment :
                 tax->filterPanel()->refundSegments() + tax->metricSegments()) {
                SCOPED_TRACE(segment->text().toStdString());
                EXPECT_LE(segmentShortfall(segment), 0);
            }
            delete tax;
        }
    }
}

TEST_F(ReportScreens, ArabicCardsReadFromTheRight) {
    signIn(addStaff("Ada", StaffRole::admin));
    // Language and direction are both set before a screen is opened, as the scope alone is not
    // relied on to turn the layout.
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    const QColor primary = container->read(appThemeProvider).colorScheme.primary;
    // Accepts a colour whose red, green and blue differ from the primary by less than 24 in sum,
    // which leaves room for blending at the edges.
    const auto near = [&primary](const QColor& c) {
        return std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                   std::abs(c.blue() - primary.blue()) <
               24;
    };
    // The two widths cover a wide window and a narrow one, where the cards are laid out
    // differently.
    for (int width : {1600, 800}) {
        SCOPED_TRACE(width);
        auto* screen = open(new TransactionsListScreen(*container), width);
        ReportRowsView* rows = screen->rows();
        ASSERT_GE(rows->rowCount(), 1);
        // QRect::right() is the last column inside the rectangle, so the largest value allowed
        // below is the viewport width less one.
        const QRect cell = rows->visualRect(rows->model()->index(0, 0));
        // The cells keep within the viewport.
        EXPECT_LE(cell.right(), rows->viewport()->width() - 1);
        const QImage shown = renderWidget(rows->viewport());
        // One row of pixels, 40 below the top of the cell, stands for the whole height of the
        // strip.
        const int y = cell.top() + 40;
        // The strip: the card's last pixels at the right, none at the left.
        const int cardRight = cell.right();
        bool stripRight = false;
        // Looks at the seven columns up to the right edge. One match is enough, so the exact width
        // of the strip does not matter.
        for (int x = cardRight - 6; x <= cardRight; ++x) stripRight |= near(shown.pixelColor(x, y));
        bool stripLeft = false;
        for (int x = cell.left(); x <= cell.left() + 6; ++x)
            stripLeft |= near(shown.pixelColor(x, y));
        EXPECT_TRUE(stripRight);
        EXPECT_FALSE(stripLeft);
        delete screen;
    }
}

}  // namespace
