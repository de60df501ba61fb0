/*
 * Lists the payment lines of a period, with net and refunded totals for some roles. Period,
 * method, refund state and a cashier's own id go into the query through buildFilter, so a change
 * of one loads again. The search text only narrows the loaded lines_ in shownLines, which feeds
 * the rows, the totals and the export alike. The payment methods come by a separate subscription,
 * which followMethods ties to the current business and showMethods draws. Answers to outdated
 * loads are dropped by their generation number.
 */
#include "features/sales/presentation/transactions/transactions_list_screen.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStackedWidget>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/utils/english_dates.h"
#include "core/utils/money_format.h"
#include "core/utils/sale_id_display.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/payments/providers/payment_methods_stream_provider.h"
#include "features/sales/domain/exports/payment_line_totals.h"
#include "features/sales/presentation/exports/transactions_exports.h"
#include "features/sales/presentation/reports/custom_range_picker.h"
#include "features/sales/presentation/reports/report_filter_panel.h"
#include "features/sales/presentation/reports/report_rows_view.h"
#include "features/sales/presentation/reports/sale_detail_route.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_inline_error_text.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Gives "0 lines", "1 line" and "2 lines".
QString linesWord(int count) {
    return QString::number(count) + QStringLiteral(" line") +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QString cardTime(const QDateTime& time) {
    return formatEnglishDate(time, QStringLiteral("MMM d, yyyy · HH:mm"));
}

QLabel* iconLabel(AppIcon icon, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(appIcon(icon, color, size).pixmap(size, size));
    return label;
}

}  // namespace

