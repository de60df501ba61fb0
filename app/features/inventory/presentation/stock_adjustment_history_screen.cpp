/*
 * Builds the stock history page of the selected business, open to admins and managers, and keeps
 * it in step with three feeds: adjustments, products and staff. The gate passed to setFlow()
 * decides between two notices and the list. Boxes, pills, chips and the reset button all work on
 * filter_, and a change to it ends in refreshContent(), which writes the filter back to the
 * controls and refills the cards. filling_ marks the stretches where the code itself changes the
 * boxes, so that their handlers do not start another refresh. exportAs() applies the same filter
 * to the loaded rows.
 */
#include "features/inventory/presentation/stock_adjustment_history_screen.h"

#include <QBoxLayout>
#include <QComboBox>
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
#include "core/utils/sale_id_display.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/inventory/domain/stock_adjustment_reasons.h"
#include "features/inventory/presentation/stock_adjustment_reason_localization.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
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

QString directionLabel(const AppLocalizations& t, StockHistoryDirection d) {
    switch (d) {
        case StockHistoryDirection::stockIn:
            return t.stockIn();
        case StockHistoryDirection::stockOut:
            return t.stockOut();
        case StockHistoryDirection::all:
            return t.all();
    }
    return {};
}

QString rangeLabel(const AppLocalizations& t, StockHistoryRange r,
                   const std::optional<StockHistoryDays>& custom) {
    switch (r) {
        case StockHistoryRange::today:
            return t.today();
        case StockHistoryRange::last7Days:
            return t.last7Days();
        case StockHistoryRange::last30Days:
            return t.last30Days();
        case StockHistoryRange::last90Days:
            return t.last90Days();
        case StockHistoryRange::custom:
            return customRangeLabel(custom);
    }
    return {};
}

bool isManager(const std::optional<StaffEntity>& me) {
    return me && (me->role == StaffRole::admin || me->role == StaffRole::manager);
}

}  // namespace

