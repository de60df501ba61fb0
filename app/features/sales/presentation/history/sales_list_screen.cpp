/*
 * Builds and runs the sales history window: a filter card, a totals bar and a timeline of sales
 * and expenses, arranged in one column or two by width. User actions only call setters, load() or
 * refresh() on the presenter, which holds the filters and data; its signals come back through
 * bindPresenter() to the methods that redraw. Widgets are created without text and filled by
 * retranslate(), so that must run once after construction and again when the language or role
 * changes. The shown page is chosen in two steps, business or none by showMode(), then loading,
 * error or content by showBody().
 */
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
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/utils/money_format.h"
#include "core/utils/when_finished.h"
#include "features/sales/presentation/exports/sales_exports.h"
#include "features/sales/presentation/history/date_range_dialog.h"
#include "features/sales/presentation/history/sale_detail_screen.h"
#include "features/sales/presentation/history/sales_timeline_model.h"
#include "features/sales/presentation/history/sales_timeline_rows.h"
#include "features/sales/presentation/reports/list_view_cells.h"
#include "features/sales/presentation/transactions/transactions_list_screen.h"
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
#include "shared/layout_start_text.h"
#include "shared/management_page.h"
#include "shared/menu_in_window.h"
#include "shared/pill_chip.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// What each status chip narrows to, in chip order: all, paid, partial, unpaid, outstanding.
const std::vector<std::vector<SalePaymentStatus>>& paymentStatusChoices() {
    // Built once, on first use. The order is a contract: retranslate() takes labels and icons by
    // the same index and markFilters() compares the filter with the entry at each chip's index.
    // The empty list comes first because an empty filter means every sale, so a new chip needs a
    // label and an icon at the same position.
    static const std::vector<std::vector<SalePaymentStatus>> choices = {
        {},
        {SalePaymentStatus::paid},
        {SalePaymentStatus::partial},
        {SalePaymentStatus::unpaid},
        SaleListFilter::outstandingPaymentStatuses};
    return choices;
}

const QColor kExpenseColour(0xEF, 0x6C, 0x00);

// Sets no tooltip and adds the button to no bar: callers place it with addTrailing(), and
// retranslate() sets the tooltip once a language is known.
QToolButton* appBarButton(const AppTheme& theme, AppIcon icon, const QString& name,
                          QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(appIcon(icon, theme.colorScheme.onSurface, 22));
    return button;
}

}  // namespace

