/*
 * Builds the cards of the business reports as Qt widgets from a finished ReportBundle, adding just
 * the margin, sums, averages and bar scales that it displays. A list card asks card() for a frame
 * and column, shows one muted line and returns early when it has no data, and otherwise adds its
 * rows. The product rankings build a tile per row at once; categories, staff, payments, movements
 * and low stock hand their rows to lazyReportRows with a callback that fills a tile. Widgets
 * belong to their Qt parent, and nothing is kept between calls.
 */
#include "features/dashboard/presentation/business_report_cards.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/utils/money_format.h"
#include "features/dashboard/domain/reports/report_chart_model.h"
#include "features/dashboard/presentation/report_charts.h"
#include "features/dashboard/presentation/report_row_tiles.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/lazy_row_list.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_style_sheet.h"
#include "ui/theme/app_theme.h"

namespace report_cards {
namespace {

QLabel* text(const AppTheme& theme, const QString& value, const AppTextStyle& style,
             QWidget* parent, Tone tone = Tone::normal, bool bold = false) {
    return reportText(theme, value, style, parent, tone, bold);
}

QLabel* icon(AppIcon which, const QColor& color, int size, QWidget* parent) {
    return reportIcon(which, color, size, parent);
}

// A titled card; the content goes into the returned column.
QVBoxLayout* card(const AppTheme& theme, const QString& title, const QString& subtitle,
                  const QString& name, QWidget* parent, QWidget** out) {
    // The frame belongs to parent and leaves through out, because the caller needs both: the
    // column to fill and the frame to return as the finished card.
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    markAsCard(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    QLabel* heading = text(theme, title, theme.textTheme.titleMedium, frame, Tone::normal, true);
    heading->setObjectName(QStringLiteral("reportCardTitle"));
    column->addWidget(heading);
    QLabel* sub = text(theme, subtitle, theme.textTheme.bodySmall, frame, Tone::muted);
    // Without wrapping, a long translated subtitle would force the whole card to at least the
    // width of its text.
    sub->setWordWrap(true);
    column->addWidget(sub);
    *out = frame;
    return column;
}

// Takes the place of a card's content when there is nothing to show, under one object name shared
// by the cards.
QLabel* emptyText(const AppTheme& theme, const QString& value, QWidget* parent) {
    QLabel* label = text(theme, value, theme.textTheme.bodyMedium, parent, Tone::muted);
    label->setObjectName(QStringLiteral("reportCardEmpty"));
    return label;
}

// Creates and fills a bar tile in one step, for the cards that build their rows at once. The
// fraction is expected in 0..1, as reportBarFraction returns it.
QWidget* barRow(const AppTheme& theme, const QString& label, const QString& detail,
                const QString& trailing, double fraction, QWidget* parent) {
    auto* row = new ReportBarTile(theme, parent);
    row->set(label, detail, trailing, fraction);
    return row;
}

// One line of icon, label and value. Emphasis changes the icon colour and the size of the value;
// the value is bold either way.
QWidget* kpiRow(const AppTheme& theme, const QString& label, const QString& value, AppIcon which,
                bool emphasised, QWidget* parent) {
    const AppColorScheme& c = theme.colorScheme;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("reportKpiRow"));
    auto* line = new QHBoxLayout(row);
    // The bottom margin is what separates the rows, since the column that profit() puts them in
    // has a spacing of 0.
    line->setContentsMargins(0, 0, 0, 8);
    line->addWidget(icon(which, emphasised ? c.primary : c.onSurfaceVariant, 16, row));
    // The label takes the spare width, which pushes the values to the right edge.
    line->addWidget(text(theme, label, theme.textTheme.bodyMedium, row), 1);
    const AppTextStyle& style =
        emphasised ? theme.textTheme.titleMedium : theme.textTheme.bodyMedium;
    QLabel* v = text(theme, value, style, row, Tone::normal, true);
    v->setObjectName(QStringLiteral("reportKpiValue"));
    line->addWidget(v);
    return row;
}

QWidget* heroTile(const AppTheme& theme, const QString& label, const QString& value, AppIcon which,
                  QWidget* parent) {
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("reportHeroTile"));
    // A light tile on the light theme; on the dark one the same veil of the surface, as the
    // theme's light labels would not read on white.
    const QColor veil = theme.isLight() ? QColor(Qt::white) : theme.colorScheme.surface;
    // The id selector keeps the background on the tile itself; a bare rule would cascade to the
    // labels and icon inside it. The partly transparent fill lets the card behind show through.
    tile->setStyleSheet(QStringLiteral("#reportHeroTile { background: %1; border-radius: 12px; }")
                            .arg(qssColor(withOpacity(veil, 0.55))));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(icon(which, theme.colorScheme.primary, 20, tile));
    // Created without a parent because addLayout below hands it to the row; its labels already
    // have the tile as their parent.
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    column->addWidget(text(theme, label, theme.textTheme.labelSmall, tile, Tone::muted));
    QLabel* v = text(theme, value, theme.textTheme.titleMedium, tile, Tone::normal, true);
    v->setObjectName(QStringLiteral("reportHeroValue"));
    column->addWidget(v);
    row->addLayout(column, 1);
    return tile;
}

// Puts two widgets side by side at equal width. They may have been created under another parent:
// both move into the host, which owns them from then on.
QWidget* twoTiles(QWidget* a, QWidget* b, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    a->setParent(host);
    b->setParent(host);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return host;
}

QString qty(int64_t n) { return QStringLiteral("Qty ") + QString::number(n); }

// The highest value(row) as a double, or 0 for no rows, used as the full length of a card's bars.
// The first row seeds it, so losses of -5 and -2 give -2, and reportBarFraction then draws empty
// bars instead of dividing by a negative.
template <class Row, class Value>
double largest(const std::vector<Row>& rows, Value value) {
    double out = 0;
    bool any = false;
    for (const Row& r : rows) {
        const double v = double(value(r));
        if (!any || v > out) out = v;
        any = true;
    }
    return out;
}

}  // namespace