// Builds the widget tree, then calls relayout() and last setFlow(). The order is needed: main_
// stays empty until relayout() puts the chips, heading, notice and list into it, and the flow
// callbacks use these widgets and clock_. The wording is left to retranslate().
StockAdjustmentHistoryScreen::StockAdjustmentHistoryScreen(ProviderContainer& container,
                                                           QWidget* parent)
    : ListPage(container, QStringLiteral("stockHistory"), parent), container_(container) {
    setObjectName(QStringLiteral("stockAdjustmentHistoryScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    clock_ = container_.read(clockProvider);
    exportMenu_ =
        makeStockExportMenu(theme, page(), [this](StockHistoryExportFormat f) { exportAs(f); });
    page()->addTrailing(exportMenu_);
    page()->addTrailing(new AppBarAccountSlot(page()));

    noBusiness_ =
        makeStockNoticePanel(theme, AppIcon::store, theme.colorScheme.outline, &noBusinessTitle_,
                             &noBusinessText_, QStringLiteral("stockHistoryNoBusiness"), this);
    setNoBusinessNotice(noBusiness_, ListNoticePlace::body);
    restricted_ =
        makeStockNoticePanel(theme, AppIcon::lock, theme.colorScheme.error, &restrictedTitle_,
                             &restrictedText_, QStringLiteral("stockHistoryRestricted"), this);
    setRefusedNotice(restricted_, ListNoticePlace::body);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    columns_ = new QBoxLayout(QBoxLayout::TopToBottom, inner);
    columns_->setSpacing(16);
    sideHost_ = new QWidget(inner);
    side_ = new QVBoxLayout(sideHost_);
    side_->setContentsMargins(0, 0, 0, 0);
    side_->setSpacing(12);
    main_ = new QVBoxLayout;
    main_->setSpacing(12);
    columns_->addWidget(sideHost_, 0, Qt::AlignTop);
    columns_->addLayout(main_, 1);

    banner_ = new QFrame(sideHost_);
    banner_->setObjectName(QStringLiteral("stockHistoryBanner"));
    markAsCard(banner_);
    auto* bannerColumn = new QVBoxLayout(banner_);
    bannerColumn->setContentsMargins(14, 12, 14, 12);
    auto* bannerHead = new QHBoxLayout;
    auto* historyIcon = new QLabel(banner_);
    historyIcon->setPixmap(appIcon(AppIcon::history, theme.colorScheme.primary, 24).pixmap(24, 24));
    bannerHead->addWidget(historyIcon, 0, Qt::AlignTop);
    auto* bannerTexts = new QVBoxLayout;
    bannerTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, banner_);
    bannerTitle_->setFont(fontOf(theme.textTheme.titleMedium, true));
    bannerTexts->addWidget(bannerTitle_);
    bannerText_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, banner_, Tone::muted);
    bannerText_->setWordWrap(true);
    bannerTexts->addWidget(bannerText_);
    bannerHead->addLayout(bannerTexts, 1);
    bannerColumn->addLayout(bannerHead);
    summary_ = new StockSummaryTiles(theme, banner_);
    bannerColumn->addWidget(summary_);
    side_->addWidget(banner_);

    const StockFiltersCard filtersCard = makeStockFiltersCard(
        theme, QStringLiteral("stockHistoryFilterPanel"), 8, [this] { resetFilters(); }, sideHost_);
    filterPanel_ = filtersCard.card;
    filterTitle_ = filtersCard.title;
    reset_ = filtersCard.reset;
    QVBoxLayout* filters = filtersCard.column;
    productLabel_ =
        makeLabel(theme, QString(), theme.textTheme.labelMedium, filterPanel_, Tone::muted);
    filters->addWidget(productLabel_);
    productBox_ = new QComboBox(filterPanel_);
    productBox_->setObjectName(QStringLiteral("stockHistoryProductBox"));
    // The box is sized for about 12 characters instead of its longest entry, so a long product
    // name cannot stretch the side column.
    productBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    productBox_->setMinimumContentsLength(12);
    connect(productBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing and refilling the box in refreshContent() changes its index as well. Without
        // the filling_ test a refill would call the setter, which refreshes and refills again. An
        // index below zero means that no entry is current.
        if (filling_ || index < 0) return;
        // The first entry, for all products, carries no data, so its null variant becomes an
        // absent filter.
        const QVariant id = productBox_->itemData(index);
        setProductFilter(id.isNull() ? std::nullopt : std::optional<QString>(id.toString()));
    });
    filters->addWidget(productBox_);
    reasonLabel_ =
        makeLabel(theme, QString(), theme.textTheme.labelMedium, filterPanel_, Tone::muted);
    filters->addWidget(reasonLabel_);
    reasonBox_ = new QComboBox(filterPanel_);
    reasonBox_->setObjectName(QStringLiteral("stockHistoryReasonBox"));
    // The entry for all reasons stays first and without data. The others carry their code as data,
    // which retranslate() turns into text and refreshContent() searches for.
    reasonBox_->addItem(QString());
    for (const QString& code : StockAdjustmentReasons::allCodes()) reasonBox_->addItem(code, code);
    connect(reasonBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || index < 0) return;
        const QVariant code = reasonBox_->itemData(index);
        setReasonFilter(code.isNull() ? std::nullopt : std::optional<QString>(code.toString()));
    });
    filters->addWidget(reasonBox_);
    directionCaption_ = new StockSectionLabel(theme, filterPanel_);
    filters->addWidget(directionCaption_);
    auto* directionHost = new QWidget(filterPanel_);
    auto* directionFlow = new FlowLayout(directionHost);
    for (StockHistoryDirection direction : kStockHistoryDirections) {
        auto* pill = new PillChip(theme, PillChipLook::outlined,
                                  QStringLiteral("stockHistoryDirectionPill"), directionHost);
        connect(pill, &QPushButton::clicked, this, [this, direction] { setDirection(direction); });
        directionFlow->addWidget(pill);
        directionPills_ << pill;
    }
    filters->addWidget(directionHost);
    rangeCaption_ = new StockSectionLabel(theme, filterPanel_);
    filters->addWidget(rangeCaption_);
    filters->addWidget(makeStockRangeStrip(
        theme, rangePills_, [this](StockHistoryRange range) { setRange(range); }, filterPanel_));
    side_->addWidget(filterPanel_);

    // One card holds two children that take turns: chipsHost_ while there are chips to show,
    // defaultLine_ while there are none. rebuildChips() switches between them.
    chipsBar_ = new QFrame(inner);
    chipsBar_->setObjectName(QStringLiteral("stockHistoryActiveFilters"));
    markAsCard(chipsBar_);
    auto* chipsColumn = new QVBoxLayout(chipsBar_);
    chipsColumn->setContentsMargins(12, 8, 12, 8);
    chipsHost_ = new QWidget(chipsBar_);
    chipsFlow_ = new FlowLayout(chipsHost_);
    chipsColumn->addWidget(chipsHost_);
    defaultLine_ = new QWidget(chipsBar_);
    auto* defaultRow = new QHBoxLayout(defaultLine_);
    defaultRow->setContentsMargins(0, 0, 0, 0);
    auto* filterIcon = new QLabel(defaultLine_);
    filterIcon->setPixmap(
        appIcon(AppIcon::filterList, theme.colorScheme.onSurfaceVariant, 18).pixmap(18, 18));
    defaultRow->addWidget(filterIcon);
    defaultLineText_ =
        makeLabel(theme, QString(), theme.textTheme.bodySmall, defaultLine_, Tone::muted);
    defaultLineText_->setObjectName(QStringLiteral("stockHistoryDefaultView"));
    defaultRow->addWidget(defaultLineText_, 1);
    chipsColumn->addWidget(defaultLine_);
    heading_ = makeLabel(theme, QString(), theme.textTheme.titleSmall, inner);
    heading_->setObjectName(QStringLiteral("stockHistoryListHeading"));
    heading_->setFont(fontOf(theme.textTheme.titleSmall, true));
    noMatch_ =
        makeStockNoticePanel(theme, AppIcon::inventory, theme.colorScheme.outline, &noMatchTitle_,
                             &noMatchText_, QStringLiteral("stockHistoryNoMatch"), inner);
    markAsCard(noMatch_);
    list_ = new StockHistoryCardList(theme, inner);
    scroll_->setWidget(inner);
    setContent(scroll_);

    refreshOn(authSessionProvider);
    refreshOn(effectiveBusinessIdProvider);
    refreshOn(effectiveBusinessProvider);
    relayout();
    setFlow({
        [this] {
            // The business is tested before the role: without one the page shows that notice to a
            // manager and to anyone else alike.
            const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
            if (!businessId) return ListGate::noBusiness();
            // Only admins and managers see the journal; nobody signed in sees nothing of it.
            if (!isManager(container_.read(authSessionProvider))) return ListGate::refused();
            return ListGate::open(*businessId);
        },
        [this](const AppLocalizations& t) { retranslate(t); },
        [this](const std::optional<QString>& businessId) {
            // Any of the feeds may deliver first. The adjustments decide whether there is content;
            // products and staff supply names and choices for it, and an update of any of them
            // refreshes the page again.
            rows_.follow(container_, businessId, [this] { refreshContent(); });
            products_.follow(container_, businessId, [this] { refreshContent(); });
            staff_.follow(container_, businessId, [this] { refreshContent(); });
        },
        [this] { refreshContent(); },
    });
}

