#include "features/sales/presentation/history/sales_list_screen.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/providers/clock_provider.h"
#include "core/providers/table_changes_provider.h"
#include "core/state/listen_into.h"
#include "core/sync/sync_service_provider.h"
#include "core/utils/english_dates.h"
#include "core/utils/money_format.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "features/expenses/providers/expense_repository_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/presentation/exports/sales_exports.h"
#include "features/sales/presentation/history/date_range_dialog.h"
#include "features/sales/presentation/history/sale_detail_screen.h"
#include "features/sales/presentation/history/sales_timeline_model.h"
#include "features/sales/presentation/transactions/transactions_list_screen.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/app_inline_error_text.h"
#include "shared/app_label.h"
#include "shared/button_label.h"
#include "shared/centred_box.h"
#include "shared/circular_progress_indicator.h"
#include "shared/flow_layout.h"
#include "shared/layout_breakpoints.h"
#include "shared/management_page.h"
#include "shared/pill_chip.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// What each status chip narrows to, in chip order: all, paid, partial, unpaid, outstanding.
const std::vector<std::vector<SalePaymentStatus>>& paymentStatusChoices() {
    static const std::vector<std::vector<SalePaymentStatus>> choices = {
        {},
        {SalePaymentStatus::paid},
        {SalePaymentStatus::partial},
        {SalePaymentStatus::unpaid},
        SaleListFilter::outstandingPaymentStatuses};
    return choices;
}

const QColor kExpenseColour(0xEF, 0x6C, 0x00);

QString cardDate(const QDateTime& at) {
    return formatEnglishDate(at, QStringLiteral("MMM d, yyyy \u00B7 HH:mm"));
}

// The first value a stream delivers, or its first error.
template <class T>
QFuture<T> firstValue(Stream<T> stream) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto subscription = std::make_shared<std::optional<StreamSubscription>>();
    auto done = std::make_shared<bool>(false);
    *subscription = stream.listen(
        [promise, done, subscription](const T& value) {
            if (*done) return;
            *done = true;
            promise->addResult(value);
            promise->finish();
            if (*subscription) (*subscription)->cancel();
        },
        [promise, done](std::exception_ptr error) {
            if (*done) return;
            *done = true;
            promise->setException(error);
            promise->finish();
        });
    if (*done && *subscription) (*subscription)->cancel();
    return promise->future();
}

}  // namespace

