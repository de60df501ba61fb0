#include "features/restaurant/presentation/open_orders_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/utils/money_format.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/restaurant/providers/open_orders_providers.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_error_host.h"
#include "shared/app_label.h"
#include "shared/circular_progress_indicator.h"
#include "shared/kitchen_status_badge.h"
#include "shared/layout_start_text.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

using Orders = AsyncValue<std::vector<OpenOrderSummary>>;

OpenOrderRow::OpenOrderRow(const AppTheme& theme, QWidget* parent) : TapCard(parent) {
    setObjectName(QStringLiteral("openOrderRow"));
    // A card of the list kit in the theme's card colours, so every text on it reads in both
    // themes; it is a Tab stop of its own and opens with Enter or Space too.
    markAsCard(this);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    table_ = new ElidedLabel(this);
    table_->setObjectName(QStringLiteral("openOrderTable"));
    table_->setFont(fontOf(theme.textTheme.titleMedium, true));
    setTone(table_, Tone::normal, theme);
    table_->setMinimumWidth(40);
    table_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    number_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::muted);
    number_->setObjectName(QStringLiteral("openOrderNumber"));
    // A Latin table name or sale number starts at the start side, the right in Arabic.
    alignByLayoutDirection(number_);
    names->addWidget(table_);
    names->addWidget(number_);
    row->addLayout(names, 1);
    time_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, this, Tone::muted);
    time_->setObjectName(QStringLiteral("openOrderTime"));
    row->addWidget(time_);
    status_ = new KitchenStatusBadge(theme, KitchenItemStatus::newItem, true, this);
    status_->setObjectName(QStringLiteral("openOrderKitchenStatus"));
    row->addWidget(status_);
    total_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, this);
    total_->setObjectName(QStringLiteral("openOrderTotal"));
    total_->setFont(fontOf(theme.textTheme.titleMedium, true));
    alignByLayoutDirection(total_, Qt::AlignTrailing | Qt::AlignVCenter);
    total_->setMinimumWidth(96);
    row->addWidget(total_);
    for (QWidget* part : std::initializer_list<QWidget*>{table_, number_, time_, total_, status_}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void OpenOrderRow::click() { emit tapped(); }

void OpenOrderRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit tapped();
            return;
        default:
            TapCard::keyPressEvent(event);
    }
}

void OpenOrderRow::showOrder(const OpenOrderSummary& order, const QString& currency) {
    const AppLocalizations& t = textsFor(this);
    saleId_ = order.saleId;
    table_->setText(order.tableLabel.value_or(t.openOrders()));
    number_->setText(order.saleNumber);
    const QLocale locale(t.localeName());
    const QDateTime local = order.createdAt.toLocalTime();
    time_->setText(local.date() == QDate::currentDate()
                       ? locale.toString(local.time(), QLocale::ShortFormat)
                       : locale.toString(local.date(), QLocale::ShortFormat) +
                             QStringLiteral(" · ") +
                             locale.toString(local.time(), QLocale::ShortFormat));
    total_->setText(formatMoney(currency, order.finalAmount));
    status_->setVisible(order.kitchenStatus.has_value());
    if (order.kitchenStatus) status_->setStatus(*order.kitchenStatus);
    setAccessibleName(table_->text() + QStringLiteral(", ") + order.saleNumber);
}

QString OpenOrderRow::tableText() const { return table_->text(); }
QString OpenOrderRow::saleNumberText() const { return number_->text(); }
QString OpenOrderRow::timeText() const { return time_->text(); }
QString OpenOrderRow::totalText() const { return total_->text(); }
QString OpenOrderRow::kitchenStatusText() const {
    return status_->isVisibleTo(this) ? status_->labelText() : QString();
}