void StockAdjustmentHistoryScreen::retranslate(const AppLocalizations& t) {
    page()->setTitle(t.stockAdjustmentHistory());
    page()->setSubtitle(t.manualInventoryCorrections());
    retranslateStockExportMenu(exportMenu_, t);
    noBusinessTitle_->setText(t.noBusinessSelected());
    noBusinessText_->setText(t.noBusinessSelectedSelectAndTryAgain());
    restrictedTitle_->setText(t.accessRestricted());
    restrictedText_->setText(t.noPermissionViewStockHistory());
    bannerTitle_->setText(t.inventoryAudit());
    bannerText_->setText(t.trackEveryManualStockCorrection());
    filterTitle_->setText(t.filterHistory());
    setStockResetLabel(reset_, t.reset());
    productLabel_->setText(t.product());
    reasonLabel_->setText(t.reason());
    // Only the wording of the box changes here, so its handler is kept quiet. Entry 0 means all
    // reasons and has its own text; the loop starts at 1 and makes each text anew from the code
    // stored with the entry, whatever language was shown before.
    filling_ = true;
    reasonBox_->setItemText(0, t.allReasons());
    for (int i = 1; i < reasonBox_->count(); ++i)
        reasonBox_->setItemText(
            i, localizedStockAdjustmentReason(t, reasonBox_->itemData(i).toString()));
    filling_ = false;
    directionCaption_->setText(t.direction());
    rangeCaption_->setText(t.dateRange());
    for (int i = 0; i < 3; ++i)
        directionPills_[i]->setLabel(directionLabel(t, kStockHistoryDirections[i]));
    defaultLineText_->setText(t.showingDefaultHistoryViewToday());
    noMatchTitle_->setText(t.noAdjustmentsMatchFilters());
    noMatchText_->setText(t.tryExpandingDateRangeOrClearingFilter());
}

