#include "features/dashboard/presentation/business_reports_screen.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>
#include <QVariantAnimation>

#include "core/services/share_service.h"
#include "dashboard_fixture.h"
#include "features/dashboard/presentation/report_charts.h"
#include "features/dashboard/presentation/report_row_tiles.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/print_orchestration.h"
#include "shared/ui_support.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

struct RecordingShare : ShareService {
    struct Shared {
        QByteArray bytes;
        QString name, type, subject;
    };
    QList<Shared> shared;
    QString shareFile(QWidget*, const QByteArray& bytes, const QString& name, const QString& type,
                      const QString& subject, const QRect&) override {
        shared.append({bytes, name, type, subject});
        return QString();
    }
};

QString runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class BusinessReportsScreenTest : public DashboardFixture {
protected:
    BusinessReportsScreenTest() { shareService = &share; }
    void SetUp() override {
        DashboardFixture::SetUp();
        addBusiness(QStringLiteral("Harbour Shop"));
        admin = addStaff("Amina", StaffRole::admin);
        signIn(admin);
    }
    BusinessReportsScreen* open(int width = 1280) {
        auto* screen = mount(new BusinessReportsScreen(*container), width);
        waitForLoad(screen);
        return screen;
    }
    void waitForLoad(BusinessReportsScreen* screen) {
        EXPECT_TRUE(pumpUntil([screen] { return !screen->isLoading(); }));
        pump();
    }
    // Two products, a sale today, one ten days ago (refunded) and one forty days ago.
    void fillShop() {
        const QString cat = addCategory(QStringLiteral("Grains"));
        rice = addProduct(QStringLiteral("Rice, long grain \"A\""), 500, 300, 4, cat);
        addProduct(QStringLiteral("=HYPERLINK(1)"), 100, 0, 1);
        tea = addProduct(QStringLiteral("Tea"), 250, 100, 30);
        const QDateTime now = QDateTime::currentDateTime();
        addSale(now.addSecs(-60), {{rice, 2, 1000}, {tea, 1, 250}}, {{"Cash", 750}, {"Card", 500}},
                admin.id);
        addSale(now.addDays(-10), {{tea, 4, 1000}}, {{"Cash", 1000}}, admin.id,
                QStringLiteral("paid"), 0, /*refunded=*/true);
        addSale(now.addDays(-40), {{tea, 9, 2250}}, {{"Cash", 2250}});
        addExpense(QStringLiteral("Rent"), 400, now.addDays(-2));
        addAdjustment(rice, 5, QStringLiteral("purchase"), now.addDays(-3));
        addAdjustment(rice, -2, QStringLiteral("pos_sale"), now.addSecs(-60));
    }
    // `count` tracked products under the threshold, "Low 0001" lowest and "Low <count>" last.
    void addLowStock(int count) {
        exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                 "INSERT INTO products (id, business_id, name, price, cost_price, stock_qty, "
                 "created_at, updated_at) SELECT lower(hex(randomblob(16))), ?, "
                 "printf('Low %04d', i), 100, 50, i - ?, 1700000000, 1700000000 FROM n"),
             {int64_t(count), business, int64_t(count)});
    }
    // Scrolls the report until `name` is in sight and lets its rows be made.
    void scrollTo(BusinessReportsScreen* screen, const char* name) {
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("reportsScroll"));
        QWidget* target = screen->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(target, nullptr) << name;
        scroll->ensureWidgetVisible(target, 0, 0);
        pump();
    }
    RecordingShare share;
    StaffEntity admin;
    QString rice, tea;
};

