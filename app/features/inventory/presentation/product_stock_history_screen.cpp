/*
 * Builds the stock history page of one product and keeps it in step with its data, filter and
 * width. The constructor makes the widgets and hands four callbacks to setFlow(): which business
 * to open, how to set the texts, which feeds to follow and how to refresh. A change of the filter
 * or an update of either feed ends in refresh(), which runs the loaded rows through filteredRows()
 * and refills the tiles, pills and cards. exportAs() filters the rows in the same way. relayout()
 * sets twoColumns_, which refresh() needs to count the card columns.
 */
#include "features/inventory/presentation/product_stock_history_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

#include "core/csv/export_stamp.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/clock_provider.h"
#include "features/inventory/presentation/document_print_dialog.h"
#include "features/inventory/presentation/stock_adjustment_reason_localization.h"
#include "features/inventory/presentation/stock_history_exports.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/export_share.h"
#include "shared/flow_layout.h"
#include "shared/layout_breakpoints.h"
#include "shared/management_page.h"
#include "shared/pill_chip.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

QWidget* makeNoMatchBox(const AppTheme& theme, QLabel** title, QLabel** text, QWidget* parent) {
    QWidget* box = makeStockNoticePanel(theme, AppIcon::inventory, theme.colorScheme.outline, title,
                                        text, QStringLiteral("stockHistoryNoMatch"), parent);
    markAsCard(box);
    return box;
}

}  // namespace