// Gives the base class's refused state the name restricted and passes every other state through.
// Code that calls this method must compare with restricted, not with refused.
QString StockAdjustmentHistoryScreen::mode() const {
    const QString shown = ListPage::mode();
    return shown == QLatin1String("refused") ? QStringLiteral("restricted") : shown;
}

// Lists the products that the rows can be filtered by: stock-tracked goods, no services. The
// comparison heeds case, so Zinc comes before apple, and the stable sort leaves products of equal
// name in feed order.
std::vector<ProductEntity> StockAdjustmentHistoryScreen::productChoices() const {
    std::vector<ProductEntity> out;
    if (!products_.value().hasValue()) return out;
    for (const ProductEntity& p : products_.value().value())
        if (p.tracksStock && !p.isService) out.push_back(p);
    std::stable_sort(out.begin(), out.end(), [](const ProductEntity& a, const ProductEntity& b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return out;
}

// Takes names from all loaded products, not just productChoices(), so the row of a product that is
// no longer tracked still shows its name. A feed without a value leaves its map empty, and the
// cards fall back to the id.
StockHistoryNames StockAdjustmentHistoryScreen::names() const {
    StockHistoryNames n;
    if (products_.value().hasValue())
        for (const ProductEntity& p : products_.value().value()) n.products.insert(p.id, p.name);
    if (staff_.value().hasValue())
        for (const StaffEntity& s : staff_.value().value()) n.staff.insert(s.id, s.displayName);
    return n;
}

// Each call passes the current time, so the bounds of the chosen period are worked out afresh at
// every refresh and export. No loaded rows and no matching rows both give an empty result; callers
// that must tell them apart test the feed first.
std::vector<StockAdjustmentEntity> StockAdjustmentHistoryScreen::filteredRows() const {
    if (!rows_.value().hasValue()) return {};
    return applyStockHistoryFilter(rows_.value().value(), filter_, clock_->now());
}

// Brings the page in line with the feeds and filter_ in a fixed order: state of the feed,
// correction of the filter, controls, chips, and then the rows. The correction comes before the
// rest because the controls, chips and rows all read filter_.
void StockAdjustmentHistoryScreen::refreshContent() {
    if (!businessId()) return;
    const AppLocalizations& t = textsFor(this);
    if (!showState(
            rows_.value(), [&t](const QString& error) { return t.couldNotLoadHistory(error); },
            rows_.retry(container_), QStringLiteral("stockHistoryError"))) {
        return;
    }
    showContent();

    // A chosen product that is no longer offered is dropped without a word.
    const std::vector<ProductEntity> choices = productChoices();
    // This runs before the box is refilled, as findData() gives -1 for an id that is not among the
    // entries, and the box would then show no entry.
    if (filter_.productId &&
        std::none_of(choices.begin(), choices.end(),
                     [&](const ProductEntity& p) { return p.id == *filter_.productId; }))
        filter_.productId.reset();

    // The product box is rebuilt whole, since products can be added, renamed or withdrawn between
    // refreshes. filling_ covers both boxes until their index agrees with filter_ again; index 0
    // stands for no filter in each.
    filling_ = true;
    productBox_->clear();
    productBox_->addItem(t.allProducts());
    for (const ProductEntity& p : choices) productBox_->addItem(p.name, p.id);
    productBox_->setCurrentIndex(filter_.productId ? productBox_->findData(*filter_.productId) : 0);
    reasonBox_->setCurrentIndex(filter_.reasonCode ? reasonBox_->findData(*filter_.reasonCode) : 0);
    filling_ = false;
    for (int i = 0; i < 3; ++i)
        directionPills_[i]->setSelected(kStockHistoryDirections[i] == filter_.direction);
    for (int i = 0; i < 5; ++i) {
        rangePills_[i]->setLabel(rangeLabel(t, kStockHistoryRanges[i], filter_.customDays));
        rangePills_[i]->setSelected(kStockHistoryRanges[i] == filter_.range);
    }
    rebuildChips(t);

    const std::vector<StockAdjustmentEntity> rows = filteredRows();
    summary_->show(summarizeStockHistory(rows), t);
    heading_->setText(rows.empty() ? t.noMatchingRecords()
                                   : t.matchingRecords(qint64(rows.size())));
    noMatch_->setVisible(rows.empty());
    list_->setVisible(!rows.empty());
    const StockHistoryNames n = names();
    const int w = width();
    const int columns = w >= kThreeCardColumns ? 3 : w >= kTwoCardColumns ? 2 : 1;
    std::vector<QString> keys;
    for (const StockAdjustmentEntity& row : rows) keys.push_back(row.id);
    // The callback's index counts in the order of rows, as the keys do. It holds rows and n by
    // reference, so it is valid only during this refresh.
    list_->show(keys, columns, 141, [&](int i) {
        const StockAdjustmentEntity& row = rows[i];
        StockHistoryCardContent c;
        c.addition = row.quantityDelta > 0;
        // value() gives its second argument for an id the map lacks, here a label built from the
        // id itself, so a product or staff member missing from the feeds still gets a text on the
        // card.
        c.title = n.products.value(row.productId,
                                   t.productIdLabel(formatSaleIdForDisplay(row.productId)));
        c.quantity = signedUnits(row.quantityDelta);
        c.date = stockHistoryRowDate(row.createdAt);
        c.details.append({AppIcon::label, localizedStockAdjustmentReason(t, row.reasonCode)});
        if (row.userId)
            c.details.append(
                {AppIcon::person,
                 n.staff.value(*row.userId, t.staffIdLabel(formatSaleIdForDisplay(*row.userId)))});
        c.note = row.note ? row.note->trimmed() : QString();
        return c;
    });
}

// Replaces all chips with new ones made from the parts of filter_ that differ from the default.
// Stock out with the last 7 days gives two chips; closing both, one after the other, brings back
// the default line.
void StockAdjustmentHistoryScreen::rebuildChips(const AppLocalizations& t) {
    // An old chip is hidden at once but deleted later, through the event loop, because Qt may
    // still be delivering an event to it. Taking it out of the flow first keeps the new chips from
    // being laid out around it.
    for (QWidget* chip : chips_) {
        chipsFlow_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    chipCloses_.clear();
    const auto addChip = [&](const QString& label, std::function<void()> clear) {
        auto* chip = new QFrame(chipsHost_);
        chip->setObjectName(QStringLiteral("stockHistoryActiveChip"));
        chip->setStyleSheet(
            QStringLiteral("#stockHistoryActiveChip { border: 1px solid %1; "
                           "border-radius: 14px; }")
                .arg(container_.read(appThemeProvider).colorScheme.outlineVariant.name()));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        auto* text = new QLabel(label, chip);
        // Plain text keeps a product name that happens to contain markup from being formatted.
        text->setTextFormat(Qt::PlainText);
        text->setObjectName(QStringLiteral("stockHistoryActiveChipText"));
        row->addWidget(text);
        auto* close = new QToolButton(chip);
        close->setAutoRaise(true);
        close->setIcon(appIcon(AppIcon::close,
                               container_.read(appThemeProvider).colorScheme.onSurfaceVariant, 16));
        // The queued call waits for the event loop. Should the page be deleted meanwhile, clear
        // must not run, as it holds a bare pointer to the page. It is copied into the call, so it
        // outlives the chip.
        QPointer<StockAdjustmentHistoryScreen> self(this);
        // The chip goes away in the refresh its own click causes: run that after the click.
        connect(close, &QToolButton::clicked, this, [self, clear] {
            QMetaObject::invokeMethod(
                self.data(),
                [self, clear] {
                    if (self) clear();
                },
                Qt::QueuedConnection);
        });
        row->addWidget(close);
        chipsFlow_->addWidget(chip);
        // Qt leaves a child that is added to a visible parent hidden until it is shown explicitly.
        chip->show();
        chips_ << chip;
        chipCloses_ << close;
    };
    const StockHistoryNames n = names();
    // The product chip needs a known name; refreshContent() has by then dropped an id that is no
    // longer on offer.
    if (filter_.productId && n.products.contains(*filter_.productId))
        addChip(t.product() + QStringLiteral(": ") + n.products.value(*filter_.productId),
                [this] { setProductFilter(std::nullopt); });
    if (filter_.reasonCode)
        addChip(t.reason() + QStringLiteral(": ") +
                    localizedStockAdjustmentReason(t, *filter_.reasonCode),
                [this] { setReasonFilter(std::nullopt); });
    // All directions and the range of today are the defaults, so neither gets a chip, and closing
    // a chip sets just that part back.
    if (filter_.direction != StockHistoryDirection::all)
        addChip(t.direction() + QStringLiteral(": ") + directionLabel(t, filter_.direction),
                [this] { setDirection(StockHistoryDirection::all); });
    if (filter_.range != StockHistoryRange::today)
        addChip(t.range() + QStringLiteral(": ") + rangeLabel(t, filter_.range, filter_.customDays),
                [this] { setRange(StockHistoryRange::today); });
    chipsHost_->setVisible(!chips_.isEmpty());
    defaultLine_->setVisible(chips_.isEmpty());
}

// Reads the texts back from the widgets, so the result is what the page shows: one text for each
// chip, or the default line alone. The search goes by object name, which must stay the same as in
// rebuildChips().
QStringList StockAdjustmentHistoryScreen::activeFilterTexts() const {
    if (chips_.isEmpty()) return {defaultLineText_->text()};
    QStringList out;
    for (QWidget* chip : chips_)
        out << chip->findChild<QLabel*>(QStringLiteral("stockHistoryActiveChipText"))->text();
    return out;
}

QString StockAdjustmentHistoryScreen::listHeading() const { return heading_->text(); }

// An empty optional means all products. The box and the chip's close button both come through
// here, and the refresh sets the box to match, so neither has to update the other.
void StockAdjustmentHistoryScreen::setProductFilter(std::optional<QString> productId) {
    filter_.productId = std::move(productId);
    refreshContent();
}

// Works like setProductFilter(), except that the refresh does not check the code: it should be one
// of those in the box, or findData() finds nothing and no entry is shown.
void StockAdjustmentHistoryScreen::setReasonFilter(std::optional<QString> reasonCode) {
    filter_.reasonCode = std::move(reasonCode);
    refreshContent();
}

void StockAdjustmentHistoryScreen::setDirection(StockHistoryDirection direction) {
    filter_.direction = direction;
    refreshContent();
}

void StockAdjustmentHistoryScreen::setRange(StockHistoryRange range) {
    if (range == StockHistoryRange::custom) {
        pickCustomRange();
        return;
    }
    filter_.range = range;
    refreshContent();
}

void StockAdjustmentHistoryScreen::pickCustomRange() {
    const std::optional<StockHistoryDays> picked =
        pickStockCustomDays(container_, this, filter_, clock_->now());
    // Cancelling leaves range and days as they were and causes no refresh.
    if (!picked) return;
    filter_.customDays = picked;
    filter_.range = StockHistoryRange::custom;
    refreshContent();
}

void StockAdjustmentHistoryScreen::resetFilters() {
    filter_ = StockHistoryFilter();
    refreshContent();
}

void StockAdjustmentHistoryScreen::exportAs(StockHistoryExportFormat format) {
    // The mode is tested as well as the rows, so a page that shows a notice instead of its content
    // exports nothing.
    if (mode() != QLatin1String("content") || !rows_.value().hasValue()) return;
    const AppLocalizations& t = textsFor(this);
    const std::vector<StockAdjustmentEntity> rows = filteredRows();
    if (rows.empty()) {
        AppSnackBar::warning(this, container_, t.noRowsToExportForSelectedFilters());
        return;
    }
    // Both file builders take the name of the business, so an absent one ends the export with a
    // warning.
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    if (!business) {
        AppSnackBar::warning(this, container_, t.noBusinessSelected());
        return;
    }
    const StockHistoryNames n = names();
    const QString businessName = business->name;
    if (format == StockHistoryExportFormat::csv) {
        // The builder holds copies of the rows, names and this time, so later feed updates do not
        // reach the file. The CSV uses the time of the request, while the PDF builder is handed
        // its time by exportPdfFile().
        const QDateTime now = clock_->now();
        exportCsvFile(this, container_,
                      {[=, &t] { return stockAdjustmentHistoryCsv(businessName, rows, n, t, now); },
                       QStringLiteral("stock_adjustment_history_"),
                       t.stockAdjustmentHistory() + QStringLiteral(" · ") + t.export_(),
                       {}});
        return;
    }
    exportPdfFile(this, container_,
                  {[=, &t](const QDateTime& generatedAt) {
                       return stockAdjustmentHistoryPdf(businessName, rows, n, t, generatedAt);
                   },
                   QStringLiteral("stock_adjustment_history_"),
                   [](const AppLocalizations& texts) {
                       ExportFailureNotices notices = ExportFailureNotices::pdf(texts);
                       notices.serviceMissing = texts.pdfSharingNotReadyStopAndRunAgain();
                       return notices;
                   }});
}

void StockAdjustmentHistoryScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    relayout();
}

// Sets one or two columns from the width. The contents of main_ are put in again only when the
// column mode flips or main_ is still empty, as at the first call; margins and side width are set
// each time, since the padding can change too.
void StockAdjustmentHistoryScreen::relayout() {
    const int w = width();
    const bool two = w >= kTwoColumns;
    const bool changed = two != twoColumns_ || main_->count() == 0;
    twoColumns_ = two;
    const QMargins padding = screenPadding(this);
    columns_->setContentsMargins(padding.left(), padding.top(), padding.right(), 24);
    if (changed) {
        // removeWidget() takes the widgets out without deleting them. What is left is the stretch,
        // an item without a widget, which takeAt() hands over to be deleted; otherwise each flip
        // would add another stretch.
        for (QWidget* widget : {static_cast<QWidget*>(chipsBar_), static_cast<QWidget*>(heading_),
                                noMatch_, static_cast<QWidget*>(list_)})
            main_->removeWidget(widget);
        while (main_->count() > 0) delete main_->takeAt(0);
        for (QWidget* widget : {static_cast<QWidget*>(chipsBar_), static_cast<QWidget*>(heading_),
                                noMatch_, static_cast<QWidget*>(list_)})
            main_->addWidget(widget);
        main_->addStretch(1);
        columns_->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        columns_->setAlignment(sideHost_, two ? Qt::AlignTop : Qt::Alignment());
    }
    // Equal limits fix the side column at 320. When stacked, the limits go back to 0 and the Qt
    // maximum; leaving 320 in place would keep a narrow strip in a one-column page.
    sideHost_->setMinimumWidth(two ? 320 : 0);
    sideHost_->setMaximumWidth(two ? 320 : QWIDGETSIZE_MAX);
    // Card columns depend on the width, so a page with content is filled again. In other states
    // there are no cards to arrange.
    if (businessId() && mode() == QLatin1String("content")) refreshContent();
}

QWidget* createStockAdjustmentHistoryScreen(ProviderContainer& container, QWidget* parent) {
    return new StockAdjustmentHistoryScreen(container, parent);
}
