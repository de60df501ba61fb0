/*
 * Shows the sales of a period with the total of one metric, tax or service fee. Period and refund
 * choices change periods_ and reload, and startLoad queries with the filter built at that moment.
 * The answer lands in sales_, from which showContent draws the totals, the rows or the empty
 * state. A change of metric needs no query and only draws again. Each load has a generation
 * number, so a late answer to an older load is dropped.
 */
#include "features/sales/presentation/tax_report/tax_service_report_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/utils/english_dates.h"
#include "core/utils/money_format.h"
#include "core/utils/when_finished.h"
#include "features/sales/presentation/exports/tax_service_export_pdf.h"
#include "features/sales/presentation/exports/tax_service_exports.h"
#include "features/sales/presentation/reports/custom_range_picker.h"
#include "features/sales/presentation/reports/report_filter_panel.h"
#include "features/sales/presentation/reports/report_rows_view.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

QString rowTime(const QDateTime& time) {
    return formatEnglishDate(time, QStringLiteral("MMM d, yyyy · HH:mm"));
}

AppIcon metricIcon(TaxServiceMetric metric) {
    return metric == TaxServiceMetric::tax ? AppIcon::percent : AppIcon::roomService;
}

QColor metricColor(const AppColorScheme& c, TaxServiceMetric metric) {
    return metric == TaxServiceMetric::tax ? c.primary : c.tertiary;
}

}  // namespace

// Creates the widgets with empty texts: retranslate fills in the fixed words, showContent whatever
// depends on the sales, the metric or the currency.
TaxServiceReportScreen::TaxServiceReportScreen(ProviderContainer& container, QWidget* parent)
    : ReportScreenFrame(container, parent) {
    setObjectName(QStringLiteral("taxServiceReportScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    auto* content = new QWidget;
    // panes_ and side_ are inherited members, filled here before setUp and relayout are called.
    panes_ = new QBoxLayout(QBoxLayout::LeftToRight, content);
    panes_->setContentsMargins(16, 12, 16, 16);
    panes_->setSpacing(16);

    side_ = new QWidget(content);
    auto* sideColumn = new QVBoxLayout(side_);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    // The panel is built on periods_. Its signals lead back to the setters below, which change
    // periods_ and load again.
    filters_ = new ReportFilterPanel(theme, periods_, side_);
    auto* metricHost = new QWidget;
    auto* metricRow = new QHBoxLayout(metricHost);
    metricRow->setContentsMargins(0, 0, 0, 0);
    metricRow->setSpacing(6);
    metricSegments_ = makeSegments(2, metricHost, QStringLiteral("reportMetricSegment"));
    // The order is fixed: showContent and retranslate take segment 0 for tax and segment 1 for the
    // service fee.
    const TaxServiceMetric metrics[] = {TaxServiceMetric::tax, TaxServiceMetric::serviceFee};
    for (int i = 0; i < 2; ++i) {
        const TaxServiceMetric m = metrics[i];
        metricSegments_[i]->setIcon(appIcon(metricIcon(m), c.onSurfaceVariant, 18));
        connect(metricSegments_[i], &QPushButton::clicked, this, [this, m] { setMetric(m); });
        metricRow->addWidget(metricSegments_[i], 1);
    }
    filters_->addTrailingControl(metricHost);
    connect(filters_, &ReportFilterPanel::periodChosen, this, &TaxServiceReportScreen::setPeriod);
    connect(filters_, &ReportFilterPanel::customRangeRequested, this,
            &TaxServiceReportScreen::pickCustomRange);
    connect(filters_, &ReportFilterPanel::refundFilterChosen, this,
            &TaxServiceReportScreen::setRefundFilter);
    connect(filters_, &ReportFilterPanel::refreshRequested, this, [this] { reload(); });
    sideColumn->addWidget(filters_);
    sideColumn->addStretch(1);
    panes_->addWidget(side_);

    auto* main = new QWidget(content);
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(12);
    totals_ = new QFrame(main);
    totals_->setObjectName(QStringLiteral("taxServiceTotalsCard"));
    markAsCard(totals_);
    auto* totalsRow = new QHBoxLayout(totals_);
    totalsRow->setContentsMargins(16, 14, 16, 14);
    metricIcon_ = new QLabel(totals_);
    totalsRow->addWidget(metricIcon_, 0, Qt::AlignTop);
    auto* totalsColumn = new QVBoxLayout;
    metricCaption_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, totals_, Tone::muted);
    totalsColumn->addWidget(metricCaption_);
    metricTotal_ = makeLabel(theme, QString(), theme.textTheme.headlineMedium, totals_);
    metricTotal_->setFont(fontOf(theme.textTheme.headlineMedium, true));
    totalsColumn->addWidget(metricTotal_);
    auto* grossRow = new QHBoxLayout;
    grossCaption_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, totals_, Tone::muted);
    grossRow->addWidget(grossCaption_);
    grossTotal_ = makeLabel(theme, QString(), theme.textTheme.titleSmall, totals_);
    grossTotal_->setFont(fontOf(theme.textTheme.titleSmall, true));
    grossRow->addWidget(grossTotal_);
    grossRow->addStretch(1);
    totalsColumn->addLayout(grossRow);
    totalsRow->addLayout(totalsColumn, 1);
    saleCount_ = makeLabel(theme, QString(), theme.textTheme.labelLarge, totals_);
    saleCount_->setObjectName(QStringLiteral("taxServiceSaleCount"));
    totalsRow->addWidget(saleCount_, 0, Qt::AlignTop);
    mainColumn->addWidget(totals_);

    // Holds two pages, the rows and the empty state, of which showContent picks one.
    listHost_ = new QStackedWidget(main);
    rows_ = new ReportRowsView(theme, listHost_);
    rows_->setObjectName(QStringLiteral("taxServiceRows"));
    // This screen connects nothing to a tap on a row, so the rows do not offer one.
    rows_->setTappable(false);
    listHost_->addWidget(rows_);
    empty_ = new QWidget(listHost_);
    empty_->setObjectName(QStringLiteral("taxServiceEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty_);
    emptyIcon->setPixmap(appIcon(AppIcon::percent, c.outline, 48).pixmap(48, 48));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, empty_);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyText_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, empty_, Tone::muted);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(2);
    listHost_->addWidget(empty_);
    mainColumn->addWidget(listHost_, 1);
    panes_->addWidget(main, 1);

    // Stays behind the creation of all widgets, because retranslate and showContent use them
    // without null checks.
    setUp(content,
          [](const AppLocalizations& t) { return t.selectABusinessToViewTaxServiceReports(); });
    relayout();
}