SalesListScreen::SalesListScreen(ProviderContainer& container,
                                 std::vector<SalePaymentStatus> initialPaymentStatuses,
                                 bool closable, QWidget* parent,
                                 SalesListExpenseScreens expenseScreens,
                                 SaleDetailScreens detailScreens)
    : QWidget(parent),
      container_(container),
      expenseScreens_(std::move(expenseScreens)),
      detailScreens_(std::move(detailScreens)),
      closable_(closable),
      clock_(container.read(clockProvider)),
      timerFactory_(startQtOneShotTimer),
      paymentStatuses_(std::move(initialPaymentStatuses)) {
    setObjectName(QStringLiteral("salesListScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& colors = theme.colorScheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    modes_ = new QStackedWidget(this);
    root->addWidget(modes_);

    noBusiness_ = new QWidget(modes_);
    auto* noBusinessColumn = new QVBoxLayout(noBusiness_);
    noBusinessColumn->addStretch(1);
    auto* store = new QLabel(noBusiness_);
    store->setPixmap(appIcon(AppIcon::store, colors.outline, 48).pixmap(48, 48));
    noBusinessColumn->addWidget(store, 0, Qt::AlignHCenter);
    noBusinessTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, noBusiness_);
    noBusinessTitle_->setObjectName(QStringLiteral("salesNoBusinessTitle"));
    noBusinessColumn->addWidget(noBusinessTitle_, 0, Qt::AlignHCenter);
    noBusinessText_ =
        makeLabel(theme, QString(), theme.textTheme.bodyMedium, noBusiness_, Tone::muted);
    noBusinessColumn->addWidget(noBusinessText_, 0, Qt::AlignHCenter);
    noBusinessColumn->addStretch(1);
    modes_->addWidget(noBusiness_);

    page_ = new ManagementPage(theme, modes_);
    page_->backButton()->setVisible(closable_);
    exportButton_ = new QToolButton(page_);
    exportButton_->setObjectName(QStringLiteral("salesExportButton"));
    exportButton_->setAutoRaise(true);
    exportButton_->setPopupMode(QToolButton::InstantPopup);
    exportButton_->setIcon(appIcon(AppIcon::share, colors.onSurface, 22));
    auto* exportMenu = new QMenu(exportButton_);
    exportPdf_ =
        exportMenu->addAction(appIcon(AppIcon::pictureAsPdf, colors.onSurface, 20), QString());
    exportPdf_->setObjectName(QStringLiteral("salesExportPdf"));
    exportCsv_ =
        exportMenu->addAction(appIcon(AppIcon::tableChart, colors.onSurface, 20), QString());
    exportCsv_->setObjectName(QStringLiteral("salesExportCsv"));
    connect(exportPdf_, &QAction::triggered, this, [this] { exportShown(SalesExportFormat::pdf); });
    connect(exportCsv_, &QAction::triggered, this, [this] { exportShown(SalesExportFormat::csv); });
    exportButton_->setMenu(exportMenu);
    page_->addTrailing(exportButton_);
    transactionsButton_ = new QToolButton(page_);
    transactionsButton_->setObjectName(QStringLiteral("salesTransactionsButton"));
    transactionsButton_->setAutoRaise(true);
    transactionsButton_->setIcon(appIcon(AppIcon::payments, colors.onSurface, 22));
    connect(transactionsButton_, &QToolButton::clicked, this, [this] {
        pushPage(this, createPaymentTransactionsScreen(container_, nullptr, detailScreens_));
    });
    page_->addTrailing(transactionsButton_);
    expensesButton_ = new QToolButton(page_);
    expensesButton_->setObjectName(QStringLiteral("salesExpensesButton"));
    expensesButton_->setAutoRaise(true);
    expensesButton_->setIcon(appIcon(AppIcon::receiptLong, colors.onSurface, 22));
    connect(expensesButton_, &QToolButton::clicked, this, [this] {
        QPointer<SalesListScreen> self(this);
        pushPage(this, expenseScreens_.list(container_), [self] {
            if (self) self->refresh();
        });
    });
    page_->addTrailing(expensesButton_);
    expensesButton_->setVisible(bool(expenseScreens_.list));
    addExpenseButton_ = new QToolButton(page_);
    addExpenseButton_->setObjectName(QStringLiteral("salesAddExpenseButton"));
    addExpenseButton_->setAutoRaise(true);
    addExpenseButton_->setIcon(appIcon(AppIcon::add, colors.onSurface, 22));
    connect(addExpenseButton_, &QToolButton::clicked, this, [this] {
        const auto business = container_.read(effectiveBusinessProvider);
        if (business) {
            expenseScreens_.edit(this, container_, business->id, business->currency, std::nullopt);
        }
    });
    page_->addTrailing(addExpenseButton_);
    addExpenseButton_->setVisible(bool(expenseScreens_.edit));
    if (!closable_) page_->addTrailing(new AppBarAccountSlot(page_));

    body_ = new QStackedWidget(page_);
    loadingView_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loadingView_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);

    auto* centred = new CentredBox(1440, body_);
    loadedView_ = centred;
    content_ = new QWidget(centred);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    centred->row()->addWidget(content_);
    panes_ = new QBoxLayout(QBoxLayout::LeftToRight, content_);
    panes_->setSpacing(16);
    side_ = new QScrollArea(content_);
    side_->setObjectName(QStringLiteral("salesFilterColumn"));
    side_->setWidgetResizable(true);
    side_->setFrameShape(QFrame::NoFrame);
    side_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sideInner = new QWidget(side_);
    sideColumn_ = new QVBoxLayout(sideInner);
    sideColumn_->setContentsMargins(0, 0, 0, 0);
    sideColumn_->addStretch(1);
    side_->setWidget(sideInner);
    panes_->addWidget(side_);
    auto* main = new QWidget(content_);
    mainColumn_ = new QVBoxLayout(main);
    mainColumn_->setContentsMargins(0, 0, 0, 0);
    mainColumn_->setSpacing(10);
    panes_->addWidget(main, 1);

    // The filter panel.
    filterCard_ = new QFrame(content_);
    filterCard_->setObjectName(QStringLiteral("salesFilterCard"));
    markAsCard(filterCard_);
    auto* filter = new QVBoxLayout(filterCard_);
    filter->setContentsMargins(14, 10, 10, 14);
    filter->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* tune = new QLabel(filterCard_);
    tune->setPixmap(appIcon(AppIcon::tune, colors.primary, 18).pixmap(18, 18));
    header->addWidget(tune);
    filterTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, filterCard_);
    filterTitle_->setFont(fontOf(theme.textTheme.titleMedium, true));
    header->addWidget(filterTitle_, 1);
    refreshSpinner_ = new CircularProgressIndicator(theme.colorScheme, 18, filterCard_);
    refreshSpinner_->setObjectName(QStringLiteral("salesRefreshSpinner"));
    header->addWidget(refreshSpinner_);
    refreshButton_ = new QToolButton(filterCard_);
    refreshButton_->setObjectName(QStringLiteral("salesRefreshButton"));
    refreshButton_->setAutoRaise(true);
    refreshButton_->setIcon(appIcon(AppIcon::refresh, colors.onSurfaceVariant, 20));
    connect(refreshButton_, &QToolButton::clicked, this, [this] { refresh(); });
    header->addWidget(refreshButton_);
    filter->addLayout(header);

    auto* periodHost = new QWidget;
    auto* periodFlow = new FlowLayout(periodHost);
    periodFlow->setWrapping(true);
    const HistoryPeriod periods[] = {HistoryPeriod::today, HistoryPeriod::week,
                                     HistoryPeriod::month, HistoryPeriod::custom};
    for (HistoryPeriod period : periods) {
        auto* chip = new PillChip(theme, PillChipLook::raised, QStringLiteral("salesPeriodChip"),
                                  periodHost);
        connect(chip, &QPushButton::clicked, this, [this, period] {
            if (period == HistoryPeriod::custom) {
                markChips();
                pickCustomDateRange();
            } else {
                setPeriod(period);
            }
        });
        periodFlow->addWidget(chip);
        periodChips_ << chip;
    }
    filter->addWidget(periodHost);

    search_ = new QLineEdit(filterCard_);
    search_->setObjectName(QStringLiteral("salesSearchField"));
    search_->setClearButtonEnabled(true);
    search_->addAction(appIcon(AppIcon::search, colors.onSurfaceVariant, 18),
                       QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuildRows(); });
    filter->addWidget(search_);

    cashierRow_ = new QWidget(filterCard_);
    auto* cashierColumn = new QVBoxLayout(cashierRow_);
    cashierColumn->setContentsMargins(0, 0, 0, 0);
    cashierBox_ = new QComboBox(cashierRow_);
    cashierBox_->setObjectName(QStringLiteral("salesCashierField"));
    connect(cashierBox_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = cashierBox_->itemData(index);
        setCashierFilter(data.isNull() ? std::nullopt : std::optional<QString>(data.toString()));
    });
    cashierColumn->addWidget(cashierBox_);
    staffProgress_ = new QProgressBar(cashierRow_);
    staffProgress_->setRange(0, 0);
    staffProgress_->setFixedHeight(2);
    staffProgress_->setTextVisible(false);
    cashierColumn->addWidget(staffProgress_);
    filter->addWidget(cashierRow_);

    customerRow_ = new QWidget(filterCard_);
    auto* customerColumn = new QVBoxLayout(customerRow_);
    customerColumn->setContentsMargins(0, 0, 0, 0);
    customerBox_ = new QComboBox(customerRow_);
    customerBox_->setObjectName(QStringLiteral("salesCustomerField"));
    connect(customerBox_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = customerBox_->itemData(index);
        setCustomerFilter(data.isNull() ? std::nullopt : std::optional<QString>(data.toString()));
    });
    customerColumn->addWidget(customerBox_);
    customerProgress_ = new QProgressBar(customerRow_);
    customerProgress_->setRange(0, 0);
    customerProgress_->setFixedHeight(2);
    customerProgress_->setTextVisible(false);
    customerColumn->addWidget(customerProgress_);
    filter->addWidget(customerRow_);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* group = new QButtonGroup(filterCard_);
    const std::optional<bool> refundStates[] = {std::nullopt, false, true};
    for (const std::optional<bool>& state : refundStates) {
        auto* segment = new QPushButton(filterCard_);
        segment->setObjectName(QStringLiteral("salesRefundSegment"));
        segment->setCheckable(true);
        setButtonVariant(segment, AppButtonVariant::outlined);
        segment->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; }"));
        group->addButton(segment);
        connect(segment, &QPushButton::clicked, this, [this, state] { setRefundFilter(state); });
        segments->addWidget(segment, 1);
        refundSegments_ << segment;
    }
    refundSegments_[2]->setIcon(appIcon(AppIcon::undo, colors.error, 16));
    filter->addLayout(segments);

    auto* statusHost = new QWidget;
    auto* statusFlow = new FlowLayout(statusHost);
    statusFlow->setWrapping(true);
    for (const std::vector<SalePaymentStatus>& statuses : paymentStatusChoices()) {
        auto* chip = new PillChip(theme, PillChipLook::raised, QStringLiteral("salesStatusChip"),
                                  statusHost);
        connect(chip, &QPushButton::clicked, this,
                [this, statuses] { setPaymentStatusFilter(statuses); });
        statusFlow->addWidget(chip);
        statusChips_ << chip;
    }
    filter->addWidget(statusHost);

    // The totals bar.
    totals_ = new QFrame(content_);
    totals_->setObjectName(QStringLiteral("salesTotalsBar"));
    markAsCard(totals_);
    auto* totalsRow = new QHBoxLayout(totals_);
    totalsRow->setContentsMargins(16, 12, 16, 12);
    totalsRow->setSpacing(16);
    auto block = [&](QWidget*& host, QLabel*& caption, QLabel*& figure, QLabel*& below, Tone tone) {
        host = new QWidget(totals_);
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        caption = makeLabel(theme, QString(), theme.textTheme.labelMedium, host, Tone::muted);
        column->addWidget(caption);
        figure = makeLabel(theme, QString(), theme.textTheme.headlineSmall, host, tone);
        figure->setFont(fontOf(theme.textTheme.headlineSmall, true));
        column->addWidget(figure);
        below = makeLabel(theme, QString(), theme.textTheme.bodySmall, host, Tone::muted);
        column->addWidget(below);
        totalsRow->addWidget(host);
    };
    QWidget* netBlock = nullptr;
    block(netBlock, netCaption_, net_, receipts_, Tone::normal);
    net_->setObjectName(QStringLiteral("salesNetSales"));
    receipts_->setObjectName(QStringLiteral("salesReceiptCount"));
    block(refundedBlock_, refundedCaption_, refundedTotal_, refundedCount_, Tone::error);
    refundedTotal_->setObjectName(QStringLiteral("salesRefundedTotal"));
    block(expensesBlock_, expensesCaption_, expensesTotal_, netAfter_, Tone::normal);
    expensesTotal_->setStyleSheet(QStringLiteral("color: %1;").arg(kExpenseColour.name()));
    expensesTotal_->setObjectName(QStringLiteral("salesExpensesTotal"));
    totalsRow->addStretch(1);

    // The timeline.
    model_ = new SalesTimelineModel(this);
    delegate_ = new SalesTimelineDelegate(theme, this);
    list_ = new QListView(content_);
    list_->setObjectName(QStringLiteral("salesTimeline"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(true);
    list_->setResizeMode(QListView::Adjust);
    list_->viewport()->setAutoFillBackground(false);
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { openEntry(index.row()); });

    empty_ = new QWidget(content_);
    empty_->setObjectName(QStringLiteral("salesEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(24, 40, 24, 40);
    auto* emptyIcon = new QLabel(empty_);
    emptyIcon->setPixmap(appIcon(AppIcon::receiptLong, colors.outline, 48).pixmap(48, 48));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, empty_);
    emptyTitle_->setObjectName(QStringLiteral("salesEmptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyText_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, empty_, Tone::muted);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);

    body_->addWidget(centred);
    page_->setBody(body_);
    modes_->addWidget(page_);

    authSubscription_ = container_.listen(
        authSessionProvider,
        [this](const std::optional<StaffEntity>*, const std::optional<StaffEntity>&) {
            retranslate();
            rebuildRows();
        });
    businessIdSubscription_ =
        container_.listen(effectiveBusinessIdProvider,
                          [this](const std::optional<QString>*, const std::optional<QString>&) {
                              onBusinessChanged();
                          });
    businessSubscription_ =
        container_.listen(effectiveBusinessProvider,
                          [this](const std::optional<BusinessEntity>*,
                                 const std::optional<BusinessEntity>&) { onBusinessChanged(); });
    onLanguageChanged(this, [this] {
        retranslate();
        rebuildRows();
    });
    relayout();
    retranslate();
    onBusinessChanged();
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

SalesListScreen::~SalesListScreen() {
    if (liveReload_) liveReload_->cancel();
}

std::optional<StaffEntity> SalesListScreen::me() const {
    return container_.read(authSessionProvider);
}

bool SalesListScreen::seesOnlyOwnSales() const {
    const auto member = me();
    return member && (member->role == StaffRole::cashier || member->role == StaffRole::waiter);
}

bool SalesListScreen::isManagerSignedIn() const {
    const auto member = me();
    return member && (member->role == StaffRole::admin || member->role == StaffRole::manager);
}

void SalesListScreen::retranslate() {
    const AppLocalizations& texts = textsFor(this);
    noBusinessTitle_->setText(texts.noBusinessSelected());
    noBusinessText_->setText(texts.selectABusinessFromTheDashboardToViewSales());
    page_->setTitle(texts.sales());
    page_->setSubtitle(width() >= 600
                           ? (seesOnlyOwnSales() ? texts.yourSales() : texts.receiptsAndExports())
                           : QString());
    const bool manager = isManagerSignedIn();
    exportButton_->setToolTip(texts.export_());
    exportPdf_->setText(texts.exportPdf());
    exportCsv_->setText(texts.exportCsv());
    const auto member = me();
    transactionsButton_->setVisible(member && member->role == StaffRole::cashier);
    transactionsButton_->setToolTip(texts.transactions());
    expensesButton_->setVisible(manager && bool(expenseScreens_.list));
    expensesButton_->setToolTip(texts.expenses2());
    addExpenseButton_->setVisible(manager && bool(expenseScreens_.edit));
    addExpenseButton_->setToolTip(texts.addExpense());
    filterTitle_->setText(texts.filters());
    refreshButton_->setToolTip(texts.refresh());
    const QString periodLabels[] = {texts.today(), texts.sevenDays(), texts.thirtyDays(),
                                    customPeriodChipLabel(customRange_)};
    for (int i = 0; i < periodChips_.size(); ++i) {
        periodChips_[i]->setLabel(
            periodLabels[i],
            i == 3 ? appIcon(AppIcon::dateRange,
                             container_.read(appThemeProvider).colorScheme.onSurface, 13)
                   : QIcon());
    }
    search_->setPlaceholderText(texts.searchReceiptNumber() + QStringLiteral(" (") +
                                texts.receiptNumberExample() + QLatin1Char(')'));
    search_->setToolTip(texts.searchReceiptNumber());
    cashierBox_->setToolTip(texts.cashier());
    customerBox_->setToolTip(texts.customer());
    const QString refundLabels[] = {texts.all(), texts.active(), texts.refunded()};
    for (int i = 0; i < refundSegments_.size(); ++i) {
        refundSegments_[i]->setText(buttonLabel(refundLabels[i]));
    }
    const QString statusLabels[] = {texts.all(), texts.paid(), texts.partial(), texts.unpaid(),
                                    texts.outstanding()};
    const AppIcon statusIcons[] = {AppIcon::receipt, AppIcon::checkCircle, AppIcon::payments,
                                   AppIcon::errorOutline, AppIcon::accountBalanceWallet};
    for (int i = 0; i < statusChips_.size(); ++i) {
        statusChips_[i]->setLabel(
            statusLabels[i],
            i == 0 ? QIcon()
                   : appIcon(statusIcons[i],
                             container_.read(appThemeProvider).colorScheme.onSurface, 13));
    }
    netCaption_->setText(texts.netSales());
    refundedCaption_->setText(texts.refunded());
    expensesCaption_->setText(texts.expenses());
    emptyTitle_->setText(texts.noSalesFound());
    emptyText_->setText(seesOnlyOwnSales() ? texts.tryDifferentDateOrRefundFilter()
                                           : texts.tryADifferentDateRangeOrRefundStatus());
    cashierRow_->setVisible(!seesOnlyOwnSales());
    markChips();
    refreshStaffBox();
    refreshCustomerBox();
}

void SalesListScreen::markChips() {
    const HistoryPeriod periods[] = {HistoryPeriod::today, HistoryPeriod::week,
                                     HistoryPeriod::month, HistoryPeriod::custom};
    for (int i = 0; i < periodChips_.size(); ++i)
        periodChips_[i]->setSelected(periods[i] == period_);
    const std::optional<bool> refundStates[] = {std::nullopt, false, true};
    for (int i = 0; i < refundSegments_.size(); ++i) {
        refundSegments_[i]->setChecked(refundStates[i] == refunded_);
    }
    const auto& choices = paymentStatusChoices();
    for (int i = 0; i < statusChips_.size(); ++i) {
        statusChips_[i]->setSelected(choices[size_t(i)] == paymentStatuses_ ||
                                     (i == 0 && std::find(choices.begin() + 1, choices.end(),
                                                          paymentStatuses_) == choices.end()));
    }
}

void SalesListScreen::onBusinessChanged() {
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    if (!businessId || !business) {
        subscribeBusiness(std::nullopt);
        // A load still running belongs to the business that is gone.
        ++loadGeneration_;
        modes_->setCurrentWidget(noBusiness_);
        return;
    }
    modes_->setCurrentWidget(page_);
    if (businessId != businessId_) {
        const bool first = !businessId_.has_value() && loadGeneration_ == 0;
        subscribeBusiness(businessId);
        // Rows of another business must not stay on screen: load the new one at once.
        if (!first) load();
    }
    rebuildRows();
}

void SalesListScreen::subscribeBusiness(const std::optional<QString>& businessId) {
    if (businessId == businessId_) return;
    businessId_ = businessId;
    salesSubscription_ = {};
    expensesSubscription_ = {};
    staffSubscription_ = {};
    customersSubscription_ = {};
    staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    customers_ = AsyncValue<std::vector<CustomerEntity>>::loading();
    if (!businessId) return;
    // The rows on screen are the period's own; these only say that they may have changed.
    const auto reloadOnChange = [this](const AsyncValue<int64_t>*,
                                       const AsyncValue<int64_t>& next) {
        if (next.hasValue() && !next.isLoading()) scheduleLiveReload();
    };
    salesSubscription_ =
        container_.listen(tableChangesProvider(QStringLiteral("sales")), reloadOnChange);
    expensesSubscription_ =
        container_.listen(tableChangesProvider(QStringLiteral("expenses")), reloadOnChange);
    staffSubscription_ =
        container_.listen(staffForBusinessProvider(*businessId),
                          [this](const AsyncValue<std::vector<StaffEntity>>*,
                                 const AsyncValue<std::vector<StaffEntity>>& next) {
                              staff_ = next;
                              refreshStaffBox();
                              if (next.hasValue() && !seesOnlyOwnSales() && cashier_ &&
                                  *cashier_ != SaleListFilter::noUserMarker) {
                                  const auto& members = next.value();
                                  const bool listed = std::any_of(
                                      members.begin(), members.end(),
                                      [this](const StaffEntity& m) { return m.id == *cashier_; });
                                  if (!listed) setCashierFilter(std::nullopt);
                              }
                              rebuildRows();
                          });
    staff_ = container_.read(staffForBusinessProvider(*businessId));
    customersSubscription_ = listenInto(container_, customersForBusinessProvider(*businessId),
                                        customers_, [this] { refreshCustomerBox(); });
    refreshStaffBox();
    refreshCustomerBox();
}

void SalesListScreen::refreshStaffBox() {
    const AppLocalizations& texts = textsFor(this);
    cashierBox_->clear();
    cashierBox_->addItem(texts.allUsers(), QVariant());
    cashierBox_->addItem(texts.unknownNoUser(), SaleListFilter::noUserMarker);
    if (staff_.hasValue()) {
        for (const StaffEntity& member : staff_.value()) {
            cashierBox_->addItem(member.displayName, member.id);
        }
    }
    const int index = cashier_ ? cashierBox_->findData(*cashier_) : 0;
    cashierBox_->setCurrentIndex(index < 0 ? 0 : index);
    staffProgress_->setVisible(staff_.isLoading() && !staff_.hasValue());
    if (staffError_) {
        staffError_->deleteLater();
        staffError_ = nullptr;
    }
    if (staff_.hasError() && !staff_.hasValue()) {
        staffError_ = new AppInlineErrorText(
            container_.read(appThemeProvider),
            texts.couldNotLoadStaff(userFacingErrorText(staff_.error())), cashierRow_);
        cashierRow_->layout()->addWidget(staffError_);
    }
}

void SalesListScreen::refreshCustomerBox() {
    const AppLocalizations& texts = textsFor(this);
    customerBox_->clear();
    customerBox_->addItem(texts.allCustomers(), QVariant());
    const bool listed = customers_.hasValue() && !customers_.value().empty();
    if (listed) {
        for (const CustomerEntity& customer : customers_.value()) {
            QString label = customer.name;
            if (customer.phone && !customer.phone->isEmpty()) {
                label += QStringLiteral(" · ") + *customer.phone;
            }
            customerBox_->addItem(label, customer.id);
        }
    }
    const int index = customer_ ? customerBox_->findData(*customer_) : 0;
    customerBox_->setCurrentIndex(index < 0 ? 0 : index);
    customerBox_->setVisible(listed);
    customerProgress_->setVisible(customers_.isLoading() && !customers_.hasValue());
    customerRow_->setVisible(listed || customerProgress_->isVisibleTo(customerRow_));
}

SaleListFilter SalesListScreen::buildFilter() const {
    SaleListFilter filter;
    const HistoryPeriodBounds bounds = historyPeriodBounds(period_, customRange_, clock_->now());
    filter.from = bounds.from;
    filter.to = bounds.to;
    const auto member = me();
    if (seesOnlyOwnSales()) {
        filter.userId = member->id;
    } else {
        filter.userId = cashier_;
    }
    filter.refunded = refunded_;
    filter.paymentStatuses = paymentStatuses_;
    filter.customerId = customer_;
    return filter;
}

QFuture<void> SalesListScreen::load(bool showLoading) {
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    if (!businessId) return QtFuture::makeReadyFuture();
    const int generation = ++loadGeneration_;
    if (showLoading) {
        loading_ = true;
        error_.reset();
        showBody();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto fail = [this, generation, promise](std::exception_ptr error) {
        if (generation == loadGeneration_) {
            error_ = userFacingErrorText(error);
            loading_ = false;
            showBody();
        }
        promise->finish();
    };
    try {
        const SaleListFilter filter = buildFilter();
        auto sales = container_.read(salesRepositoryProvider);
        whenFinished(
            sales->listSalesFiltered(*businessId, filter), this,
            [this, generation, promise, fail, filter, businessId](auto done) {
                std::vector<SaleEntity> rows;
                try {
                    // Moved out, not copied: a month of a busy shop is thousands of sales.
                    rows = done.takeResult();
                } catch (...) {
                    fail(std::current_exception());
                    return;
                }
                auto apply = [this, generation, promise](std::vector<SaleEntity> sales,
                                                         std::vector<ExpenseEntity> expenses) {
                    if (generation == loadGeneration_) {
                        sales_ = std::move(sales);
                        expenses_ = std::move(expenses);
                        loading_ = false;
                        showBody();
                    }
                    promise->finish();
                };
                if (!isManagerSignedIn()) {
                    apply(std::move(rows), {});
                    return;
                }
                try {
                    auto repo = container_.read(expenseRepositoryProvider);
                    whenFinished(firstValue(repo->watchByBusiness(*businessId)), this,
                                 [rows = std::move(rows), apply, fail, filter](auto f) mutable {
                                     try {
                                         apply(std::move(rows),
                                               expensesInPeriod(f.result(), filter));
                                     } catch (...) {
                                         fail(std::current_exception());
                                     }
                                 });
                } catch (...) {
                    fail(std::current_exception());
                }
            });
    } catch (...) {
        fail(std::current_exception());
    }
    return promise->future();
}

QFuture<void> SalesListScreen::refresh() {
    if (refreshing_) return QtFuture::makeReadyFuture();
    refreshing_ = true;
    showBody();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Sales made on other devices arrive with one sync pass; the engine reports its own
    // outcomes, so whatever happens here the list shows the local data.
    QFuture<void> pass;
    try {
        const std::shared_ptr<SyncEngine> engine = container_.read(syncServiceProvider);
        engine->clearRetryBackoff();
        pass = engine->runOnce();
    } catch (...) {
        pass = QtFuture::makeReadyFuture();
    }
    QPointer<SalesListScreen> self(this);
    whenFinished(pass, this, [this, promise](QFuture<void>) {
        whenFinished(load(), this, [this, promise](QFuture<void>) {
            refreshing_ = false;
            showBody();
            promise->finish();
        });
    });
    return promise->future();
}

void SalesListScreen::scheduleLiveReload() {
    if (liveReload_) liveReload_->cancel();
    QPointer<SalesListScreen> self(this);
    liveReload_ = timerFactory_(kLiveReloadDelay, [self] {
        if (self) self->load(false);
    });
}

void SalesListScreen::setPeriod(HistoryPeriod period) {
    period_ = period;
    markChips();
    load();
}

void SalesListScreen::pickCustomDateRange() {
    QPointer<SalesListScreen> self(this);
    pickHistoryDateRange(container_.read(appThemeProvider), this, customRange_, clock_->now(),
                         [self](std::optional<HistoryDateRange> range) {
                             if (!self || !range) return;
                             self->setCustomRange(*range);
                         });
}

void SalesListScreen::setCustomRange(HistoryDateRange range) {
    customRange_ = range;
    period_ = HistoryPeriod::custom;
    retranslate();
    load();
}

void SalesListScreen::setCashierFilter(std::optional<QString> cashier) {
    cashier_ = std::move(cashier);
    refreshStaffBox();
    load();
}

void SalesListScreen::setCustomerFilter(std::optional<QString> customer) {
    customer_ = std::move(customer);
    refreshCustomerBox();
    load();
}

void SalesListScreen::setRefundFilter(std::optional<bool> refunded) {
    refunded_ = refunded;
    markChips();
    load();
}

void SalesListScreen::setPaymentStatusFilter(std::vector<SalePaymentStatus> statuses) {
    paymentStatuses_ = std::move(statuses);
    markChips();
    load();
}

void SalesListScreen::setSearchText(const QString& text) { search_->setText(text); }

bool SalesListScreen::totalsShown() const {
    return isManagerSignedIn() && !loading_ && !error_ && !view_.timeline.empty();
}

QFuture<void> SalesListScreen::exportShown(SalesExportFormat format) {
    const auto business = container_.read(effectiveBusinessProvider);
    if (!business) return QtFuture::makeReadyFuture();
    SalesExportInput input;
    input.business = *business;
    input.sales = view_.shownSales;
    input.expenses = view_.shownExpenses;
    for (const auto& [id, name] : staffNames()) input.staffNames.insert(id, name);
    if (const auto member = me()) input.signedInName = member->displayName;
    return exportSales(this, container_, format, std::move(input));
}

std::map<QString, QString> SalesListScreen::staffNames() const {
    std::map<QString, QString> names;
    if (staff_.hasValue()) {
        for (const StaffEntity& member : staff_.value()) names[member.id] = member.displayName;
    }
    if (const auto member = me()) names[member->id] = member->displayName;
    return names;
}

void SalesListScreen::showBody() {
    refreshButton_->setEnabled(!refreshing_ && !loading_);
    refreshButton_->setVisible(!refreshing_ && !loading_);
    refreshSpinner_->setVisible(refreshing_ || loading_);
    if (loading_) {
        body_->setCurrentWidget(loadingView_);
        return;
    }
    if (error_) {
        errorHost_->showError(
            container_.read(appThemeProvider), *error_, [this] { load(); },
            QStringLiteral("salesErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    body_->setCurrentWidget(loadedView_);
    rebuildRows();
}

void SalesListScreen::rebuildRows() {
    view_ = buildSalesHistoryView(sales_, expenses_, search_->text());
    const AppLocalizations& texts = textsFor(this);
    const auto business = container_.read(effectiveBusinessProvider);
    const QString currency = business ? business->currency : QStringLiteral("USD");
    const std::map<QString, QString> names = staffNames();
    std::vector<SalesTimelineModel::Row> rows;
    rows.reserve(view_.timeline.size());
    for (const SalesTimelineEntry& entry : view_.timeline) {
        SalesTimelineModel::Row row;
        if (entry.sale) {
            const SaleEntity& sale = *entry.sale;
            row.title = QStringLiteral("Sale #") + sale.saleNumber;
            row.amount = formatMoney(currency, sale.finalAmount);
            row.date = cardDate(sale.createdAt);
            row.tags << localizedPaymentMethodName(texts, sale.paymentMethod);
            if (sale.userId) {
                auto it = names.find(*sale.userId);
                row.tags << (it != names.end() ? it->second : texts.unknown());
            }
            row.saleId = sale.id;
            if (sale.refundedAt) {
                row.kind = QStringLiteral("refunded");
                row.badge = texts.refunded();
            } else {
                row.kind = QStringLiteral("sale");
                if (sale.saleType == SaleType::credit &&
                    sale.paymentStatus != SalePaymentStatus::paid) {
                    row.status = sale.paymentStatus;
                    row.badge = sale.paymentStatus == SalePaymentStatus::partial ? texts.partial()
                                                                                 : texts.unpaid();
                }
            }
        } else {
            const ExpenseEntity& expense = *entry.expense;
            row.kind = QStringLiteral("expense");
            row.title = expense.category;
            row.amount = QStringLiteral("-") + formatMoney(currency, expense.amount);
            row.date = cardDate(expense.expenseDate);
            if (expense.paymentMethod) {
                row.tags << localizedPaymentMethodName(texts, *expense.paymentMethod);
            }
            row.firstTagIsMethod = expense.paymentMethod.has_value();
            if (expense.note && !expense.note->isEmpty()) row.tags << *expense.note;
            row.expense = expense;
        }
        rows.push_back(std::move(row));
    }
    model_->setRows(std::move(rows));
    const bool empty = view_.timeline.empty();
    list_->setVisible(!empty);
    empty_->setVisible(empty);

    const bool showTotals = totalsShown();
    totals_->setVisible(showTotals);
    if (showTotals) {
        const SalesHistoryTotals& t = view_.totals;
        net_->setText(formatMoney(currency, t.netSales));
        receipts_->setText(countWithNoun(t.receiptCount, QStringLiteral("receipt")));
        refundedBlock_->setVisible(t.refundedCount > 0);
        refundedTotal_->setText(formatMoney(currency, t.refundedTotal));
        refundedCount_->setText(countWithNoun(t.refundedCount, QStringLiteral("sale")));
        expensesBlock_->setVisible(t.expensesTotal > 0);
        expensesTotal_->setText(QStringLiteral("-") + formatMoney(currency, t.expensesTotal));
        netAfter_->setText(QStringLiteral("Net after: ") +
                           formatMoney(currency, t.netSales - t.expensesTotal));
    }
}

QString SalesListScreen::totalsText() const {
    if (!totals_->isVisibleTo(this)) return QString();
    QStringList parts{net_->text(), receipts_->text()};
    if (refundedBlock_->isVisibleTo(this))
        parts << refundedTotal_->text() << refundedCount_->text();
    if (expensesBlock_->isVisibleTo(this)) parts << expensesTotal_->text() << netAfter_->text();
    return parts.join(QStringLiteral(" | "));
}

void SalesListScreen::openEntry(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const SalesTimelineModel::Row& entry = model_->row(row);
    if (!entry.saleId.isEmpty()) {
        openSaleDetail(this, container_, entry.saleId, detailScreens_);
        return;
    }
    if (entry.expense && expenseScreens_.edit) {
        const auto business = container_.read(effectiveBusinessProvider);
        if (!business) return;
        QPointer<SalesListScreen> self(this);
        whenFinished(expenseScreens_.edit(this, container_, entry.expense->businessId,
                                          business->currency, *entry.expense),
                     this, [self](QFuture<void>) {
                         if (self) self->load();
                     });
    }
}

bool SalesListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) placeCells();
    return QWidget::eventFilter(watched, event);
}

void SalesListScreen::placeCells() {
    const int gap = columns_ == 2 ? 12 : 10;
    delegate_->setGap(gap);
    const int viewport = list_->viewport()->width();
    // A wrapping list lays its rows out in its whole inner width less the style's scroll bar
    // extent, whether a bar shows or not (and the style sheet's bar is narrower than that):
    // two cells must fit in that width, a hair under half of it.
    const int extent =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_->verticalScrollBar());
    const int rowWidth = std::min(viewport, list_->maximumViewportSize().width() - extent);
    const int cell = columns_ == 2 ? (rowWidth - 2) / 2 : viewport;
    delegate_->setCells(cell, columns_);
    list_->setFlow(columns_ == 2 ? QListView::LeftToRight : QListView::TopToBottom);
    list_->setWrapping(columns_ == 2);
    list_->setGridSize(QSize(cell, 118 + gap));
    // The uniform size is cached from the first row: a new cell width must reach it.
    list_->setUniformItemSizes(false);
    list_->setUniformItemSizes(true);
    list_->doItemsLayout();
}

void SalesListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void SalesListScreen::relayout() {
    const int w = width();
    const bool wide = w >= kWide;
    const int sideWidth = w >= kWideSide ? 360 : 320;
    const QMargins padding = screenPadding(w);
    const int contentWidth = std::min(w, 1440);
    const int listWidth =
        wide ? contentWidth - sideWidth - 16 - padding.left() - padding.right() : contentWidth;
    const int columns = wide && listWidth >= kGrid ? 2 : 1;
    const bool changed = !laidOut_ || wide != wide_;
    laidOut_ = true;
    wide_ = wide;
    columns_ = columns;
    panes_->setContentsMargins(padding.left(), padding.top(), padding.right(), 16);
    side_->setFixedWidth(sideWidth);
    if (changed) {
        for (QWidget* widget : {static_cast<QWidget*>(filterCard_), static_cast<QWidget*>(totals_),
                                static_cast<QWidget*>(list_), empty_}) {
            sideColumn_->removeWidget(widget);
            mainColumn_->removeWidget(widget);
        }
        if (wide) {
            sideColumn_->insertWidget(0, filterCard_);
            mainColumn_->addWidget(totals_);
            mainColumn_->addWidget(list_, 1);
            mainColumn_->addWidget(empty_, 1);
        } else {
            mainColumn_->addWidget(filterCard_);
            mainColumn_->addWidget(totals_);
            mainColumn_->addWidget(list_, 1);
            mainColumn_->addWidget(empty_, 1);
        }
        side_->setVisible(wide);
    }
    placeCells();
    if (modes_->currentWidget() == page_) retranslate();
}
