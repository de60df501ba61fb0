/*
 * Lists the open orders of the selected business as tappable cards and reports a tap to the
 * callback given by the owner. The screen's constructor builds the widgets, then hands the list
 * page four callbacks that pick the business, set the texts, follow that business's orders and
 * redraw. Each redraw goes through showOrders, which filters the feed by the signed-in staff
 * member, records the sale ids in order_ and syncs one row to each id. A row keeps the sale id it
 * was last given, and the screen reads it when the row is tapped.
 */
#include "features/restaurant/presentation/open_orders_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/utils/money_format.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_label.h"
#include "shared/kitchen_status_badge.h"
#include "shared/layout_start_text.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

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
    // With the Ignored policy the label's text width does not count in the layout, so a long table
    // name cannot push the time, badge or total out of the row; it can shrink to 40.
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
    // The status passed here only holds the place until showOrder sets the order's own status or
    // hides the badge.
    status_ = new KitchenStatusBadge(theme, KitchenItemStatus::newItem, true, this);
    status_->setObjectName(QStringLiteral("openOrderKitchenStatus"));
    row->addWidget(status_);
    total_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, this);
    total_->setObjectName(QStringLiteral("openOrderTotal"));
    total_->setFont(fontOf(theme.textTheme.titleMedium, true));
    alignByLayoutDirection(total_, Qt::AlignTrailing | Qt::AlignVCenter);
    // Totals narrower than 96 take the same width, so the amounts and the badges before them line
    // up from row to row.
    total_->setMinimumWidth(96);
    row->addWidget(total_);
    // The child widgets let mouse events through, so a press on a text or the badge lands on the
    // card itself and counts as a tap on it.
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
            // Returning without the base call keeps the key from being handled a second time;
            // other keys go on to TapCard.
            emit tapped();
            return;
        default:
            TapCard::keyPressEvent(event);
    }
}

void OpenOrderRow::showOrder(const OpenOrderSummary& order, const QString& currency) {
    const AppLocalizations& t = textsFor(this);
    saleId_ = order.saleId;
    // An order without a table label shows the translated open orders title in its place.
    table_->setText(order.tableLabel.value_or(t.openOrders()));
    number_->setText(order.saleNumber);
    const QLocale locale(t.localeName());
    // The day is compared in local time, since a UTC date can differ from the user's. An order
    // made today at 14:05 shows only the time, one from yesterday its date, a dot and the time.
    // The text is fixed here and changes only at the next showOrder call.
    const QDateTime local = order.createdAt.toLocalTime();
    time_->setText(local.date() == QDate::currentDate()
                       ? locale.toString(local.time(), QLocale::ShortFormat)
                       : locale.toString(local.date(), QLocale::ShortFormat) +
                             QStringLiteral(" · ") +
                             locale.toString(local.time(), QLocale::ShortFormat));
    total_->setText(formatMoney(currency, order.finalAmount));
    // Without a status the badge is hidden but keeps its previous label, which is why
    // kitchenStatusText checks visibility before it reads the text.
    status_->setVisible(order.kitchenStatus.has_value());
    if (order.kitchenStatus) status_->setStatus(*order.kitchenStatus);
    setAccessibleName(table_->text() + QStringLiteral(", ") + order.saleNumber);
}

QString OpenOrderRow::tableText() const { return table_->text(); }
QString OpenOrderRow::saleNumberText() const { return number_->text(); }
QString OpenOrderRow::timeText() const { return time_->text(); }
QString OpenOrderRow::totalText() const { return total_->text(); }
QString OpenOrderRow::kitchenStatusText() const {
    // isVisibleTo asks whether the badge would show if the row did, so the answer is right even
    // while the window is not on screen.
    return status_->isVisibleTo(this) ? status_->labelText() : QString();
}