// Creates the widgets with empty texts, which retranslate and showContent fill in. detailScreens
// is kept for the page that opens when a row is tapped.
TransactionsListScreen::TransactionsListScreen(ProviderContainer& container, QWidget* parent,
                                               SaleDetailScreens detailScreens)
    : ReportScreenFrame(container, parent), detailScreens_(std::move(detailScreens)) {
    setObjectName(QStringLiteral("transactionsListScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    auto* content = new QWidget;
    panes_ = new QBoxLayout(QBoxLayout::LeftToRight, content);
    panes_->setContentsMargins(16, 12, 16, 16);
    panes_->setSpacing(16);

    side_ = new QWidget(content);
    auto* sideColumn = new QVBoxLayout(side_);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    // The panel is built on periods_, and its signals lead to the setters that change periods_ and
    // load again. The search field and the method box are added to it as extra controls.
    filters_ = new ReportFilterPanel(theme, periods_, side_);
    sideColumn->addWidget(filters_);
    sideColumn->addStretch(1);
    panes_->addWidget(side_);

    auto* searchBox = new QWidget;
    auto* searchColumn = new QVBoxLayout(searchBox);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(4);
    searchLabel_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, searchBox, Tone::muted);
    searchColumn->addWidget(searchLabel_);
    search_ = new QLineEdit(searchBox);
    search_->setObjectName(QStringLiteral("transactionsSearchField"));
    search_->addAction(appIcon(AppIcon::search, c.onSurfaceVariant, 18),
                       QLineEdit::LeadingPosition);
    // Each edit filters the loaded lines again, without a query.
    connect(search_, &QLineEdit::textChanged, this, [this] { showContent(); });
    searchColumn->addWidget(search_);
    filters_->addControl(searchBox);

    auto* methodBoxHost = new QWidget;
    auto* methodColumn = new QVBoxLayout(methodBoxHost);
    methodColumn->setContentsMargins(0, 0, 0, 0);
    methodColumn->setSpacing(4);
    methodLabel_ =
        makeLabel(theme, QString(), theme.textTheme.labelMedium, methodBoxHost, Tone::muted);
    methodColumn->addWidget(methodLabel_);
    // Holds one page for each state of methods_: the box for a list, a bar while loading and a
    // place for an error. showMethods picks the page.
    methodHost_ = new QStackedWidget(methodBoxHost);
    methodBox_ = new QComboBox(methodHost_);
    methodBox_->setObjectName(QStringLiteral("transactionsMethodBox"));
    // Index 0 is the entry for all methods, which showMethods puts first and which has no item
    // data, so it means no filter. Any later index yields the method name stored with the item.
    // activated is emitted only for a choice by the user, so refilling the box does not start a
    // load.
    connect(methodBox_, &QComboBox::activated, this, [this](int index) {
        setMethodFilter(index <= 0
                            ? std::nullopt
                            : std::optional<QString>(methodBox_->itemData(index).toString()));
    });
    methodHost_->addWidget(methodBox_);
    methodsLoading_ = new QProgressBar(methodHost_);
    // A range from 0 to 0 makes QProgressBar show that it is busy instead of a share done.
    methodsLoading_->setRange(0, 0);
    methodsLoading_->setTextVisible(false);
    methodsLoading_->setFixedHeight(2);
    methodHost_->addWidget(methodsLoading_);
    methodsError_ = new QWidget(methodHost_);
    // The layout attaches itself to methodsError_ and belongs to it, so no pointer is kept;
    // showMethods reaches it through layout().
    new QVBoxLayout(methodsError_);
    methodsError_->layout()->setContentsMargins(0, 0, 0, 0);
    methodHost_->addWidget(methodsError_);
    methodColumn->addWidget(methodHost_);
    filters_->addControl(methodBoxHost);

    connect(filters_, &ReportFilterPanel::periodChosen, this, &TransactionsListScreen::setPeriod);
    connect(filters_, &ReportFilterPanel::customRangeRequested, this,
            &TransactionsListScreen::pickCustomRange);
    connect(filters_, &ReportFilterPanel::refundFilterChosen, this,
            &TransactionsListScreen::setRefundFilter);
    connect(filters_, &ReportFilterPanel::refreshRequested, this, [this] { reload(); });

    auto* main = new QWidget(content);
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(12);
    totals_ = new QFrame(main);
    totals_->setObjectName(QStringLiteral("transactionsTotalsBar"));
    markAsCard(totals_);
    auto* totalsRow = new QHBoxLayout(totals_);
    totalsRow->setContentsMargins(16, 12, 16, 12);
    auto* netColumn = new QVBoxLayout;
    netCaption_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, totals_, Tone::muted);
    netColumn->addWidget(netCaption_);
    net_ = makeLabel(theme, QString(), theme.textTheme.headlineSmall, totals_);
    net_->setFont(fontOf(theme.textTheme.headlineSmall, true));
    netColumn->addWidget(net_);
    lineCount_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, totals_, Tone::muted);
    netColumn->addWidget(lineCount_);
    totalsRow->addLayout(netColumn, 1);
    // Divider, caption, amount and count share one widget, so they appear and vanish together when
    // showContent finds refunds or none.
    refundedBlock_ = new QWidget(totals_);
    auto* refundedRow = new QHBoxLayout(refundedBlock_);
    auto* divider = new QFrame(refundedBlock_);
    divider->setFrameShape(QFrame::VLine);
    refundedRow->addWidget(divider);
    auto* refundedColumn = new QVBoxLayout;
    refundedCaption_ =
        makeLabel(theme, QString(), theme.textTheme.labelMedium, refundedBlock_, Tone::muted);
    refundedColumn->addWidget(refundedCaption_);
    refundedTotal_ =
        makeLabel(theme, QString(), theme.textTheme.titleMedium, refundedBlock_, Tone::error);
    refundedTotal_->setFont(fontOf(theme.textTheme.titleMedium, true));
    refundedColumn->addWidget(refundedTotal_);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(iconLabel(AppIcon::undo, c.error, 14, refundedBlock_));
    refundedCount_ =
        makeLabel(theme, QString(), theme.textTheme.bodySmall, refundedBlock_, Tone::muted);
    countRow->addWidget(refundedCount_, 1);
    refundedColumn->addLayout(countRow);
    refundedRow->addLayout(refundedColumn);
    totalsRow->addWidget(refundedBlock_);
    mainColumn->addWidget(totals_);

    listHost_ = new QStackedWidget(main);
    rows_ = new ReportRowsView(theme, listHost_);
    rows_->setObjectName(QStringLiteral("transactionRows"));
    // The last argument is a word in the current language, so it is empty here and retranslate
    // sets the look again with it.
    rows_->setLook(appIcon(AppIcon::payments, c.primary, 22), appIcon(AppIcon::undo, c.error, 22),
                   QString());
    connect(rows_, &ReportRowsView::rowTapped, this, [this](const QString& saleId) {
        openSaleDetailPage(container_, this, saleId, detailScreens_);
    });
    listHost_->addWidget(rows_);
    empty_ = new QWidget(listHost_);
    empty_->setObjectName(QStringLiteral("transactionsEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(iconLabel(AppIcon::payments, c.outline, 48, empty_), 0,
                           Qt::AlignHCenter);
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

    // Kept in a member so that the subscription lasts beyond the constructor.
    authSubscription_ = container_.listen(
        authSessionProvider,
        [this](const std::optional<StaffEntity>*, const std::optional<StaffEntity>&) {
            refresh();
            // A cashier's lines are only their own: a change of who is signed in loads again.
            reload();
        });
    // Stays behind the creation of all widgets, because retranslate and showContent use them
    // without null checks.
    setUp(content,
          [](const AppLocalizations& t) { return t.selectABusinessToViewPaymentTransactions(); });
    relayout();
}