OpenOrdersScreen::OpenOrdersScreen(ProviderContainer& container, OpenDetail openDetail,
                                   QWidget* parent)
    : QWidget(parent), container_(container), openDetail_(std::move(openDetail)) {
    setObjectName(QStringLiteral("openOrdersScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("openOrdersAppBar"));
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 8, 0);
    title_ = makeLabel(theme, QString(), theme.textTheme.titleLarge, bar);
    title_->setObjectName(QStringLiteral("openOrdersTitle"));
    title_->setFont(fontOf(theme.textTheme.titleLarge, true));
    barRow->addWidget(title_, 1);
    barRow->addWidget(new AppBarAccountSlot(bar));
    column->addWidget(bar);

    body_ = new QStackedWidget(this);
    noBusiness_ =
        makeCentredMessage(theme, QString(), body_, QStringLiteral("openOrdersNoBusinessText"));
    body_->addWidget(noBusiness_);
    loading_ = new QWidget(body_);
    loading_->setObjectName(QStringLiteral("openOrdersLoading"));
    auto* spin = new QVBoxLayout(loading_);
    spin->addStretch();
    spin->addWidget(new CircularProgressIndicator(theme.colorScheme, 40, loading_), 0,
                    Qt::AlignCenter);
    spin->addStretch();
    body_->addWidget(loading_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
    empty_ = makeCentredMessage(theme, QString(), body_, QStringLiteral("openOrdersEmptyText"));
    body_->addWidget(empty_);
    auto* scroll = new QScrollArea(body_);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("openOrdersList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    auto* outer = new QVBoxLayout(list_);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    outer->addLayout(grid);
    outer->addStretch();
    scroll->setWidget(list_);
    body_->addWidget(scroll);
    rows_ = std::make_unique<KeyedWidgetList<OpenOrderRow>>(grid);
    column->addWidget(body_, 1);

    businessSubscription_ = container_.listen(
        effectiveBusinessProvider, [this](const std::optional<BusinessEntity>*,
                                          const std::optional<BusinessEntity>&) { refresh(); });
    sessionSubscription_ = container_.listen(
        authSessionProvider, [this](const std::optional<StaffEntity>*,
                                    const std::optional<StaffEntity>&) { showOrders(); });
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

std::vector<OpenOrderRow*> OpenOrdersScreen::rows() const {
    std::vector<OpenOrderRow*> out;
    for (const QString& key : order_) {
        if (OpenOrderRow* row = rows_->widgetFor(key)) out.push_back(row);
    }
    return out;
}

QWidget* OpenOrdersScreen::currentPage() const { return body_->currentWidget(); }

void OpenOrdersScreen::refresh() {
    const AppLocalizations& t = textsFor(this);
    title_->setText(t.openOrders());
    noBusiness_->setText(t.noBusinessSelected());
    empty_->setText(t.noOpenOrders());
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    follow(business ? std::optional<QString>(business->id) : std::nullopt);
    if (!businessId_) {
        body_->setCurrentWidget(noBusiness_);
        return;
    }
    showOrders();
}

void OpenOrdersScreen::follow(const std::optional<QString>& businessId) {
    if (following_ && businessId == businessId_) return;
    following_ = true;
    businessId_ = businessId;
    ordersSubscription_ = {};
    orders_ = Orders::loading();
    if (!businessId) return;
    ordersSubscription_ = container_.listen(openOrdersProvider(*businessId),
                                            [this](const Orders*, const Orders& next) {
                                                orders_ = next;
                                                showOrders();
                                            });
    orders_ = container_.read(openOrdersProvider(*businessId));
}

void OpenOrdersScreen::showOrders() {
    if (!businessId_) return;
    if (!orders_.hasValue()) {
        if (!orders_.hasError()) {
            body_->setCurrentWidget(loading_);
            return;
        }
        const QString businessId = *businessId_;
        errorHost_->showError(
            container_.read(appThemeProvider), userFacingErrorText(orders_.error()),
            [this, businessId] { container_.invalidate(openOrdersProvider(businessId)); },
            QStringLiteral("openOrdersErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    // A waiter works their own tables: the sale detail opens no one else's order for them.
    const std::optional<StaffEntity> me = container_.read(authSessionProvider);
    std::vector<OpenOrderSummary> orders;
    for (const OpenOrderSummary& order : orders_.value()) {
        if (me && me->role == StaffRole::waiter && order.userId != me->id) continue;
        orders.push_back(order);
    }
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    const QString currency = business ? business->currency : QStringLiteral("USD");
    order_.clear();
    for (const OpenOrderSummary& order : orders) order_.push_back(order.saleId);
    rows_->sync(
        order_, 1,
        [this](QWidget* parent) {
            auto* row = new OpenOrderRow(container_.read(appThemeProvider), parent);
            connect(row, &TapCard::tapped, this, [this, row] {
                if (openDetail_ && !row->saleId().isEmpty()) openDetail_(this, row->saleId());
            });
            return row;
        },
        [&](OpenOrderRow* row, int index) { row->showOrder(orders[size_t(index)], currency); });
    body_->setCurrentWidget(orders.empty() ? static_cast<QWidget*>(empty_) : scroll_);
}