SaleListFilter TaxServiceReportScreen::buildFilter() const {
    SaleListFilter filter;
    // The time is taken at each call, so "today" means the new day when the screen is refreshed
    // after midnight.
    applyReportPeriod(filter, periods_.period(), periods_.customRange(), now());
    // No value here leaves the sales unrestricted by refund state.
    filter.refunded = periods_.refunded();
    return filter;
}

// Every path of a current load ends in finishLoad, with an error text or with nullopt for success.
// A path without it would leave the load unfinished.
void TaxServiceReportScreen::startLoad(const QString& businessId, int generation) {
    std::shared_ptr<SalesRepository> repository = container_.read(salesRepositoryProvider);
    QFuture<std::vector<SaleEntity>> query;
    // The call can throw before there is a future to wait for; such an error is reported like one
    // from the query itself.
    try {
        query = repository->listSalesFiltered(businessId, buildFilter());
    } catch (...) {
        finishLoad(generation, userFacingErrorText(std::current_exception()));
        return;
    }
    whenFinished(query, this, [this, generation](QFuture<std::vector<SaleEntity>> f) {
        // Another load has started since, so neither the sales nor an error of this one may show.
        // If load 4 is current, the answer to load 3 ends here.
        if (!isCurrent(generation)) return;
        try {
            // result() rethrows an exception held by the future, so it has to stand inside the
            // try. sales_ is replaced only when the query succeeded.
            sales_ = f.result();
        } catch (...) {
            finishLoad(generation, userFacingErrorText(std::current_exception()));
            return;
        }
        finishLoad(generation, std::nullopt);
    });
}

void TaxServiceReportScreen::clearRows() { sales_.clear(); }