SaleListFilter TransactionsListScreen::buildFilter() const {
    SaleListFilter filter;
    // The time is taken at each call, so a relative period such as "today" is worked out anew with
    // every load.
    applyReportPeriod(filter, periods_.period(), periods_.customRange(), now());
    const std::optional<StaffEntity> me = container_.read(authSessionProvider);
    // The limit to a cashier's own lines is part of the query, so lines_ and with it the rows, the
    // totals and the export follow it.
    if (me && me->role == StaffRole::cashier) filter.userId = me->id;
    // Without a chosen method this is empty, and the lines of all methods are wanted.
    filter.paymentMethodName = method_;
    filter.refunded = periods_.refunded();
    return filter;
}

// Reads the filter once, when the load starts. A later change of period, method or staff member
// therefore needs a reload of its own, which the setters and the session listener ask for.
void TransactionsListScreen::startLoad(const QString& businessId, int generation) {
    std::shared_ptr<SalesRepository> repository = container_.read(salesRepositoryProvider);
    QFuture<std::vector<PaymentTransactionLineEntity>> query;
    // The call can throw before there is a future to wait for; such an error ends the load like
    // one from the query.
    try {
        query = repository->listPaymentTransactionLines(businessId, buildFilter());
    } catch (...) {
        finishLoad(generation, userFacingErrorText(std::current_exception()));
        return;
    }
    whenFinished(query, this,
                 [this, generation](QFuture<std::vector<PaymentTransactionLineEntity>> f) {
                     // A newer load has taken over, so this answer is dropped, be it lines or an
                     // error.
                     if (!isCurrent(generation)) return;
                     try {
                         // result() rethrows an exception held by the future, so it belongs inside
                         // the try. On failure lines_ is not assigned.
                         lines_ = f.result();
                     } catch (...) {
                         finishLoad(generation, userFacingErrorText(std::current_exception()));
                         return;
                     }
                     finishLoad(generation, std::nullopt);
                 });
}

// Drops the method filter along with the lines, since a method name only means something within
// one business's list. It is reset before followMethods, so the handler of a new subscription
// finds no chosen method to look for and starts no extra load.
void TransactionsListScreen::clearRows() {
    lines_.clear();
    method_.reset();
    followMethods();
}

// Keeps the lines whose sale number contains the search text anywhere, ignoring case and blanks
// around the text: " A1 " finds "INV-a12". An empty or blank search keeps them all. The order of
// lines_ is preserved.
std::vector<PaymentTransactionLineEntity> TransactionsListScreen::shownLines() const {
    const QString needle = search_->text().trimmed().toLower();
    if (needle.isEmpty()) return lines_;
    std::vector<PaymentTransactionLineEntity> shown;
    for (const PaymentTransactionLineEntity& line : lines_)
        if (line.saleNumber.toLower().contains(needle)) shown.push_back(line);
    return shown;
}

// Only admins and managers see the totals bar; it stays hidden for other roles and when nobody is
// signed in.
bool TransactionsListScreen::seesTotals() const {
    const std::optional<StaffEntity> me = container_.read(authSessionProvider);
    return me && (me->role == StaffRole::admin || me->role == StaffRole::manager);
}