// Gross profit as a share of revenue, before expenses: a gross profit of 50 on a revenue of 200
// gives 25. Without revenue above 0 the result is 0, which avoids the division; a loss gives a
// negative percentage.
double marginPercent(const ReportBundle& b) {
    return b.revenue > 0 ? b.grossProfit / b.revenue * 100 : 0;
}

// The banner with the number of sales and the revenue. It styles its own frame instead of using
// card(), as it has a gradient and a larger title.
QWidget* heroSummary(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                     QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    const AppColorScheme& c = theme.colorScheme;
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("reportHeroSummary"));
    // The gradient runs from the top left corner to the bottom right. The id selector keeps it off
    // the tiles and labels inside.
    frame->setStyleSheet(QStringLiteral("#reportHeroSummary { border-radius: 18px; background: "
                                        "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, "
                                        "stop:1 %2); }")
                             .arg(c.primaryContainer.name(), c.surfaceContainerHigh.name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    column->addWidget(
        text(theme, t.businessInsights(), theme.textTheme.titleLarge, frame, Tone::normal, true));
    QLabel* line = text(theme, t.modernAnalyticsSnapshotForYourSelectedFilters(),
                        theme.textTheme.bodySmall, frame, Tone::muted);
    line->setWordWrap(true);
    column->addWidget(line);
    // The tiles start out under the frame and are moved into the host by twoTiles.
    column->addWidget(twoTiles(
        heroTile(theme, t.sales(), QString::number(b.salesCount), AppIcon::receipt, frame),
        heroTile(theme, t.revenue(), formatMoney(currency, b.revenue), AppIcon::payments, frame),
        frame));
    return frame;
}

// Shows how revenue splits into cost and profit, as a ring, a list of figures and a margin bar.
// The three margin displays share one marginPercent result, so they agree with each other;
// expenses affect the net profit row but not the margin.
QWidget* profit(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column = card(theme, t.profitAnalysis(), t.revenueMixCostExpensesAndNetProfit(),
                               QStringLiteral("reportProfitCard"), parent, &frame);
    const double margin = marginPercent(b);
    // Rounded to one decimal for display; the bar and the sign test below use the unrounded
    // margin.
    const QString marginText = QString::number(margin, 'f', 1);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    // Values and colours pair up by position: gross profit first, estimated cost second. A loss is
    // passed as 0 because a ring section cannot have a negative size, while the centre text still
    // shows the negative margin.
    row->addWidget(new ReportDonutChart(
                       theme, {b.grossProfit > 0 ? b.grossProfit : 0, b.estimatedCost},
                       {QColor(0x36CFC9), QColor(0xFFA940)}, marginText + QLatin1Char('%'), frame),
                   0, Qt::AlignTop);
    auto* kpis = new QVBoxLayout();
    kpis->setSpacing(0);
    kpis->addWidget(kpiRow(theme, t.revenue(), formatMoney(currency, b.revenue), AppIcon::payments,
                           false, frame));
    kpis->addWidget(kpiRow(theme, t.estimatedCost(), formatMoney(currency, b.estimatedCost),
                           AppIcon::inventory, false, frame));
    kpis->addWidget(kpiRow(theme, t.grossProfit(), formatMoney(currency, b.grossProfit),
                           AppIcon::trendingUp, false, frame));
    // The row is left out when there are no expenses. The minus is added here because the amount
    // that passes this test is positive.
    if (b.expensesTotal > 0) {
        kpis->addWidget(kpiRow(theme, t.expenses2(),
                               QStringLiteral("-") + formatMoney(currency, b.expensesTotal),
                               AppIcon::removeCircle, false, frame));
    }
    kpis->addWidget(kpiRow(theme, t.netProfit(), formatMoney(currency, b.netProfit),
                           AppIcon::savings, true, frame));
    row->addLayout(kpis, 1);
    column->addLayout(row);
    // A margin of 25 fills a quarter of the bar; a negative margin leaves it empty, and the
    // sentence below tells the two cases apart.
    auto* bar = new ReportBarTrack(theme, std::clamp(margin / 100, 0.0, 1.0), 9, frame);
    bar->setObjectName(QStringLiteral("reportMarginBar"));
    column->addWidget(bar);
    QLabel* line = text(
        theme,
        margin >= 0 ? t.marginIsPositive(marginText)
                    : QStringLiteral("Margin is negative at ") + marginText + QStringLiteral("%."),
        theme.textTheme.bodySmall, frame, Tone::muted);
    line->setObjectName(QStringLiteral("reportMarginText"));
    column->addWidget(line);
    return frame;
}

// Ranks the best sellers by the order the bundle gives them; nothing is sorted here. The card adds
// a caption with the combined units and revenue above the bars.
QWidget* topProducts(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                     QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column = card(theme, t.bestSellingProducts(),
                               t.mostSoldProductsWithQuantitySoldAndRevenueGenerated(),
                               QStringLiteral("reportTopProductsCard"), parent, &frame);
    if (b.topProducts.empty()) {
        column->addWidget(emptyText(theme, QStringLiteral("No best-seller data yet."), frame));
        return frame;
    }
    int64_t units = 0;
    double revenue = 0;
    // The sums cover whatever rows the bundle holds, while the 10 in the caption is fixed text, so
    // a change to the length of the list must change the caption too.
    for (const TopProductRow& r : b.topProducts) {
        units += r.quantity;
        revenue += r.revenue;
    }
    column->addWidget(text(theme,
                           QStringLiteral("Top 10 total: %1 units · %2")
                               .arg(units)
                               .arg(formatMoney(currency, revenue)),
                           theme.textTheme.bodySmall, frame, Tone::muted));
    // Bars are measured against the highest quantity: with rows of 40 and 10 units, the first is
    // full and the second a quarter.
    const double top = largest(b.topProducts, [](const TopProductRow& r) { return r.quantity; });
    for (size_t i = 0; i < b.topProducts.size(); ++i) {
        const TopProductRow& r = b.topProducts[i];
        // The name is filled in last, so a "%1" typed into a product name is not replaced by a
        // later arg().
        column->addWidget(barRow(theme, QStringLiteral("#%1  %2").arg(i + 1).arg(r.name),
                                 QStringLiteral("Qty %1 sold · Revenue %2")
                                     .arg(r.quantity)
                                     .arg(formatMoney(currency, r.revenue)),
                                 qty(r.quantity), reportBarFraction(double(r.quantity), top),
                                 frame));
    }
    column->addWidget(text(theme, t.useThisToPlanRestockingForFastMovingItems(),
                           theme.textTheme.bodySmall, frame, Tone::muted));
    return frame;
}

QWidget* worstProducts(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                       QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column =
        card(theme, t.worstSellingProducts(), t.slowMovingStockToReviewForPricingOrReordering(),
             QStringLiteral("reportWorstProductsCard"), parent, &frame);
    if (b.worstProducts.empty()) {
        column->addWidget(emptyText(theme, QStringLiteral("No product sales data yet."), frame));
        return frame;
    }
    // The scale comes from this list alone, so its highest quantity fills the bar here as well;
    // these bars cannot be compared with those of the best sellers.
    const double top = largest(b.worstProducts, [](const TopProductRow& r) { return r.quantity; });
    for (const TopProductRow& r : b.worstProducts) {
        column->addWidget(barRow(
            theme, r.name,
            QStringLiteral("Qty %1 · %2").arg(r.quantity).arg(formatMoney(currency, r.revenue)),
            qty(r.quantity), reportBarFraction(double(r.quantity), top), frame));
    }
    return frame;
}

// Plots the revenue of the last eight months at most, with tiles for the latest month and the
// average. It relies on the bundle listing months oldest first, since it takes them from the end
// of the list.
QWidget* monthlyTrends(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                       QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column = card(theme, t.revenueTrend(), t.monthlyPerformanceOverTime(),
                               QStringLiteral("reportMonthlyTrendsCard"), parent, &frame);
    if (b.monthlyTrends.empty()) {
        column->addWidget(emptyText(theme, t.noMonthlyTrendDataYet(), frame));
        return frame;
    }
    // With 11 months the chart starts at index 3. The size is compared first because an unsigned
    // subtraction below 8 would wrap to a huge index.
    const size_t first = b.monthlyTrends.size() > 8 ? b.monthlyTrends.size() - 8 : 0;
    std::vector<double> values;
    std::vector<QString> labels;
    double sum = 0;
    for (size_t i = first; i < b.monthlyTrends.size(); ++i) {
        values.push_back(b.monthlyTrends[i].revenue);
        // Drops the year and the dash from the yyyy-MM key: "2024-03" becomes "03".
        labels.push_back(b.monthlyTrends[i].month.mid(5));
        sum += b.monthlyTrends[i].revenue;
    }
    column->addWidget(new ReportLineChart(theme, values, labels, frame));
    // The early return above leaves at least one value, so back() and the division are valid. The
    // average covers the plotted months, not the whole period.
    column->addWidget(
        twoTiles(heroTile(theme, t.latest(), formatMoney(currency, values.back()),
                          AppIcon::calendarMonth, frame),
                 heroTile(theme, t.average(), formatMoney(currency, sum / double(values.size())),
                          AppIcon::barChart, frame),
                 frame));
    return frame;
}

// Draws the sales count of each hour as a column and repeats the first three rows as text with
// their revenue.
QWidget* peakHours(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                   QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column = card(theme, t.peakSalesHours(), t.busiestTimesBasedOnSalesCount(),
                               QStringLiteral("reportPeakHoursCard"), parent, &frame);
    if (b.peakHours.empty()) {
        column->addWidget(emptyText(theme, QStringLiteral("No peak-hour data yet."), frame));
        return frame;
    }
    std::vector<double> counts;
    std::vector<QString> labels, tips;
    // The three lists are filled together because the chart matches count, label and tip by index.
    for (const PeakHourRow& r : b.peakHours) {
        counts.push_back(double(r.salesCount));
        labels.push_back(localizedHourLabel(r.hour, t.localeName()));
        tips.push_back(r.hour + QLatin1Char('\n') + QString::number(r.salesCount) +
                       QStringLiteral(" sales"));
    }
    column->addWidget(new ReportColumnChart(theme, counts, labels, tips, frame));
    // These are the first rows in the bundle's order, so they are the busiest hours only if the
    // bundle puts those first. A shorter list simply gives fewer lines.
    for (size_t i = 0; i < b.peakHours.size() && i < 3; ++i) {
        const PeakHourRow& r = b.peakHours[i];
        auto* line = new QHBoxLayout();
        line->addWidget(text(theme, localizedHourLabel(r.hour, t.localeName()),
                             theme.textTheme.bodyMedium, frame, Tone::normal, true));
        line->addWidget(text(theme,
                             QStringLiteral("%1 sales · %2")
                                 .arg(r.salesCount)
                                 .arg(formatMoney(currency, r.revenue)),
                             theme.textTheme.bodyMedium, frame),
                        1);
        column->addLayout(line);
    }
    return frame;
}

// Compares categories by revenue; the quantity appears as text and has no effect on the bars.
QWidget* categoryPerformance(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                             QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column = card(theme, t.categoryPerformanceReport(), t.revenueByProductCategory(),
                               QStringLiteral("reportCategoryCard"), parent, &frame);
    if (b.categoryPerformance.empty()) {
        column->addWidget(emptyText(theme, QStringLiteral("No category sales data yet."), frame));
        return frame;
    }
    const double top =
        largest(b.categoryPerformance, [](const CategoryPerformanceRow& r) { return r.revenue; });
    column->addWidget(lazyReportRows<ReportBarTile>(
        theme, b.categoryPerformance, 10, frame,
        [currency, top](ReportBarTile* tile, const CategoryPerformanceRow& r) {
            tile->set(r.name, formatMoney(currency, r.revenue), qty(r.quantity),
                      reportBarFraction(r.revenue, top));
        }));
    return frame;
}

// Compares sellers by revenue, with their number of sales and average sale as text.
QWidget* staffPerformance(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                          QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column =
        card(theme, t.staffPerformanceReport(), t.salesTransactionsAndAverageOrderValueByStaff(),
             QStringLiteral("reportStaffCard"), parent, &frame);
    if (b.staffPerformance.empty()) {
        column->addWidget(emptyText(theme, QStringLiteral("No staff sales data yet."), frame));
        return frame;
    }
    const double top =
        largest(b.staffPerformance, [](const StaffPerformanceRow& r) { return r.revenue; });
    column->addWidget(lazyReportRows<ReportBarTile>(
        theme, b.staffPerformance, 10, frame,
        [currency, top](ReportBarTile* tile, const StaffPerformanceRow& r) {
            tile->set(r.name,
                      formatMoney(currency, r.revenue) + QStringLiteral(" · ") +
                          QString::number(r.salesCount) + QStringLiteral(" tx · AOV ") +
                          formatMoney(currency, r.averageSale),
                      qty(r.salesCount), reportBarFraction(r.revenue, top));
        }));
    return frame;
}

// Compares products by total profit rather than by units, so a product that sells little can still
// have the longest bar.
QWidget* productProfitability(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                              QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column = card(theme, t.productProfitabilityReport(),
                               t.productsWithHighestProfitNotJustHighestQuantitySold(),
                               QStringLiteral("reportProfitabilityCard"), parent, &frame);
    if (b.productProfitability.empty()) {
        column->addWidget(
            emptyText(theme, QStringLiteral("No product profitability data yet."), frame));
        return frame;
    }
    // If each product made a loss, the largest profit is negative and the bars stay empty; a
    // single loss among profits is clamped to an empty bar too.
    const double top =
        largest(b.productProfitability, [](const ProductProfitabilityRow& r) { return r.profit; });
    for (const ProductProfitabilityRow& r : b.productProfitability) {
        column->addWidget(
            barRow(theme, r.name,
                   QStringLiteral("Profit/unit %1 · Total %2 · Qty %3")
                       .arg(formatMoney(currency, r.profitPerUnit), formatMoney(currency, r.profit))
                       .arg(r.quantity),
                   qty(r.quantity), reportBarFraction(r.profit, top), frame));
    }
    return frame;
}

// Lists what each payment method brought in. Unlike the other list cards, it decides whether it is
// empty by the summed amount, not by the number of rows.
QWidget* paymentMethods(const AppTheme& theme, const ReportBundle& b, const QString& currency,
                        QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column =
        card(theme, t.paymentMethodReport(), t.totalsByPaymentMethodForThisPeriod(),
             QStringLiteral("reportPaymentMethodsCard"), parent, &frame);
    double sum = 0;
    for (const PaymentMethodRow& r : b.paymentMethods) sum += r.amount;
    // Rows that add up to 0, such as 30 and -30, count as no data. The sum serves this test and is
    // not displayed.
    if (!(sum > 0)) {
        column->addWidget(emptyText(theme, QStringLiteral("No payment data yet."), frame));
        return frame;
    }
    // Set after the early return, so the empty card keeps the wider spacing from card(). It
    // applies to the whole column, title and subtitle included.
    column->setSpacing(8);
    column->addWidget(lazyReportRows<ReportPaymentTile>(
        theme, b.paymentMethods, 8, frame,
        [currency](ReportPaymentTile* tile, const PaymentMethodRow& r) {
            tile->set(r, currency);
        }));
    return frame;
}

// Lists the stock movement of each product. It takes no currency because its rows hold quantities
// only.
QWidget* inventoryMovement(const AppTheme& theme, const ReportBundle& b, QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column = card(theme, t.inventoryMovementReport(),
                               t.openingSoldRestockedOtherReasonsDamagedAndClosingStock(),
                               QStringLiteral("reportInventoryCard"), parent, &frame);
    if (b.inventoryMovement.empty()) {
        column->addWidget(
            emptyText(theme, QStringLiteral("No inventory movement in this period."), frame));
        return frame;
    }
    column->setSpacing(8);
    // The callback captures nothing, as a movement row carries what its tile shows. shapeOf goes
    // along as a second function, from a row to a string, wrapped in std::function to state its
    // signature.
    column->addWidget(lazyReportRows<ReportMovementTile>(
        theme, b.inventoryMovement, 8, frame,
        [](ReportMovementTile* tile, const InventoryMovementRow& r) { tile->set(r); },
        std::function<QString(const InventoryMovementRow&)>(&ReportMovementTile::shapeOf)));
    return frame;
}

// Lists the products short of stock. The threshold in the subtitle comes from the bundle, and the
// rows are shown as given, with no filtering here.
QWidget* lowStock(const AppTheme& theme, const ReportBundle& b, QWidget* parent) {
    const AppLocalizations& t = textsFor(parent);
    QWidget* frame = nullptr;
    QVBoxLayout* column =
        card(theme, t.lowStockAlert(),
             QStringLiteral("Products below minimum threshold (%1)").arg(b.lowStockThreshold),
             QStringLiteral("reportLowStockCard"), parent, &frame);
    if (b.lowStock.empty()) {
        column->addWidget(emptyText(theme, QStringLiteral("No low stock items."), frame));
        return frame;
    }
    column->setSpacing(8);
    column->addWidget(lazyReportRows<ReportLowStockTile>(
        theme, b.lowStock, 8, frame,
        [](ReportLowStockTile* tile, const LowStockRow& r) { tile->set(r); }));
    return frame;
}

}  // namespace report_cards