TEST_F(BusinessReportsScreenTest, OpensOnThirtyDaysOfEverySale) {
    fillShop();
    BusinessReportsScreen* screen = open();
    EXPECT_EQ(screen->period(), ReportPeriodChoice::month);
    EXPECT_EQ(screen->refundedFilter(), std::nullopt);
    EXPECT_TRUE(screen->periodChips()[3]->isChecked());
    EXPECT_TRUE(screen->refundSegments()[0]->isChecked());
    ASSERT_TRUE(screen->bundle());
    const ReportBundle& b = *screen->bundle();
    EXPECT_EQ(b.salesCount, 2);
    EXPECT_DOUBLE_EQ(b.revenue, 22.5);
    EXPECT_DOUBLE_EQ(b.estimatedCost, 2 * 3 + 5 * 1);
    EXPECT_DOUBLE_EQ(b.expensesTotal, 4);
    ASSERT_EQ(b.paymentMethods.size(), 2u);
    EXPECT_EQ(b.paymentMethods[0].method, "Cash");
    EXPECT_EQ(b.paymentMethods[0].salesCount, 2);
    ASSERT_EQ(b.inventoryMovement.size(), 1u);
    EXPECT_EQ(b.inventoryMovement[0].closingStock, 4);
    ASSERT_EQ(b.lowStock.size(), 2u);  // below the threshold of a new business
}

// The custom range dialog ends in the app's action row: Cancel outlined and first, Apply
// filled and last, Apply taking the range.
TEST_F(BusinessReportsScreenTest, TheRangeDialogEndsInTheSharedActionRow) {
    BusinessReportsScreen* screen = open();
    screen->pickCustomDateRange();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        return (dialog = screen->findChild<QDialog*>("reportsDateRangeDialog")) != nullptr;
    }));
    auto* cancel = dialog->findChild<QPushButton*>("reportsRangeCancel");
    auto* apply = dialog->findChild<QPushButton*>("reportsRangeApply");
    ASSERT_TRUE(cancel && apply);
    EXPECT_EQ(cancel->property(kAppVariantProperty).toString(), "outlined");
    EXPECT_EQ(apply->property(kAppVariantProperty).toString(), "filled");
    EXPECT_LT(cancel->mapTo(dialog, QPoint()).x(), apply->mapTo(dialog, QPoint()).x());
    dialog->findChild<QDateEdit*>("reportsRangeStart")->setDate(QDate(2024, 3, 1));
    dialog->findChild<QDateEdit*>("reportsRangeEnd")->setDate(QDate(2024, 3, 9));
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil(
        [&] { return screen->findChild<QDialog*>("reportsDateRangeDialog") == nullptr; }));
}

TEST_F(BusinessReportsScreenTest, FiltersNarrowTheSales) {
    fillShop();
    BusinessReportsScreen* screen = open();
    screen->refundSegments()[2]->click();
    waitForLoad(screen);
    EXPECT_EQ(screen->bundle()->salesCount, 1);
    // The refunded sale of four teas.
    ASSERT_EQ(screen->bundle()->topProducts.size(), 1u);
    EXPECT_EQ(screen->bundle()->topProducts[0].quantity, 4);
    screen->refundSegments()[1]->click();
    waitForLoad(screen);
    EXPECT_EQ(screen->bundle()->salesCount, 1);
    // Today's sale of rice and tea.
    EXPECT_EQ(screen->bundle()->topProducts.size(), 2u);

    screen->refundSegments()[0]->click();
    screen->periodChips()[0]->click();
    waitForLoad(screen);
    EXPECT_EQ(screen->bundle()->salesCount, 3);

    const QDate today = QDate::currentDate();
    screen->applyCustomRange({today, today});
    waitForLoad(screen);
    EXPECT_EQ(screen->bundle()->salesCount, 1);
    EXPECT_EQ(screen->customChipLabel(), QLocale(QLocale::English).toString(today, "MMM d") +
                                             " - " +
                                             QLocale(QLocale::English).toString(today, "MMM d"));
}

TEST_F(BusinessReportsScreenTest, OverlappingLoadsShowTheNewestFilters) {
    fillShop();
    BusinessReportsScreen* screen = open();
    screen->choosePeriod(ReportPeriodChoice::today);
    screen->choosePeriod(ReportPeriodChoice::all);
    waitForLoad(screen);
    settle();
    EXPECT_EQ(screen->bundle()->salesCount, 3);
}