void TransactionsListScreen::showContent() {
    const AppLocalizations& t = textsFor(this);
    const QString currency = business_ ? business_->currency : QStringLiteral("USD");
    filters_->showState();
    const std::vector<PaymentTransactionLineEntity> shown = shownLines();
    // Summed over the lines left by the search, so the totals match the rows on screen.
    const PaymentLineTotals totals = PaymentLineTotals::of(shown);
    // The bar needs a role that may see it, a load that ended without an error and at least one
    // line to sum up.
    totals_->setVisible(seesTotals() && !isLoading() && !errorText() && !shown.empty());
    net_->setText(formatMoney(currency, totals.netTotal));
    lineCount_->setText(linesWord(totals.lineCount));
    refundedBlock_->setVisible(totals.refundedCount > 0);
    refundedTotal_->setText(formatMoney(currency, totals.refundedTotal));
    refundedCount_->setText(linesWord(totals.refundedCount));

    std::vector<ReportRow> rows;
    rows.reserve(shown.size());
    // A row carries the id of its sale, not of its split, because a tap opens the sale. A sale
    // paid in two splits gives two rows with the same id.
    for (const PaymentTransactionLineEntity& line : shown)
        rows.push_back({line.saleId, localizedPaymentMethodName(t, line.methodName),
                        formatMoney(currency, line.amount), cardTime(line.createdAt),
                        QStringLiteral("Sale #") + line.saleNumber + QStringLiteral("    Split #") +
                            formatSaleIdForDisplay(line.splitId),
                        line.refundedAt.has_value()});
    rows_->setRows(rows);
    listHost_->setCurrentWidget(shown.empty() ? empty_ : static_cast<QWidget*>(rows_));
    // Drawn again here so that the selected entry of the box agrees with method_ after clearRows
    // or setMethodFilter.
    showMethods();
}

void TransactionsListScreen::retranslate() {
    const AppLocalizations& t = textsFor(this);
    const std::optional<StaffEntity> me = container_.read(authSessionProvider);
    page()->setTitle(t.transactions());
    // Below a width of 600 there is no subtitle. A cashier is told that the lines are their own,
    // which matches the limit in buildFilter.
    page()->setSubtitle(width() < 600                          ? QString()
                        : me && me->role == StaffRole::cashier ? t.yourPaymentLines()
                                                               : t.paymentLinesAndSplits());
    filters_->retranslate();
    searchLabel_->setText(t.searchReceiptNumber());
    search_->setPlaceholderText(t.receiptNumberExample());
    methodLabel_->setText(t.payment());
    netCaption_->setText(t.netTotal());
    refundedCaption_->setText(t.refunded());
    emptyTitle_->setText(t.noPaymentLinesFound());
    emptyText_->setText(t.tryAnotherDateRangePaymentMethodOrRefundFilter());
    rows_->setLook(
        appIcon(AppIcon::payments, container_.read(appThemeProvider).colorScheme.primary, 22),
        appIcon(AppIcon::undo, container_.read(appThemeProvider).colorScheme.error, 22),
        t.refunded());
    // Does nothing unless the business has changed since the last call.
    followMethods();
}

// Ties the list of methods to the current business. methodsFor_ remembers which business that is,
// so calls for the same one return at once and keep the running subscription.
void TransactionsListScreen::followMethods() {
    if (methodsFor_ == businessId_) return;
    methodsFor_ = businessId_;
    // The old subscription goes first and the state returns to loading, so the methods of the
    // former business are not offered for the new one.
    methodsSubscription_ = {};
    methods_ = AsyncValue<std::vector<PaymentMethodEntity>>::loading();
    // Without a business there is nothing to listen to, and methods_ stays in the loading state.
    if (!businessId_) return;
    const auto& provider = activePaymentMethodsForBusinessProvider(*businessId_);
    methodsSubscription_ = container_.listen(
        provider, [this](const AsyncValue<std::vector<PaymentMethodEntity>>*,
                         const AsyncValue<std::vector<PaymentMethodEntity>>& next) {
            methods_ = next;
            showMethods();
            // While the list is loading or has failed it cannot show whether the chosen method
            // still exists, so the filter is kept. With "Card" chosen and a list of "Cash" and
            // "Voucher", the loop below finds no match and the filter is dropped.
            if (!methods_.hasValue() || !method_) return;
            for (const PaymentMethodEntity& m : methods_.value())
                if (m.name == *method_) return;
            // The chosen method is gone: back to all methods.
            method_.reset();
            reload();
        });
    // Takes the value as it is now; the listener above is there for the changes that follow.
    methods_ = container_.read(provider);
}