// The order of building matters. The presenter is created in the initialiser list because the
// period chips read its model; page_ must exist before its app bar buttons and body_, and
// buildPanes() creates content_, which is the parent of the filter card, the totals, the list and
// the empty state.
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
      presenter_(new SalesHistoryPresenter(container, std::move(initialPaymentStatuses), this)) {
    setObjectName(QStringLiteral("salesListScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    modes_ = new QStackedWidget(this);
    root->addWidget(modes_);
    modes_->addWidget(buildNoBusinessPage(theme));

    page_ = new ManagementPage(theme, modes_);
    page_->backButton()->setVisible(closable_);
    buildAppBarActions(theme);
    body_ = new QStackedWidget(page_);
    // The first page added to a QStackedWidget becomes current, so the loading page shows until
    // showBody() first switches it.
    loadingView_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loadingView_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
    body_->addWidget(buildPanes());
    // These four are only children of content_ at this point and sit in no layout. relayout() puts
    // them into the side or main column, so each has to exist before it is called.
    filterCard_ = buildFilterCard(theme);
    totals_ = buildTotalsBar(theme);
    list_ = buildTimeline(theme);
    empty_ = buildEmptyState(theme);
    page_->setBody(body_);
    modes_->addWidget(page_);

    // Here modes_ still shows the no-business page, which was added first, so relayout() skips its
    // own retranslate() and the explicit call fills the texts. showMode() then picks the page that
    // fits the presenter.
    bindPresenter();
    relayout();
    retranslate();
    showMode();
}

// The equal stretches above and below keep the icon and the two labels in the vertical middle. The
// labels stay empty until retranslate().
QWidget* SalesListScreen::buildNoBusinessPage(const AppTheme& theme) {
    noBusiness_ = new QWidget(modes_);
    auto* column = new QVBoxLayout(noBusiness_);
    column->addStretch(1);
    auto* store = new QLabel(noBusiness_);
    store->setPixmap(appIcon(AppIcon::store, theme.colorScheme.outline, 48).pixmap(48, 48));
    column->addWidget(store, 0, Qt::AlignHCenter);
    noBusinessTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, noBusiness_);
    noBusinessTitle_->setObjectName(QStringLiteral("salesNoBusinessTitle"));
    column->addWidget(noBusinessTitle_, 0, Qt::AlignHCenter);
    noBusinessText_ =
        makeLabel(theme, QString(), theme.textTheme.bodyMedium, noBusiness_, Tone::muted);
    column->addWidget(noBusinessText_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return noBusiness_;
}

// Creates all the buttons whatever the role, so a change of member only needs retranslate() to
// show or hide them and never rebuilds the bar.
void SalesListScreen::buildAppBarActions(const AppTheme& theme) {
    const AppColorScheme& colors = theme.colorScheme;
    exportButton_ = appBarButton(theme, AppIcon::share, QStringLiteral("salesExportButton"), page_);
    // With InstantPopup a press opens the menu at once; the button has no action of its own, and
    // exporting starts from one of the two entries.
    exportButton_->setPopupMode(QToolButton::InstantPopup);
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
    keepMenuInsideWindow(exportMenu, exportButton_);
    page_->addTrailing(exportButton_);

    transactionsButton_ =
        appBarButton(theme, AppIcon::payments, QStringLiteral("salesTransactionsButton"), page_);
    connect(transactionsButton_, &QToolButton::clicked, this, [this] {
        pushPage(this, createPaymentTransactionsScreen(container_, nullptr, detailScreens_));
    });
    page_->addTrailing(transactionsButton_);

    expensesButton_ =
        appBarButton(theme, AppIcon::receiptLong, QStringLiteral("salesExpensesButton"), page_);
    connect(expensesButton_, &QToolButton::clicked, this, [this] {
        // The callback handed to pushPage() can outlive this screen and its presenter. The
        // QPointer turns null when the presenter is destroyed, so the refresh is then skipped.
        QPointer<SalesHistoryPresenter> presenter(presenter_);
        pushPage(this, expenseScreens_.list(container_), [presenter] {
            if (presenter) presenter->refresh();
        });
    });
    page_->addTrailing(expensesButton_);
    // Calling an empty std::function throws std::bad_function_call, and the click handler does not
    // test for it: hiding the button is what prevents the call. retranslate() repeats this
    // condition and adds the role to it, so keep both in step.
    expensesButton_->setVisible(bool(expenseScreens_.list));

    addExpenseButton_ =
        appBarButton(theme, AppIcon::add, QStringLiteral("salesAddExpenseButton"), page_);
    connect(addExpenseButton_, &QToolButton::clicked, this, [this] {
        // The business is read at the click, not when the button is built, so the new expense gets
        // the id and currency of the business current at that moment. std::nullopt as the last
        // argument means there is no existing expense to edit.
        const auto business = presenter_->business();
        if (business) {
            expenseScreens_.edit(this, container_, business->id, business->currency, std::nullopt);
        }
    });
    page_->addTrailing(addExpenseButton_);
    addExpenseButton_->setVisible(bool(expenseScreens_.edit));
    // The account slot goes last in the bar and only on a screen that cannot be closed, the same
    // flag that hides the back button.
    if (!closable_) page_->addTrailing(new AppBarAccountSlot(page_));
}

// Creates the side and main scroll areas with empty columns and leaves filling them to relayout().
// The main area has the stretch, so it takes the width that the fixed-width side column leaves.
QWidget* SalesListScreen::buildPanes() {
    // relayout() uses the same 1440 when it works out the list's width, so change both together or
    // the choice between one and two columns will rest on a wrong width.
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
    // This stretch keeps the filter card at the top of a tall window. relayout() therefore inserts
    // the card at index 0, ahead of the stretch, instead of appending it.
    sideColumn_->addStretch(1);
    side_->setWidget(sideInner);
    panes_->addWidget(side_);
    // Narrow, the filter card, the totals and the cards scroll as one column; wide, only the
    // cards scroll, beside the filter column.
    mainScroll_ = new QScrollArea(content_);
    mainScroll_->setObjectName(QStringLiteral("salesMainColumn"));
    mainScroll_->setWidgetResizable(true);
    mainScroll_->setFrameShape(QFrame::NoFrame);
    mainScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* main = new QWidget(mainScroll_);
    mainColumn_ = new QVBoxLayout(main);
    mainColumn_->setContentsMargins(0, 0, 0, 0);
    mainColumn_->setSpacing(10);
    mainScroll_->setWidget(main);
    panes_->addWidget(mainScroll_, 1);
    return centred;
}

QFrame* SalesListScreen::buildFilterCard(const AppTheme& theme) {
    auto* card = new QFrame(content_);
    card->setObjectName(QStringLiteral("salesFilterCard"));
    markAsCard(card);
    // Set before the rows are built, because the helpers called below use filterCard_ as the
    // parent of their widgets; waiting for the constructor to assign the return value would be too
    // late.
    filterCard_ = card;
    auto* filter = new QVBoxLayout(card);
    filter->setContentsMargins(14, 10, 10, 14);
    filter->setSpacing(10);
    filter->addLayout(buildFilterHeader(theme));
    filter->addWidget(buildPeriodChips(theme));
    filter->addWidget(buildSearchField(theme));
    cashierRow_ = buildPickerRow(cashierBox_, staffProgress_, QStringLiteral("salesCashierField"),
                                 &SalesHistoryPresenter::setCashierFilter);
    filter->addWidget(cashierRow_);
    customerRow_ =
        buildPickerRow(customerBox_, customerProgress_, QStringLiteral("salesCustomerField"),
                       &SalesHistoryPresenter::setCustomerFilter);
    filter->addWidget(customerRow_);
    filter->addLayout(buildRefundSegments(theme));
    filter->addWidget(buildStatusChips(theme));
    return card;
}

// The spinner and the refresh button share the end of the header: showBody() shows one and hides
// the other, so a second refresh cannot be started from here while one is running.
QLayout* SalesListScreen::buildFilterHeader(const AppTheme& theme) {
    auto* header = new QHBoxLayout;
    auto* tune = new QLabel(filterCard_);
    tune->setPixmap(appIcon(AppIcon::tune, theme.colorScheme.primary, 18).pixmap(18, 18));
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
    refreshButton_->setIcon(appIcon(AppIcon::refresh, theme.colorScheme.onSurfaceVariant, 20));
    connect(refreshButton_, &QToolButton::clicked, presenter_, [this] { presenter_->refresh(); });
    header->addWidget(refreshButton_);
    return header;
}

QWidget* SalesListScreen::buildPeriodChips(const AppTheme& theme) {
    auto* host = new QWidget(filterCard_);
    auto* flow = new FlowLayout(host);
    flow->setWrapping(true);
    // The index is the link between a chip and the period model. showFilters() and markFilters()
    // walk periodChips_ with it, so chips must be appended in the model's order.
    for (int i = 0; i < presenter_->periods().chipCount(); ++i) {
        auto* chip =
            new PillChip(theme, PillChipLook::raised, QStringLiteral("salesPeriodChip"), host);
        connect(chip, &QPushButton::clicked, this, [this, i] {
            // A click on the picker chip changes no filter by itself. markFilters() first puts the
            // selection back to the period still in force, so the chips stay right if the picker
            // is cancelled; the filter moves only when a range comes back.
            if (presenter_->periods().chipOpensPicker(i)) {
                markFilters();
                pickCustomDateRange();
            } else {
                presenter_->setPeriod(presenter_->periods().chipPeriod(i));
            }
        });
        flow->addWidget(chip);
        periodChips_ << chip;
    }
    return host;
}

QWidget* SalesListScreen::buildSearchField(const AppTheme& theme) {
    auto* box = new QWidget(filterCard_);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    searchLabel_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, box, Tone::muted);
    searchLabel_->setObjectName(QStringLiteral("salesSearchLabel"));
    column->addWidget(searchLabel_);
    search_ = new QLineEdit(box);
    search_->setObjectName(QStringLiteral("salesSearchField"));
    search_->setClearButtonEnabled(true);
    search_->addAction(appIcon(AppIcon::search, theme.colorScheme.onSurfaceVariant, 18),
                       QLineEdit::LeadingPosition);
    // textChanged also fires for setText(), so a text written by showFilters() reaches the
    // presenter as well; the comparison there keeps the two from answering each other.
    connect(search_, &QLineEdit::textChanged, presenter_, &SalesHistoryPresenter::setSearchText);
    column->addWidget(search_);
    return box;
}

// Builds one combo box with a busy bar below it and returns the row. The box and the bar go out
// through the reference parameters into the caller's members, and the member pointer says which
// presenter filter the box sets, so cashier and customer share this code.
QWidget* SalesListScreen::buildPickerRow(
    QComboBox*& box, QProgressBar*& progress, const QString& name,
    void (SalesHistoryPresenter::*set)(std::optional<QString>)) {
    auto* row = new QWidget(filterCard_);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    box = new QComboBox(row);
    box->setObjectName(name);
    // A long customer name with its phone must not widen the filter column past its width.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    // A copy of the pointer for the lambda, since box is a reference parameter and the lambda
    // should keep the widget itself.
    QComboBox* field = box;
    // activated fires only when the user picks an entry. The refresh methods clear and refill the
    // box and set its index in code; with currentIndexChanged, each refill would overwrite the
    // presenter's filter.
    connect(field, &QComboBox::activated, this, [this, field, set](int index) {
        // Entry data carries the filter value. The first entry holds a null QVariant, which
        // becomes std::nullopt and lifts the filter; the others hold an id, or for the cashier's
        // second entry the no-user marker, and are passed on as strings.
        const QVariant data = field->itemData(index);
        (presenter_->*set)(data.isNull() ? std::nullopt : std::optional<QString>(data.toString()));
    });
    column->addWidget(box);
    progress = new QProgressBar(row);
    // A range of 0 to 0 makes QProgressBar show a moving busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setFixedHeight(2);
    progress->setTextVisible(false);
    column->addWidget(progress);
    return row;
}

QLayout* SalesListScreen::buildRefundSegments(const AppTheme& theme) {
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A QButtonGroup is exclusive by default, so checking one segment unchecks the one before. The
    // handlers listen to clicked, which setChecked() in markFilters() does not emit, so redrawing
    // never sets the filter.
    auto* group = new QButtonGroup(filterCard_);
    for (int i = 0; i < PeriodFilterModel::refundSegmentCount; ++i) {
        const std::optional<bool> state = PeriodFilterModel::refundStateAt(i);
        auto* segment = new QPushButton(filterCard_);
        segment->setObjectName(QStringLiteral("salesRefundSegment"));
        segment->setCheckable(true);
        setButtonVariant(segment, AppButtonVariant::outlined);
        segment->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; }"));
        group->addButton(segment);
        connect(segment, &QPushButton::clicked, this,
                [this, state] { presenter_->setRefundFilter(state); });
        segments->addWidget(segment, 1);
        refundSegments_ << segment;
    }
    // Index 2 assumes refundSegmentCount is at least 3; a change to the model's segments has to
    // keep this position in mind.
    refundSegments_[2]->setIcon(appIcon(AppIcon::undo, theme.colorScheme.error, 16));
    return segments;
}