OpenOrdersScreen::OpenOrdersScreen(ProviderContainer& container, OpenDetail openDetail,
                                   QWidget* parent)
    : ListPage(container, QStringLiteral("openOrders"), parent),
      container_(container),
      openDetail_(std::move(openDetail)) {
    setObjectName(QStringLiteral("openOrdersScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    // A destination of the shell: nothing to go back to, the account menu at the end.
    page()->backButton()->hide();
    page()->addTrailing(new AppBarAccountSlot(page()));
    empty_ = makeCentredMessage(theme, QString(), this, QStringLiteral("openOrdersEmptyText"));
    setEmpty(empty_);
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = makeScrollColumn(this, &column, 8);
    scroll->setObjectName(QStringLiteral("openOrdersList"));
    column->setContentsMargins(16, 16, 16, 16);
    auto* rowsHost = new QGridLayout;
    rowsHost->setVerticalSpacing(8);
    column->insertLayout(0, rowsHost);
    setContent(scroll);
    // The list places its rows in rowsHost, so that layout has to exist first; the flow callbacks
    // below use both rows_ and empty_.
    rows_ = std::make_unique<KeyedWidgetList<OpenOrderRow>>(rowsHost);

    // Both providers feed the result: the business decides which orders are followed, and the
    // session decides which of them showOrders keeps.
    refreshOn(effectiveBusinessProvider);
    refreshOn(authSessionProvider);
    setFlow({
        [this] {
            const std::optional<BusinessEntity> business =
                container_.read(effectiveBusinessProvider);
            return business ? ListGate::open(business->id) : ListGate::noBusiness();
        },
        [this](const AppLocalizations& t) {
            page()->setTitle(t.openOrders());
            empty_->setText(t.noOpenOrders());
        },
        [this](const std::optional<QString>& id) {
            // The feed is given showOrders as its callback, so new order data and a plain redraw
            // take the same path.
            orders_.follow(container_, id, [this] { showOrders(); });
        },
        [this] { showOrders(); },
    });
}

std::vector<OpenOrderRow*> OpenOrdersScreen::rows() const {
    std::vector<OpenOrderRow*> out;
    // order_ and the row widgets can remain from an earlier sync while another state is on show,
    // so rows count only in content mode.
    if (mode() != QLatin1String("content")) return out;
    for (const QString& key : order_) {
        if (OpenOrderRow* row = rows_->widgetFor(key)) out.push_back(row);
    }
    return out;
}

QWidget* OpenOrdersScreen::currentPage() const {
    return mode() == QLatin1String("noBusiness") ? noBusinessText() : currentBodyPage();
}

void OpenOrdersScreen::showOrders() {
    if (!businessId()) return;
    // A false result means there is no list to draw, so the feed's value is unwrapped only below
    // this check.
    if (!showState(
            orders_.value(), [](const QString& error) { return error; },
            orders_.retry(container_))) {
        return;
    }
    // A waiter works their own tables: the sale detail opens no one else's order for them.
    const std::optional<StaffEntity> me = container_.read(authSessionProvider);
    std::vector<OpenOrderSummary> orders;
    for (const OpenOrderSummary& order : orders_.value().value()) {
        // A waiter with id A keeps only orders whose userId is A; other roles, or no signed-in
        // staff member, keep the whole list.
        if (me && me->role == StaffRole::waiter && order.userId != me->id) continue;
        orders.push_back(order);
    }
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    const QString currency = business ? business->currency : QStringLiteral("USD");
    order_.clear();
    // order_ is filled from the filtered list, so position i in it and in orders is the same sale;
    // the update callback relies on this when it looks up orders by index.
    for (const OpenOrderSummary& order : orders) order_.push_back(order.saleId);
    rows_->sync(
        order_, 1,
        [this](QWidget* parent) {
            auto* row = new OpenOrderRow(container_.read(appThemeProvider), parent);
            connect(row, &TapCard::tapped, this, [this, row] {
                // The id is read at the tap, not when the row is made, so a row that has since
                // been given another order opens the one it shows now.
                if (openDetail_ && !row->saleId().isEmpty()) openDetail_(this, row->saleId());
            });
            return row;
        },
        [&](OpenOrderRow* row, int index) { row->showOrder(orders[size_t(index)], currency); });
    // Emptiness is judged after the filter, so a waiter with no orders of their own gets the empty
    // message even when colleagues have open ones.
    if (orders.empty()) {
        showEmpty();
    } else {
        showContent();
    }
}