// The order matters: widgets first, then the clock, then relayout(), and setFlow() last, since its
// callbacks use all of these. The product is held as a copy, so its name and id stay as they were
// when the page was opened.
ProductStockHistoryScreen::ProductStockHistoryScreen(ProviderContainer& container,
                                                     ProductEntity product, QWidget* parent)
    : ListPage(container, QStringLiteral("productStockHistory"), parent),
      container_(container),
      product_(std::move(product)) {
    setObjectName(QStringLiteral("productStockHistoryScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    exportMenu_ =
        makeStockExportMenu(theme, page(), [this](StockHistoryExportFormat f) { exportAs(f); });
    page()->addTrailing(exportMenu_);

    empty_ =
        makeStockNoticePanel(theme, AppIcon::inventory, theme.colorScheme.outline, &emptyTitle_,
                             &emptyText_, QStringLiteral("productStockHistoryEmpty"), this);
    setEmpty(empty_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("productStockHistoryContent"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    columns_ = new QBoxLayout(QBoxLayout::TopToBottom, inner);
    columns_->setSpacing(16);
    // The side column is a widget of its own width, so the list takes all the rest.
    sideHost_ = new QWidget(inner);
    side_ = new QVBoxLayout(sideHost_);
    side_->setContentsMargins(0, 0, 0, 0);
    side_->setSpacing(12);
    main_ = new QVBoxLayout;
    main_->setSpacing(12);
    columns_->addWidget(sideHost_);
    columns_->addLayout(main_, 1);

    const StockFiltersCard card = makeStockFiltersCard(
        theme, QStringLiteral("stockHistoryFilters"), 10, [this] { resetFilters(); }, sideHost_);
    QFrame* filtersCard = card.card;
    filtersCard_ = filtersCard;
    filtersTitle_ = card.title;
    reset_ = card.reset;
    QVBoxLayout* filters = card.column;
    rangeCaption_ = new StockSectionLabel(theme, filtersCard);
    filters->addWidget(rangeCaption_);
    filters->addWidget(makeStockRangeStrip(
        theme, rangePills_, [this](StockHistoryRange range) { setRange(range); }, filtersCard));
    directionCaption_ = new StockSectionLabel(theme, filtersCard);
    filters->addWidget(directionCaption_);
    // The pills keep their whole labels: in the narrow side column they go on to a second line
    // rather than over each other.
    auto* directionHost = new QWidget(filtersCard);
    auto* directionFlow = new FlowLayout(directionHost, 8);
    directionFlow->setContentsMargins(0, 0, 0, 0);
    for (StockHistoryDirection direction : kStockHistoryDirections) {
        auto* pill = new PillChip(theme, PillChipLook::outlined,
                                  QStringLiteral("stockHistoryDirectionPill"), directionHost);
        // Each pill carries its own direction into the handler. Its place in directionPills_ must
        // match kStockHistoryDirections, as refresh() and retranslate() address the pills by
        // index.
        connect(pill, &QPushButton::clicked, this, [this, direction] { setDirection(direction); });
        directionFlow->addWidget(pill);
        directionPills_ << pill;
    }
    filters->addWidget(directionHost);

    summary_ = new StockSummaryTiles(theme, sideHost_);
    noMatch_ = makeNoMatchBox(theme, &noMatchTitle_, &noMatchText_, inner);
    list_ = new StockHistoryCardList(theme, inner);
    side_->addWidget(filtersCard_);
    side_->addWidget(summary_);
    main_->addWidget(noMatch_);
    main_->addWidget(list_);
    main_->addStretch(1);
    side_->addStretch(1);
    // QScrollArea needs the widget's layout to be in place before setWidget(), which also takes
    // ownership of the widget.
    scroll_->setWidget(inner);
    setContent(scroll_);

    clock_ = container_.read(clockProvider);
    relayout();
    setFlow({
        [this] { return ListGate::open(product_.businessId); },
        [this](const AppLocalizations& t) { retranslate(t); },
        [this](const std::optional<QString>& businessId) {
            // Rows are followed by product and staff by business, and an update of either
            // refreshes the page: cards can appear first with staff ids and get the names later.
            rows_.follow(container_, product_.id, [this] { refresh(); });
            staff_.follow(container_, businessId, [this] { refresh(); });
        },
        [this] { refresh(); },
    });
}

// Sets the wording that depends only on the language. The range pills are left to refresh(),
// because the label of the custom one also depends on the chosen days.
void ProductStockHistoryScreen::retranslate(const AppLocalizations& t) {
    page()->setTitle(t.stockHistory());
    page()->setSubtitle(product_.name);
    retranslateStockExportMenu(exportMenu_, t);
    emptyTitle_->setText(t.noManualStockAdjustmentsForProductYet());
    emptyText_->setText(t.manualStockCorrectionsWillAppearHere());
    filtersTitle_->setText(t.filterHistory());
    setStockResetLabel(reset_, t.reset());
    rangeCaption_->setText(t.dateRange());
    directionCaption_->setText(t.direction());
    const QString directions[] = {t.all(), t.stockIn(), t.stockOut()};
    for (int i = 0; i < 3; ++i) directionPills_[i]->setLabel(directions[i]);
    noMatchTitle_->setText(t.noAdjustmentsMatchFilters());
    noMatchText_->setText(t.tryExpandingDateRangeOrClearingFilter());
}

// Maps staff ids to display names. Until the staff feed has a value the map is empty, and
// refresh() then shows a label made from the id.
QHash<QString, QString> ProductStockHistoryScreen::staffNames() const {
    QHash<QString, QString> names;
    if (staff_.value().hasValue())
        for (const StaffEntity& member : staff_.value().value())
            names.insert(member.id, member.displayName);
    return names;
}

// The current time is read at each call, so the bounds of the chosen period are worked out afresh.
// Without loaded rows the result is empty, the same as when nothing matches.
std::vector<StockAdjustmentEntity> ProductStockHistoryScreen::filteredRows() const {
    if (!rows_.value().hasValue()) return {};
    return applyStockHistoryFilter(rows_.value().value(), filter_, clock_->now());
}

void ProductStockHistoryScreen::refresh() {
    const AppLocalizations& t = textsFor(this);
    if (!showState(
            rows_.value(), [&t](const QString& error) { return t.couldNotLoadStockHistory(error); },
            rows_.retry(container_), QStringLiteral("productStockHistoryError"))) {
        return;
    }
    // This tests the unfiltered rows. A product that has rows but none that pass the filter still
    // gets the content, with noMatch_ in place of the list and the filters at hand.
    if (rows_.value().value().empty()) {
        showEmpty();
        return;
    }
    showContent();
    // The five pills follow kStockHistoryRanges by index. Their labels are set at each refresh so
    // that newly picked custom days show at once.
    for (int i = 0; i < 5; ++i) {
        rangePills_[i]->setLabel(i == 0   ? t.today()
                                 : i == 1 ? t.last7Days()
                                 : i == 2 ? t.last30Days()
                                 : i == 3 ? t.last90Days()
                                          : customRangeLabel(filter_.customDays));
        rangePills_[i]->setSelected(kStockHistoryRanges[i] == filter_.range);
    }
    for (int i = 0; i < 3; ++i)
        directionPills_[i]->setSelected(kStockHistoryDirections[i] == filter_.direction);

    const std::vector<StockAdjustmentEntity> rows = filteredRows();
    summary_->show(summarizeStockHistory(rows), t);
    noMatch_->setVisible(rows.empty());
    list_->setVisible(!rows.empty());
    const QHash<QString, QString> staff = staffNames();
    std::vector<QString> keys;
    for (const StockAdjustmentEntity& row : rows) keys.push_back(row.id);
    // Works out the list width from the margins and side column that relayout() applies, so the
    // numbers must change in both places together. At width 1000 it is 1000 - 40 - 296 = 664,
    // enough for two card columns; at 720 it is 384, so one. At 700 the side column is stacked
    // above and at least 660 remains, which gives two again.
    const int margin = twoColumns_ ? 20 : std::clamp(screenPadding(this).left(), 14, 20);
    const int listWidth = width() - 2 * margin - (twoColumns_ ? 280 + 16 : 0);
    const int columns = listWidth >= kGridList ? 2 : 1;
    list_->show(keys, columns, 132, [&](int i) {
        const StockAdjustmentEntity& row = rows[i];
        StockHistoryCardContent c;
        c.addition = row.quantityDelta > 0;
        c.title = localizedStockAdjustmentReason(t, row.reasonCode);
        c.quantity = signedUnits(row.quantityDelta);
        c.date = stockHistoryRowDate(row.createdAt);
        if (row.userId)
            c.details.append({AppIcon::person, staff.contains(*row.userId)
                                                   ? staff.value(*row.userId)
                                                   : t.byStaffId(*row.userId)});
        c.note = row.note ? row.note->trimmed() : QString();
        return c;
    });
}

void ProductStockHistoryScreen::setRange(StockHistoryRange range) {
    // Custom is not stored here: pickCustomRange() does that once days have been chosen, so
    // cancelling keeps the former range.
    if (range == StockHistoryRange::custom) {
        pickCustomRange();
        return;
    }
    filter_.range = range;
    refresh();
}

void ProductStockHistoryScreen::pickCustomRange() {
    const std::optional<StockHistoryDays> picked =
        pickStockCustomDays(container_, this, filter_, clock_->now());
    if (!picked) return;
    // Days and range are set together. A later change to a fixed range leaves the days stored, so
    // the custom pill keeps its label until resetFilters().
    filter_.customDays = picked;
    filter_.range = StockHistoryRange::custom;
    refresh();
}

void ProductStockHistoryScreen::setDirection(StockHistoryDirection direction) {
    filter_.direction = direction;
    refresh();
}

void ProductStockHistoryScreen::resetFilters() {
    filter_ = StockHistoryFilter();
    refresh();
}

// Exports what passes the filter at this moment. Nothing happens before rows are loaded, and a
// warning appears when none match.
void ProductStockHistoryScreen::exportAs(StockHistoryExportFormat format) {
    if (!rows_.value().hasValue()) return;
    const AppLocalizations& t = textsFor(this);
    const std::vector<StockAdjustmentEntity> rows = filteredRows();
    if (rows.empty()) {
        AppSnackBar::warning(this, container_, t.noRowsToExportForSelectedFilters());
        return;
    }
    const QHash<QString, QString> staff = staffNames();
    if (format == StockHistoryExportFormat::csv) {
        const ProductEntity product = product_;
        exportCsvFile(this, container_,
                      {[product, rows, staff, &t] {
                           return productStockHistoryCsv(product.name, rows, staff, t);
                       },
                       productStockHistoryFilePrefix(product.id),
                       t.stockHistory() + QStringLiteral(" · ") + t.export_(),
                       {}});
        return;
    }
    // Building the document and printing it are both inside the try, so an exception from either
    // ends as a message on the page.
    try {
        container_.read(documentPrintDialogProvider)
            ->print(this, productStockHistoryPdf(product_.name, rows, staff, t, clock_->now()));
    } catch (...) {
        AppSnackBar::error(this, container_,
                           t.couldNotExportPdf(userFacingErrorText(std::current_exception())));
    }
}

void ProductStockHistoryScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    relayout();
}

// Switches between side by side and stacked at kTwoColumns. Equal minimum and maximum pin the side
// column to 280; when stacked, 0 and QWIDGETSIZE_MAX lift both limits so it can take the full
// width.
void ProductStockHistoryScreen::relayout() {
    const int w = width();
    twoColumns_ = w >= kTwoColumns;
    const int margin = twoColumns_ ? 20 : std::clamp(screenPadding(this).left(), 14, 20);
    columns_->setContentsMargins(margin, 16, margin, 28);
    columns_->setDirection(twoColumns_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    sideHost_->setMinimumWidth(twoColumns_ ? 280 : 0);
    sideHost_->setMaximumWidth(twoColumns_ ? 280 : QWIDGETSIZE_MAX);
    // Top alignment keeps the side column at its own height beside a long list; the empty
    // alignment lets it fill its cell when stacked.
    columns_->setAlignment(sideHost_, twoColumns_ ? Qt::AlignTop : Qt::Alignment());
    // The number of card columns depends on the width, so content on show is filled again.
    if (mode() == QLatin1String("content")) refresh();
}

QWidget* createProductStockHistoryScreen(ProviderContainer& container, QWidget* parent,
                                         const ProductEntity& product) {
    return new ProductStockHistoryScreen(container, product, parent);
}