QWidget* SalesListScreen::buildStatusChips(const AppTheme& theme) {
    auto* host = new QWidget(filterCard_);
    auto* flow = new FlowLayout(host);
    flow->setWrapping(true);
    // Each handler keeps its own copy of its status list and sends exactly that list, which is why
    // markFilters() can find the selected chip by plain equality.
    for (const std::vector<SalePaymentStatus>& statuses : paymentStatusChoices()) {
        auto* chip =
            new PillChip(theme, PillChipLook::raised, QStringLiteral("salesStatusChip"), host);
        connect(chip, &QPushButton::clicked, this,
                [this, statuses] { presenter_->setPaymentStatusFilter(statuses); });
        flow->addWidget(chip);
        statusChips_ << chip;
    }
    return host;
}

QFrame* SalesListScreen::buildTotalsBar(const AppTheme& theme) {
    auto* bar = new QFrame(content_);
    bar->setObjectName(QStringLiteral("salesTotalsBar"));
    markAsCard(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    // Builds one block of caption, figure and smaller line, and hands the widgets back through
    // references so the same code fills the members of all three blocks.
    auto block = [&](QWidget*& host, QLabel*& caption, QLabel*& figure, QLabel*& below, Tone tone) {
        host = new QWidget(bar);
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        caption = makeLabel(theme, QString(), theme.textTheme.labelMedium, host, Tone::muted);
        column->addWidget(caption);
        figure = makeLabel(theme, QString(), theme.textTheme.headlineSmall, host, tone);
        figure->setFont(fontOf(theme.textTheme.headlineSmall, true));
        column->addWidget(figure);
        below = makeLabel(theme, QString(), theme.textTheme.bodySmall, host, Tone::muted);
        column->addWidget(below);
        // Amounts and counts start where their caption does, in an Arabic window too.
        for (QLabel* label : {caption, figure, below}) alignByLayoutDirection(label);
        row->addWidget(host);
    };
    // A local is enough for the net block because it stays visible whenever the bar does. The
    // hosts of the other two are members, since showTotals() hides them when their amounts are
    // zero.
    QWidget* netBlock = nullptr;
    block(netBlock, netCaption_, net_, receipts_, Tone::normal);
    net_->setObjectName(QStringLiteral("salesNetSales"));
    receipts_->setObjectName(QStringLiteral("salesReceiptCount"));
    block(refundedBlock_, refundedCaption_, refundedTotal_, refundedCount_, Tone::error);
    refundedTotal_->setObjectName(QStringLiteral("salesRefundedTotal"));
    block(expensesBlock_, expensesCaption_, expensesTotal_, netAfter_, Tone::normal);
    expensesTotal_->setStyleSheet(QStringLiteral("color: %1;").arg(kExpenseColour.name()));
    expensesTotal_->setObjectName(QStringLiteral("salesExpensesTotal"));
    row->addStretch(1);
    return bar;
}

QListView* SalesListScreen::buildTimeline(const AppTheme& theme) {
    model_ = new SalesTimelineModel(this);
    delegate_ = new SalesTimelineDelegate(theme, this);
    auto* list = new QListView(content_);
    list->setObjectName(QStringLiteral("salesTimeline"));
    list->setModel(model_);
    list->setItemDelegate(delegate_);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Uniform sizes let the view measure one item and reuse the result, so all rows must be
    // equally large. placeCells() keeps to that by giving the list a single size; a row type with
    // its own height would need this turned off.
    list->setUniformItemSizes(true);
    list->setResizeMode(QListView::Adjust);
    list->viewport()->setAutoFillBackground(false);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    // Installed after the viewport is set up: eventFilter() reads list_, which is assigned only
    // when this method returns, and changes such as setCursor() send events to the viewport.
    list->viewport()->installEventFilter(this);
    connect(list, &QListView::clicked, this,
            [this](const QModelIndex& index) { openEntry(index.row()); });
    return list;
}

QWidget* SalesListScreen::buildEmptyState(const AppTheme& theme) {
    auto* empty = new QWidget(content_);
    empty->setObjectName(QStringLiteral("salesEmptyState"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(24, 40, 24, 40);
    auto* icon = new QLabel(empty);
    icon->setPixmap(appIcon(AppIcon::receiptLong, theme.colorScheme.outline, 48).pixmap(48, 48));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    emptyTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, empty);
    emptyTitle_->setObjectName(QStringLiteral("salesEmptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyTitle_);
    emptyText_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, empty, Tone::muted);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    column->addWidget(emptyText_);
    column->addStretch(1);
    return empty;
}

// Maps each signal to the smallest redraw that covers it. Rows contain staff names, translated
// text and the currency, so changes of staff, language, role and business rebuild them, while a
// change of customers only refills its box.
void SalesListScreen::bindPresenter() {
    SalesHistoryPresenter* p = presenter_;
    connect(p, &SalesHistoryPresenter::businessChanged, this, [this] {
        showMode();
        rebuildRows();
    });
    connect(p, &SalesHistoryPresenter::roleChanged, this, [this] {
        retranslate();
        rebuildRows();
    });
    connect(p, &SalesHistoryPresenter::filtersChanged, this, [this] { showFilters(); });
    connect(p, &SalesHistoryPresenter::stateChanged, this, [this] { showBody(); });
    connect(p, &SalesHistoryPresenter::staffChanged, this, [this] {
        refreshStaffBox();
        rebuildRows();
    });
    connect(p, &SalesHistoryPresenter::customersChanged, this, [this] { refreshCustomerBox(); });
    onLanguageChanged(this, [this] {
        retranslate();
        rebuildRows();
    });
}

// Switching only hides the other page, so its widgets and their contents survive while there is no
// business.
void SalesListScreen::showMode() {
    modes_->setCurrentWidget(presenter_->hasBusiness() ? static_cast<QWidget*>(page_)
                                                       : noBusiness_);
}

// Sets the fixed texts and also what depends on the role, such as buttons and the cashier row. It
// ends in showFilters(), which refills both combo boxes, but leaves the timeline rows and totals
// alone; callers that change the language or role must call rebuildRows() as well.
void SalesListScreen::retranslate() {
    const AppLocalizations& texts = textsFor(this);
    const SalesHistoryPresenter& p = *presenter_;
    const AppColorScheme colors = container_.read(appThemeProvider).colorScheme;
    noBusinessTitle_->setText(texts.noBusinessSelected());
    noBusinessText_->setText(texts.selectABusinessFromTheDashboardToViewSales());
    page_->setTitle(texts.sales());
    // The subtitle is dropped below a width of 600, which makes this text depend on the size and
    // is why relayout() calls this method.
    page_->setSubtitle(width() >= 600
                           ? (p.seesOnlyOwnSales() ? texts.yourSales() : texts.receiptsAndExports())
                           : QString());
    const bool manager = p.seesTotalsAndExpenses();
    exportButton_->setToolTip(texts.export_());
    exportPdf_->setText(texts.exportPdf());
    exportCsv_->setText(texts.exportCsv());
    transactionsButton_->setVisible(p.reachesTransactions());
    transactionsButton_->setToolTip(texts.transactions());
    // Two conditions must hold: the role may see expenses, and a screen was handed in to open.
    expensesButton_->setVisible(manager && bool(expenseScreens_.list));
    expensesButton_->setToolTip(texts.expenses2());
    addExpenseButton_->setVisible(manager && bool(expenseScreens_.edit));
    addExpenseButton_->setToolTip(texts.addExpense());
    filterTitle_->setText(texts.filters());
    refreshButton_->setToolTip(texts.refresh());
    // The label names the field and the hint only shows an example, so neither is cut
    // in the narrow filter column.
    searchLabel_->setText(texts.searchReceiptNumber());
    search_->setPlaceholderText(texts.receiptNumberExample());
    search_->setToolTip(texts.searchReceiptNumber());
    cashierBox_->setToolTip(texts.cashier());
    customerBox_->setToolTip(texts.customer());
    for (int i = 0; i < refundSegments_.size(); ++i) {
        refundSegments_[i]->setText(buttonLabel(PeriodFilterModel::refundSegmentLabel(i, texts)));
        // The three share the row by their labels' widths, so none is cut in any language.
        refundSegments_[i]->setMinimumWidth(refundSegments_[i]->sizeHint().width());
    }
    // Both arrays run parallel to paymentStatusChoices() and are indexed by chip with no bounds
    // check, so they need an entry for each chip in the same order.
    const QString statusLabels[] = {texts.all(), texts.paid(), texts.partial(), texts.unpaid(),
                                    texts.outstanding()};
    const AppIcon statusIcons[] = {AppIcon::receipt, AppIcon::checkCircle, AppIcon::payments,
                                   AppIcon::errorOutline, AppIcon::accountBalanceWallet};
    for (int i = 0; i < statusChips_.size(); ++i) {
        statusChips_[i]->setLabel(statusLabels[i],
                                  i == 0 ? QIcon() : appIcon(statusIcons[i], colors.onSurface, 13));
    }
    netCaption_->setText(texts.netSales());
    refundedCaption_->setText(texts.refunded());
    expensesCaption_->setText(texts.expenses());
    emptyTitle_->setText(texts.noSalesFound());
    emptyText_->setText(p.seesOnlyOwnSales() ? texts.tryDifferentDateOrRefundFilter()
                                             : texts.tryADifferentDateRangeOrRefundStatus());
    // Members limited to their own sales have no use for a choice of cashier, so the whole row
    // goes, with its busy bar and any staff error in it.
    cashierRow_->setVisible(!p.seesOnlyOwnSales());
    showFilters();
}

void SalesListScreen::showFilters() {
    const AppLocalizations& texts = textsFor(this);
    const SalesHistoryPresenter& p = *presenter_;
    // Typing sends the text to the presenter, whose filtersChanged leads back here. Without the
    // comparison setText() would run at each keystroke and move the cursor to the end, making
    // edits in the middle of the text impossible.
    if (search_->text() != p.searchText()) search_->setText(p.searchText());
    // The custom chip names the range picked.
    const QIcon dateRange =
        appIcon(AppIcon::dateRange, container_.read(appThemeProvider).colorScheme.onSurface, 13);
    for (int i = 0; i < periodChips_.size(); ++i) {
        periodChips_[i]->setLabel(p.periods().chipLabel(i, texts),
                                  p.periods().chipOpensPicker(i) ? dateRange : QIcon());
    }
    markFilters();
    refreshStaffBox();
    refreshCustomerBox();
}

// Takes the selection from the presenter and never from the widgets, so calling it at any time
// puts the chips and segments back to the filter in force.
void SalesListScreen::markFilters() {
    const SalesHistoryPresenter& p = *presenter_;
    for (int i = 0; i < periodChips_.size(); ++i)
        periodChips_[i]->setSelected(p.periods().isChipSelected(i));
    for (int i = 0; i < refundSegments_.size(); ++i) {
        // Qt ignores setChecked(false) on the checked button of an exclusive group. That does no
        // harm here: the old segment is released when the loop checks the new one.
        refundSegments_[i]->setChecked(p.periods().isRefundSegmentSelected(i));
    }
    const auto& choices = paymentStatusChoices();
    const auto& chosen = p.paymentStatusFilter();
    for (int i = 0; i < statusChips_.size(); ++i) {
        // The first chip also stands for a filter that no other chip matches. For example, a start
        // filter of {paid, partial} equals none of the single-status lists, so "all" is marked.
        // Vector equality also compares order, so statuses must be in the preset's order to match.
        statusChips_[i]->setSelected(
            choices[size_t(i)] == chosen ||
            (i == 0 && std::find(choices.begin() + 1, choices.end(), chosen) == choices.end()));
    }
}

// Refills the box from scratch and then restores the selection by id, because positions shift when
// the staff change. It also runs on filter changes, so it must stay free of writes to the
// presenter.
void SalesListScreen::refreshStaffBox() {
    const AppLocalizations& texts = textsFor(this);
    const auto& staff = presenter_->staff();
    const auto& cashier = presenter_->cashierFilter();
    cashierBox_->clear();
    cashierBox_->addItem(texts.allUsers(), QVariant());
    cashierBox_->addItem(texts.unknownNoUser(), SaleListFilter::noUserMarker);
    if (staff.hasValue()) {
        for (const StaffEntity& member : staff.value()) {
            cashierBox_->addItem(member.displayName, member.id);
        }
    }
    // findData() gives -1 for a cashier who is not in the list, for instance while staff are still
    // loading. The box then shows its first entry, but the presenter's filter is untouched and the
    // right entry is selected at a later refill that contains the id.
    const int index = cashier ? cashierBox_->findData(*cashier) : 0;
    cashierBox_->setCurrentIndex(index < 0 ? 0 : index);
    // The bar is for the first load only: during a reload that still has a previous value, the old
    // names stay usable and no bar appears.
    staffProgress_->setVisible(staff.isLoading() && !staff.hasValue());
    // The error label is created anew each time, so the old one goes first; otherwise repeated
    // refreshes would stack labels in the row. Clearing the pointer keeps the next call from
    // scheduling the same label again.
    if (staffError_) {
        staffError_->deleteLater();
        staffError_ = nullptr;
    }
    if (staff.hasError() && !staff.hasValue()) {
        staffError_ = new AppInlineErrorText(
            container_.read(appThemeProvider),
            texts.couldNotLoadStaff(userFacingErrorText(staff.error())), cashierRow_);
        cashierRow_->layout()->addWidget(staffError_);
    }
}

// Works like refreshStaffBox(), but an empty or missing customer list hides the box, since "all
// customers" alone offers no choice.
void SalesListScreen::refreshCustomerBox() {
    const AppLocalizations& texts = textsFor(this);
    const auto& customers = presenter_->customers();
    const auto& customer = presenter_->customerFilter();
    customerBox_->clear();
    customerBox_->addItem(texts.allCustomers(), QVariant());
    const bool listed = customers.hasValue() && !customers.value().empty();
    if (listed) {
        for (const CustomerEntity& entry : customers.value()) {
            QString label = entry.name;
            if (entry.phone && !entry.phone->isEmpty()) {
                label += QStringLiteral(" · ") + *entry.phone;
            }
            customerBox_->addItem(label, entry.id);
        }
    }
    const int index = customer ? customerBox_->findData(*customer) : 0;
    customerBox_->setCurrentIndex(index < 0 ? 0 : index);
    customerBox_->setVisible(listed);
    customerProgress_->setVisible(customers.isLoading() && !customers.hasValue());
    // The row stays while there is either a list or a first load to show.
    // isVisibleTo(customerRow_) asks whether the bar would show if the row did; isVisible() would
    // be false inside a hidden row, and the row could then never come back for its bar.
    customerRow_->setVisible(listed || customerProgress_->isVisibleTo(customerRow_));
}

// The answer arrives in a callback, possibly after the screen has closed, hence the QPointer. An
// empty range means nothing was picked, and the present period stays.
void SalesListScreen::pickCustomDateRange() {
    QPointer<SalesHistoryPresenter> presenter(presenter_);
    pickHistoryDateRange(container_.read(appThemeProvider), this, presenter_->customRange(),
                         presenter_->now(), [presenter](std::optional<HistoryDateRange> range) {
                             if (!presenter || !range) return;
                             presenter->setCustomRange(*range);
                         });
}

// Exports what the presenter's view shows under the filters in force, not all loaded data. The
// values are copied into the input, so a reload during the export does not alter it. Without a
// business it returns a finished future, so callers can wait on the result in both cases.
QFuture<void> SalesListScreen::exportShown(SalesExportFormat format) {
    const auto business = presenter_->business();
    if (!business) return QtFuture::makeReadyFuture();
    SalesExportInput input;
    input.business = *business;
    input.sales = presenter_->view().shownSales;
    input.expenses = presenter_->view().shownExpenses;
    for (const auto& [id, name] : presenter_->staffNames()) input.staffNames.insert(id, name);
    if (const auto member = presenter_->me()) input.signedInName = member->displayName;
    return exportSales(this, container_, format, std::move(input));
}

// Loading wins over an error, and an error over the rows. A refresh without loading only swaps the
// button for the spinner and leaves the present page on screen.
void SalesListScreen::showBody() {
    const bool busy = presenter_->isRefreshing() || presenter_->isLoading();
    refreshButton_->setEnabled(!busy);
    refreshButton_->setVisible(!busy);
    refreshSpinner_->setVisible(busy);
    if (presenter_->isLoading()) {
        body_->setCurrentWidget(loadingView_);
        return;
    }
    if (const auto& error = presenter_->errorText()) {
        // Retry calls load() with its default showLoading = true, so the error page gives way to
        // the loading page rather than standing still.
        errorHost_->showError(
            container_.read(appThemeProvider), *error, [this] { presenter_->load(); },
            QStringLiteral("salesErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    body_->setCurrentWidget(loadedView_);
    rebuildRows();
}

// Replaces all rows and shows either the list or the empty state, never both, as they share the
// same place in the column. Emptiness is judged on the view's timeline, which covers expenses as
// well as sales, so a period with only expenses still shows its list.
void SalesListScreen::rebuildRows() {
    const SalesHistoryView& view = presenter_->view();
    const AppLocalizations& texts = textsFor(this);
    const QString currency = presenter_->currency();
    model_->setRows(salesTimelineRows(view, texts, currency, presenter_->staffNames()));
    const bool empty = view.timeline.empty();
    list_->setVisible(!empty);
    empty_->setVisible(empty);
    showTotals();
}

// When the totals are not shown the labels keep their old text, so read them only while the bar is
// visible, as totalsText() does.
void SalesListScreen::showTotals() {
    const bool shown = presenter_->totalsShown();
    totals_->setVisible(shown);
    if (!shown) return;
    const MoneyFormatter money(presenter_->currency());
    const SalesHistoryTotals& t = presenter_->view().totals;
    net_->setText(money.format(t.netSales));
    receipts_->setText(countWithNoun(t.receiptCount, QStringLiteral("receipt")));
    refundedBlock_->setVisible(t.refundedCount > 0);
    refundedTotal_->setText(money.format(t.refundedTotal));
    refundedCount_->setText(countWithNoun(t.refundedCount, QStringLiteral("sale")));
    expensesBlock_->setVisible(t.expensesTotal > 0);
    // expensesTotal is a positive amount, so the minus is added here and the amount is subtracted
    // below. With net sales of 200 and expenses of 50, the block shows 50 with a minus sign and a
    // net after of 150.
    expensesTotal_->setText(QStringLiteral("-") + money.format(t.expensesTotal));
    netAfter_->setText(QStringLiteral("Net after: ") + money.format(t.netSales - t.expensesTotal));
}

// Returns the visible figures joined by " | ", for example net and receipt count alone when there
// are no refunds or expenses. isVisibleTo(this) works even if the window itself is not shown, and
// it is false while the loading, error or no-business page covers the bar, which gives an empty
// string.
QString SalesListScreen::totalsText() const {
    if (!totals_->isVisibleTo(this)) return QString();
    QStringList parts{net_->text(), receipts_->text()};
    if (refundedBlock_->isVisibleTo(this))
        parts << refundedTotal_->text() << refundedCount_->text();
    if (expensesBlock_->isVisibleTo(this)) parts << expensesTotal_->text() << netAfter_->text();
    return parts.join(QStringLiteral(" | "));
}

// A row with a sale id opens that sale; otherwise a row with an expense opens the editor if one
// was handed in. A row with neither does nothing, so a click on it is harmless.
void SalesListScreen::openEntry(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const SalesTimelineModel::Row& entry = model_->row(row);
    if (!entry.saleId.isEmpty()) {
        openSaleDetail(this, container_, entry.saleId, detailScreens_);
        return;
    }
    if (entry.expense && expenseScreens_.edit) {
        const auto business = presenter_->business();
        if (!business) return;
        QPointer<SalesHistoryPresenter> presenter(presenter_);
        // The expense is edited under its own business id, but amounts use the current business's
        // currency. When the editor's future finishes, the history is loaded again, provided the
        // presenter still exists.
        whenFinished(expenseScreens_.edit(this, container_, entry.expense->businessId,
                                          business->currency, *entry.expense),
                     this, [presenter](QFuture<void>) {
                         if (presenter) presenter->load();
                     });
    }
}

// The viewport can change width without the screen being resized, for instance when a scroll bar
// appears, so cells are placed again from here too. The event is passed on afterwards, because the
// list still needs its own resize handling.
bool SalesListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) placeCells();
    return QWidget::eventFilter(watched, event);
}

// Gives the delegate and the list the same cell width and column count; if they differed, painted
// cards would not line up with the clickable items. The gap is part of the item height: two
// columns give 118 + 12 = 130, one column 118 + 10 = 128.
void SalesListScreen::placeCells() {
    const int gap = columns_ == 2 ? 12 : 10;
    delegate_->setGap(gap);
    const int cell = listCellWidth(list_, columns_);
    delegate_->setCells(cell, columns_);
    layOutListCells(list_, columns_, QSize(cell, 118 + gap));
}

void SalesListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Runs on each resize, so sizes and margins are always updated, but widgets move between the
// columns only when the width crosses kWide.
void SalesListScreen::relayout() {
    const int w = width();
    const bool wide = w >= kWide;
    const int sideWidth = w >= kWideSide ? 360 : 320;
    const QMargins padding = screenPadding(w);
    const int contentWidth = std::min(w, 1440);
    // What is left for the cards after the filter column, the 16 spacing between the panes and the
    // outer padding. With a content width of 1440, a 360 column and 16 of padding on each side,
    // that is 1440 - 360 - 16 - 32 = 1032. The narrow value is not reduced, since a narrow screen
    // gets one column anyway.
    const int listWidth =
        wide ? contentWidth - sideWidth - 16 - padding.left() - padding.right() : contentWidth;
    const int columns = wide && listWidth >= kGrid ? 2 : 1;
    // laidOut_ forces the first pass: without it a screen that starts in the mode wide_ already
    // holds would never get its widgets into a layout.
    const bool changed = !laidOut_ || wide != wide_;
    laidOut_ = true;
    wide_ = wide;
    columns_ = columns;
    panes_->setContentsMargins(padding.left(), padding.top(), padding.right(), 16);
    side_->setFixedWidth(sideWidth);
    if (changed) {
        for (QWidget* widget : {static_cast<QWidget*>(filterCard_), static_cast<QWidget*>(totals_),
                                static_cast<QWidget*>(list_), empty_}) {
            // Removing from both columns saves tracking where a widget was: removeWidget() does
            // nothing for a widget the layout does not contain. It also does not delete or
            // reparent the widget, so it can be added again below.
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
        // In the narrow layout the whole column scrolls as one, so the list must not scroll by
        // itself; in the wide one it scrolls beside the fixed filters.
        setListScrollsWithPage(list_, !wide);
    }
    // Needed even when the layout mode stayed the same, because the column count can change
    // between one and two within the wide mode.
    placeCells();
    if (modes_->currentWidget() == page_) retranslate();
}