TEST_F(BusinessReportsScreenTest, NothingToExportWithoutSales) {
    addExpense(QStringLiteral("Rent"), 400, QDateTime::currentDateTime());
    BusinessReportsScreen* screen = open();
    screen->exportReport(BusinessReportsScreen::ExportFormat::csv);
    EXPECT_EQ(notice(), "No report data to export.");
    EXPECT_TRUE(share.shared.isEmpty());
}

TEST_F(BusinessReportsScreenTest, CsvExportWritesEverySection) {
    fillShop();
    BusinessReportsScreen* screen = open();
    screen->exportReport(BusinessReportsScreen::ExportFormat::csv);
    ASSERT_EQ(share.shared.size(), 1) << notice().toStdString();
    const auto& file = share.shared[0];
    EXPECT_TRUE(
        QRegularExpression("^business_reports_\\d{8}_\\d{6}\\.csv$").match(file.name).hasMatch())
        << file.name.toStdString();
    EXPECT_EQ(file.type, "text/csv");
    EXPECT_EQ(file.subject, QString::fromUtf8("Business reports · Export"));
    EXPECT_FALSE(file.bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(file.bytes.contains('\r'));
    const QString csv = QString::fromUtf8(file.bytes);
    EXPECT_TRUE(csv.startsWith("Section,Metric,Value\nProfit,Revenue,22.50\n"));
    EXPECT_TRUE(csv.contains("Profit,Expenses,-4.00\n"));
    EXPECT_TRUE(csv.contains("Best sellers,Product,Quantity,Revenue (USD)\n"));
    EXPECT_TRUE(csv.contains("Best sellers,\"Rice, long grain \"\"A\"\"\",2,10.00\n"));
    EXPECT_TRUE(csv.contains("Payment methods,Cash,2,17.50\n"));
    EXPECT_TRUE(csv.contains("Inventory movement,Product,Purchase / delivery,"));
    EXPECT_TRUE(csv.contains(",5,0,0,0,0,0,-2,0,0,0,0,0,0,4\n"));
    EXPECT_TRUE(csv.endsWith("Low stock,\"Rice, long grain \"\"A\"\"\",4,10\n"));
    // A name that a spreadsheet would run as a formula is written as text.
    EXPECT_TRUE(csv.contains("Low stock,'=HYPERLINK(1),1,10\n"));
}

TEST_F(BusinessReportsScreenTest, PdfExportIsA4PortraitWithTheReport) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no poppler";
    fillShop();
    exec("UPDATE businesses SET currency = 'EUR'");
    settle();
    BusinessReportsScreen* screen = open();
    screen->exportReport(BusinessReportsScreen::ExportFormat::pdf);
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_TRUE(share.shared[0].name.endsWith(".pdf"));
    const QString path = dir.file("report.pdf");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(share.shared[0].bytes);
    out.close();
    const QString info = runTool("pdfinfo", {path});
    EXPECT_TRUE(info.contains(
        QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
        << info.toStdString();
    const QString text = runTool("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(text.contains("Harbour Shop - Business Reports"));
    EXPECT_TRUE(text.contains("| 2 sales"));
    EXPECT_TRUE(text.contains("Revenue: EUR "));
    EXPECT_TRUE(text.contains("Expenses: -EUR "));
    EXPECT_TRUE(text.contains("Best selling products"));
    EXPECT_TRUE(text.contains("Low stock (below 10)"));
    EXPECT_FALSE(text.contains("Payment Method Report"));
}

TEST_F(BusinessReportsScreenTest, TwoColumnsFromAWindowOf1100) {
    fillShop();
    BusinessReportsScreen* screen = open(1099);
    EXPECT_FALSE(screen->isTwoColumns());
    resize(screen, 1100);
    EXPECT_TRUE(screen->isTwoColumns());
    EXPECT_NE(screen->findChild<QWidget*>("reportInventoryCard"), nullptr);
}

// The cards and the charts show the theme of the screen's container, not the look the
// application applied last: a dark container in a light application.
TEST_F(BusinessReportsScreenTest, CardsAndChartsShowTheThemeOfTheirContainer) {
    fillShop();
    const AppTheme dark = AppTheme::dark();
    notifierOf(*container, appThemeProvider).set(dark);
    BusinessReportsScreen* screen = open();
    auto* title = screen->findChild<QLabel*>(QStringLiteral("reportCardTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(hex(title->palette().color(QPalette::WindowText)), hex(dark.colorScheme.onSurface));
    auto* bar = screen->findChild<QWidget*>(QStringLiteral("reportMarginBar"));
    ASSERT_NE(bar, nullptr);
    // Past the margin's fill, about half of the track: the bare track.
    EXPECT_EQ(hex(pixelAt(bar, QPoint(bar->width() - 8, bar->height() / 2))),
              hex(dark.colorScheme.surfaceContainerHighest));
}

// Wide windows give the filters a 360 px column, narrower than the period chips together.
TEST_F(BusinessReportsScreenTest, PeriodChipsKeepTheirWholeLabelsInTheNarrowColumn) {
    fillShop();
    BusinessReportsScreen* screen = open(1400);
    const auto chips = screen->findChildren<QPushButton*>(QStringLiteral("reportsPeriodChip"));
    ASSERT_EQ(chips.size(), 5);
    for (QPushButton* chip : chips) {
        SCOPED_TRACE(chip->text().toStdString());
        EXPECT_GE(chip->width(), chip->sizeHint().width());
    }
}

TEST_F(BusinessReportsScreenTest, HeroTilesKeepTheirLabelsReadableInTheDarkTheme) {
    fillShop();
    const AppTheme dark = AppTheme::dark();
    notifierOf(*container, appThemeProvider).set(dark);
    BusinessReportsScreen* screen = open();
    auto* tile = screen->findChild<QWidget*>(QStringLiteral("reportHeroTile"));
    ASSERT_NE(tile, nullptr);
    // The theme's light text needs a dark ground.
    EXPECT_LT(pixelAt(tile, QPoint(4, tile->height() / 2)).lightnessF(), 0.5);
}

TEST_F(BusinessReportsScreenTest, PeriodsEndAtTheComingMidnight) {
    const QDateTime tenAm(QDate(2026, 3, 10), QTime(10, 0));
    const QDateTime midnight(QDate(2026, 3, 10), QTime(0, 0));
    const QDateTime coming = midnight.addSecs(86400);
    ReportPeriod today = reportPeriodFor(ReportPeriodChoice::today, {}, {}, tenAm);
    EXPECT_EQ(today.from, midnight);
    EXPECT_EQ(today.to, coming);
    ReportPeriod week = reportPeriodFor(ReportPeriodChoice::week, {}, false, tenAm);
    EXPECT_EQ(week.from, coming.addSecs(-7 * 86400));
    EXPECT_EQ(week.refunded, false);
    ReportPeriod day =
        reportPeriodFor(ReportPeriodChoice::custom,
                        ReportDateRange{QDate(2026, 2, 1), QDate(2026, 2, 1)}, {}, tenAm);
    EXPECT_EQ(day.from, QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    EXPECT_EQ(day.to, QDateTime(QDate(2026, 2, 2), QTime(0, 0)));
    EXPECT_FALSE(reportPeriodFor(ReportPeriodChoice::custom, {}, {}, tenAm).from);
    EXPECT_FALSE(reportPeriodFor(ReportPeriodChoice::all, {}, {}, tenAm).to);
}

}  // namespace

namespace {

// In an Arabic window the cards read from the right: a detail line keeps to the start side
// away from its figure, a stock movement keeps its sign in front, the bars fill from the
// right; and the refund filter's segments keep their whole labels in every language.
TEST_F(BusinessReportsScreenTest, ArabicCardsReadFromTheRight) {
    fillShop();
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    BusinessReportsScreen* screen = open(1400);
    auto* detail = screen->findChild<QLabel*>(QStringLiteral("reportBarDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
              Qt::AlignRight | Qt::AlignAbsolute);
    scrollTo(screen, "reportInventoryCard");
    QStringList chips;
    for (QWidget* row : screen->findChildren<QWidget*>(QStringLiteral("reportChips")))
        if (auto* chipRow = dynamic_cast<ReportChipRow*>(row)) chips << chipRow->texts();
    const QString plusFive = QChar(0x2066) + QStringLiteral("+5") + QChar(0x2069);
    const QString minusTwo = QChar(0x2066) + QStringLiteral("-2") + QChar(0x2069);
    EXPECT_TRUE(chips.join('|').contains(plusFive)) << chips.join('|').toStdString();
    EXPECT_TRUE(chips.join('|').contains(minusTwo));
    auto* bar = screen->findChild<QWidget*>(QStringLiteral("reportMarginBar"));
    ASSERT_NE(bar, nullptr);
    const QColor track = AppTheme::light().colorScheme.surfaceContainerHighest;
    EXPECT_EQ(hex(pixelAt(bar, QPoint(8, bar->height() / 2))), hex(track));
    EXPECT_NE(hex(pixelAt(bar, QPoint(bar->width() - 8, bar->height() / 2))), hex(track));
}

// A shop with thousands of products under their minimum: the low-stock card lists every one,
// yet makes the tiles of a screenful only; the end of the list comes into sight by scrolling.
TEST_F(BusinessReportsScreenTest, LowStockListsThousandsFromAScreenfulOfTiles) {
    addLowStock(3000);
    BusinessReportsScreen* screen = open();
    ASSERT_TRUE(screen->bundle());
    ASSERT_EQ(screen->bundle()->lowStock.size(), 3000u);
    QWidget* card = screen->findChild<QWidget*>(QStringLiteral("reportLowStockCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_LT(card->findChildren<QLabel*>().size(), 200);
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("reportsScroll"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    pump();
    const auto shows = [card](const QString& text) {
        for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("reportLowStockName")))
            if (label->isVisibleTo(card) && label->text() == text) return true;
        return false;
    };
    EXPECT_TRUE(shows(QStringLiteral("Low 3000")));
    EXPECT_FALSE(shows(QStringLiteral("Low 0001")));
    EXPECT_LT(card->findChildren<QLabel*>().size(), 200);
}

// While the first report loads, nothing of it shows: the filter panel waits for its place in
// the report instead of sitting over the app bar's corner.
TEST_F(BusinessReportsScreenTest, NothingCoversTheAppBarWhileTheReportLoads) {
    fillShop();
    auto* screen = new BusinessReportsScreen(*container);
    screen->setParent(window.get());
    screen->setGeometry(0, 0, 1280, 800);
    window->resize(1280, 800);
    window->show();
    screen->show();
    ASSERT_TRUE(screen->isLoading());
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("reportsFilters"))->isVisible());
    waitForLoad(screen);
    QWidget* filters = screen->findChild<QWidget*>(QStringLiteral("reportsFilters"));
    EXPECT_TRUE(filters->isVisible());
    EXPECT_TRUE(
        screen->findChild<QWidget*>(QStringLiteral("reportsContent"))->isAncestorOf(filters));
}

// In an Arabic window a low-stock row starts at the right like the other cards' rows, its
// shortfall at the left, whatever script the product's name is in.
TEST_F(BusinessReportsScreenTest, ArabicLowStockRowsStartOnTheRight) {
    fillShop();
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    BusinessReportsScreen* screen = open(1400);
    scrollTo(screen, "reportLowStockCard");
    const auto shown = [screen](const char* name) -> QLabel* {
        for (QLabel* label : screen->findChildren<QLabel*>(QLatin1String(name)))
            if (label->isVisibleTo(screen)) return label;
        return nullptr;
    };
    for (const char* name : {"reportLowStockName", "reportLowStockDetail"}) {
        QLabel* label = shown(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
                  Qt::AlignRight | Qt::AlignAbsolute)
            << name;
    }
    QLabel* gap = shown("reportShortfall");
    QLabel* name = shown("reportLowStockName");
    ASSERT_NE(gap, nullptr);
    EXPECT_LT(gap->mapTo(screen, QPoint(0, 0)).x(), name->mapTo(screen, QPoint(0, 0)).x());
}

// Where a label's text shows, in the coordinates of `to`: the first and last columns whose
// pixels differ from the label's corner.
std::pair<int, int> textColumns(QLabel* label, QWidget* to) {
    const QImage image = renderWidget(label);
    const QColor ground = image.pixelColor(0, 0);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) >
                90) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    const int at = label->mapTo(to, QPoint(0, 0)).x();
    return {at + first, at + last};
}

// In an Arabic window every report card's rows start at the right, whatever script their
// texts are in (product names and the report's own English words among them): the text of a
// row's name, its detail and a card's summary line ends at the card's right edge, and a peak
// hour's line follows its hour. A signed figure keeps its sign in front of its digits.
TEST_F(BusinessReportsScreenTest, ArabicReportRowsStartOnTheRightWithTheirSignsInFront) {
    fillShop();
    const QString oversold = addProduct(QStringLiteral("Oversold"), 100, 50, -2);
    addAdjustment(oversold, -2, QStringLiteral("pos_sale"), QDateTime::currentDateTime());
    // As the app turns for Arabic: the whole application, painters too.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const auto back = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    BusinessReportsScreen* screen = open(1400);
    const auto shownIn = [](QWidget* card) {
        QList<QLabel*> out;
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->isVisibleTo(card) && !label->text().isEmpty() && label->pixmap().isNull())
                out << label;
        return out;
    };
    int checked = 0;
    for (const char* name :
         {"reportTopProductsCard", "reportWorstProductsCard", "reportProfitabilityCard",
          "reportCategoryCard", "reportStaffCard", "reportPaymentMethodsCard",
          "reportInventoryCard", "reportLowStockCard"}) {
        SCOPED_TRACE(name);
        scrollTo(screen, name);
        QWidget* card = screen->findChild<QWidget*>(QLatin1String(name));
        const int right = card->width() - 16;  // the card's inner edge
        for (QLabel* label : shownIn(card)) {
            // The figures at the end of a row sit at its left, where the row ends.
            if (label->objectName() == QLatin1String("reportShortfall") ||
                label->text().startsWith(QLatin1String("Qty ")) ||
                (label->parentWidget() != card && label->width() < card->width() / 3))
                continue;
            SCOPED_TRACE(label->text().toStdString());
            const auto [from, to] = textColumns(label, card);
            ASSERT_GE(from, 0) << "no text drawn";
            EXPECT_GT(to, right - 60) << "the text ends at " << to << " of " << right;
            ++checked;
        }
    }
    EXPECT_GE(checked, 20);
    // Peak hours: the line of sales and takings right after its hour.
    scrollTo(screen, "reportPeakHoursCard");
    QWidget* peak = screen->findChild<QWidget*>(QStringLiteral("reportPeakHoursCard"));
    for (QLabel* label : shownIn(peak)) {
        if (!label->text().contains(QLatin1String(" sales · "))) continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GT(textColumns(label, peak).second,
                  label->mapTo(peak, QPoint(0, 0)).x() + label->width() - 20);
        ++checked;
    }
    EXPECT_GE(checked, 21);

    // Signed figures: a stock move out and a closing stock below zero read "-2", sign first.
    scrollTo(screen, "reportInventoryCard");
    QStringList chips;
    for (QWidget* row : screen->findChildren<QWidget*>(QStringLiteral("reportChips")))
        if (auto* chipRow = dynamic_cast<ReportChipRow*>(row)) chips << chipRow->texts();
    const QString minusTwo = QChar(0x2066) + QStringLiteral("-2") + QChar(0x2069);
    const QString closing = textsFor(screen).closingStock() + QStringLiteral(": ");
    EXPECT_TRUE(chips.contains(closing + minusTwo)) << chips.join('|').toStdString();
    EXPECT_TRUE(std::any_of(chips.begin(), chips.end(), [&](const QString& chip) {
        return !chip.startsWith(closing) && chip.endsWith(QStringLiteral(": ") + minusTwo);
    })) << "a move of two units out";
}

TEST_F(BusinessReportsScreenTest, TheTitleStartsWithAnInsightsTile) {
    fillShop();
    BusinessReportsScreen* screen = open();
    auto* tile = screen->findChild<QLabel*>(QStringLiteral("reportsTitleIcon"));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isVisibleTo(screen));
    EXPECT_EQ(tile->size(), QSize(36, 36));
    EXPECT_FALSE(tile->pixmap().isNull());
    auto* title = screen->findChild<QLabel*>(QStringLiteral("pageTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_LT(tile->mapTo(screen, QPoint()).x(), title->mapTo(screen, QPoint()).x());
}

TEST_F(BusinessReportsScreenTest, RefundSegmentsKeepTheirWholeLabels) {
    fillShop();
    for (const char* code : {"en", "de", "ar", "fr", "es", "pt"}) {
        SCOPED_TRACE(code);
        window = std::make_unique<QWidget>();
        new AppLocalizationsScope({QLocale(QLatin1String(code))}, window.get());
        BusinessReportsScreen* screen = open(1400);
        for (QAbstractButton* segment : screen->refundSegments()) {
            SCOPED_TRACE(segment->text().toStdString());
            EXPECT_GE(segment->width(), segment->sizeHint().width());
        }
    }
}

}  // namespace

namespace {

// A hover over the trend line at a month's point shows that month's revenue; a hover between
// points shows nothing.
TEST(ReportLineChartTest, AHoverOnAPointShowsItsValue) {
    ReportLineChart chart(AppTheme::light(), {10, 40.4, 25}, {"01", "02", "03"});
    chart.resize(320, 180);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const double middle = 8 + (320 - 16) / 2.0;  // the second of three points
    ASSERT_EQ(chart.pointAt(QPointF(middle + 6, 60)), std::optional<size_t>(1));
    EXPECT_EQ(chart.pointAt(QPointF(middle - 60, 60)), std::nullopt);
    EXPECT_EQ(chart.tipAt(1), "40.4");
    EXPECT_EQ(chart.tipAt(0), "10.0");

    const QPoint at(int(middle) + 2, 60);
    QHelpEvent hover(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &hover);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 60000));
    EXPECT_EQ(QToolTip::text(), "40.4");
    QToolTip::hideText();
}

// A report built again hands its charts the values the last one showed, and each moves to its
// new values linearly over 150 ms; a first report shows its values at once.
TEST_F(BusinessReportsScreenTest, ChartsMoveToTheValuesOfTheNextLoad) {
    fillShop();
    BusinessReportsScreen* screen = open();
    auto* columns =
        dynamic_cast<ReportColumnChart*>(screen->findChild<QWidget*>("reportColumnChart"));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->transition()->startValue().toDouble(), 1.0) << "nothing to move from";
    const std::vector<double> before = columns->values();

    screen->periodChips()[0]->click();  // all dates: one more sale
    waitForLoad(screen);
    columns = dynamic_cast<ReportColumnChart*>(screen->findChild<QWidget*>("reportColumnChart"));
    ASSERT_NE(columns, nullptr);
    ASSERT_NE(columns->values(), before);
    EXPECT_EQ(columns->transition()->startValue().toDouble(), 0.0) << "the move started";
    EXPECT_EQ(columns->transition()->duration(), 150);
    EXPECT_EQ(columns->transition()->easingCurve().type(), QEasingCurve::Linear);
    EXPECT_TRUE(
        QTest::qWaitFor([columns] { return columns->shownValues() == columns->values(); }, 60000));
    EXPECT_NE(columns->transition()->state(), QAbstractAnimation::Running);
}

}  // namespace