void TaxServiceReportScreen::showContent() {
    const AppLocalizations& t = textsFor(this);
    // Amounts are formatted as USD as long as there is no business to give a currency.
    const QString currency = business_ ? business_->currency : QStringLiteral("USD");
    filters_->showState();
    metricSegments_[0]->setChecked(metric_ == TaxServiceMetric::tax);
    metricSegments_[1]->setChecked(metric_ == TaxServiceMetric::serviceFee);
    const QString label = taxServiceMetricLabel(metric_, t);
    // The totals and the rows below use the same sales_ and metric_, so they belong to the same
    // state.
    const TaxServiceTotals totals = TaxServiceTotals::of(sales_, metric_);
    const QColor accent = metricColor(container_.read(appThemeProvider).colorScheme, metric_);
    metricIcon_->setPixmap(appIcon(metricIcon(metric_), accent, 28).pixmap(28, 28));
    metricCaption_->setText(label.toUpper() + QStringLiteral(" TOTAL"));
    metricTotal_->setText(formatMoney(currency, totals.metricTotal));
    metricTotal_->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    grossCaption_->setText(t.grossTotal());
    grossTotal_->setText(formatMoney(currency, totals.grossTotal));
    // Gives "0 sales", "1 sale" and "2 sales".
    saleCount_->setText(QString::number(totals.saleCount) + QStringLiteral(" sale") +
                        (totals.saleCount == 1 ? QString() : QStringLiteral("s")));

    const AppColorScheme c = container_.read(appThemeProvider).colorScheme;
    // The icons depend on the metric, so the look is set with every redraw and not once in the
    // constructor.
    rows_->setLook(appIcon(metricIcon(metric_), c.primary, 22),
                   appIcon(metricIcon(metric_), c.error, 22), t.refunded());
    std::vector<ReportRow> rows;
    rows.reserve(sales_.size());
    for (const SaleEntity& s : sales_)
        rows.push_back(
            {s.id, QStringLiteral("Sale #") + s.saleNumber,
             formatMoney(currency, metricAmount(s, metric_)), rowTime(s.createdAt),
             t.finalLabel() + QStringLiteral(": ") + formatMoney(currency, s.finalAmount),
             s.refundedAt.has_value()});
    rows_->setRows(rows);
    listHost_->setCurrentWidget(sales_.empty() ? empty_ : static_cast<QWidget*>(rows_));
}

void TaxServiceReportScreen::retranslate() {
    const AppLocalizations& t = textsFor(this);
    page()->setTitle(t.taxService());
    // The subtitle needs a width of at least 600; at 599 it is left empty.
    page()->setSubtitle(width() >= 600 ? t.totalsFromFilteredSales() : QString());
    filters_->retranslate();
    metricSegments_[0]->setText(t.tax());
    metricSegments_[1]->setText(t.serviceFee());
    // Follows the two setText calls, as the fit depends on the new words.
    fitSegmentsToText(metricSegments_);
    emptyTitle_->setText(t.noSalesMatchYourFilters());
    emptyText_->setText(t.tryADifferentDateRangeOrRefundStatus());
}

void TaxServiceReportScreen::setPeriod(SalesReportPeriod period) {
    periods_.choose(period);
    reload();
}

void TaxServiceReportScreen::pickCustomRange() {
    // The picker is read from a provider, so another one can take its place without a change here.
    // It returns the choice directly, and the code below runs once it is done.
    const std::optional<SalesDateRange> chosen =
        container_.read(reportDateRangePickerProvider)(this, periods_.pickerRange(now()));
    // Nothing was chosen, so the period and the loaded sales stay as they are.
    if (!chosen) return;
    periods_.applyCustomRange(*chosen);
    reload();
}

void TaxServiceReportScreen::setRefundFilter(std::optional<bool> refunded) {
    periods_.setRefunded(refunded);
    reload();
}

// Draws at once only when loaded sales are there to draw from. During a load or after an error the
// metric is just stored, and the next showContent uses it.
void TaxServiceReportScreen::setMetric(TaxServiceMetric metric) {
    metric_ = metric;
    if (!isLoading() && !errorText()) showContent();
}

// Hands over the sales already loaded, with the metric now selected, and runs no query of its own.
// Without a business it does nothing.
void TaxServiceReportScreen::exportRows(SalesExportFormat format) {
    if (!business_) return;
    exportTaxService(this, container_, format, *business_, metric_, sales_);
}

// These four read the labels back, so they return the texts as last drawn and not values computed
// anew.
QString TaxServiceReportScreen::metricCaptionText() const { return metricCaption_->text(); }
QString TaxServiceReportScreen::metricTotalText() const { return metricTotal_->text(); }
QString TaxServiceReportScreen::grossTotalText() const { return grossTotal_->text(); }
QString TaxServiceReportScreen::saleCountText() const { return saleCount_->text(); }

// The parent, when given, owns the new screen; without one the caller has to delete it.
QWidget* createTaxServiceReportScreen(ProviderContainer& container, QWidget* parent) {
    return new TaxServiceReportScreen(container, parent);
}