// Shows the page for the state of methods_. It is called both when the list changes and with each
// showContent, so it builds its contents from scratch every time.
void TransactionsListScreen::showMethods() {
    if (methods_.hasValue()) {
        const AppLocalizations& t = textsFor(this);
        methodBox_->clear();
        methodBox_->addItem(t.allMethods());
        // Stays at the entry for all methods unless the chosen method turns up in the list.
        int current = 0;
        for (const PaymentMethodEntity& m : methods_.value()) {
            methodBox_->addItem(m.name, m.name);
            // The item just added is the last one, so its index is the count less one: the second
            // method makes three entries and gets index 2.
            if (method_ && *method_ == m.name) current = methodBox_->count() - 1;
        }
        methodBox_->setCurrentIndex(current);
        methodHost_->setCurrentWidget(methodBox_);
    } else if (methods_.hasError()) {
        QLayout* layout = methodsError_->layout();
        // Deleting a layout item does not delete its widget, so both are deleted here, the widget
        // first because it is reached through the item. Otherwise earlier messages would pile up
        // under the new one.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* error = new AppInlineErrorText(
            container_.read(appThemeProvider),
            textsFor(this).couldNotLoadPaymentMethods(userFacingErrorText(methods_.error())),
            methodsError_);
        error->setObjectName(QStringLiteral("transactionsMethodsError"));
        layout->addWidget(error);
        methodHost_->setCurrentWidget(methodsError_);
    } else {
        methodHost_->setCurrentWidget(methodsLoading_);
    }
}

void TransactionsListScreen::setPeriod(SalesReportPeriod period) {
    periods_.choose(period);
    reload();
}

void TransactionsListScreen::pickCustomRange() {
    const std::optional<SalesDateRange> chosen =
        container_.read(reportDateRangePickerProvider)(this, periods_.pickerRange(now()));
    // Nothing was chosen, so the period and the loaded lines stay as they are.
    if (!chosen) return;
    periods_.applyCustomRange(*chosen);
    reload();
}

// Sets only method_ and loads; the box takes its selection from method_ in showMethods. nullopt
// stands for all methods.
void TransactionsListScreen::setMethodFilter(std::optional<QString> method) {
    method_ = std::move(method);
    reload();
}

void TransactionsListScreen::setRefundFilter(std::optional<bool> refunded) {
    periods_.setRefunded(refunded);
    reload();
}

// Goes through the field, so its textChanged signal redraws the rows just as typing does.
void TransactionsListScreen::setSearchText(const QString& text) { search_->setText(text); }

// Exports the lines that the search leaves, not all that were loaded. Without a business it does
// nothing.
void TransactionsListScreen::exportRows(SalesExportFormat format) {
    if (!business_) return;
    exportTransactions(this, container_, format, *business_, shownLines());
}

QString TransactionsListScreen::netTotalText() const { return net_->text(); }
QString TransactionsListScreen::lineCountText() const { return lineCount_->text(); }
QString TransactionsListScreen::refundedTotalText() const { return refundedTotal_->text(); }
QString TransactionsListScreen::refundedCountText() const { return refundedCount_->text(); }
// isHidden looks at the block's own state, so the answer does not depend on whether the totals bar
// or the screen is visible, as it would with isVisible.
bool TransactionsListScreen::refundedBlockShown() const { return !refundedBlock_->isHidden(); }

// The parent, when given, owns the new screen; without one the caller has to delete it.
QWidget* createPaymentTransactionsScreen(ProviderContainer& container, QWidget* parent,
                                         SaleDetailScreens detailScreens) {
    return new TransactionsListScreen(container, parent, std::move(detailScreens));
}
