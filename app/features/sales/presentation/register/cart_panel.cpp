/*
 * Shows the cart and the sale's amounts and turns clicks into calls on the cart's notifier. Two
 * subscriptions feed it: one brings the cart into cart_, the other the business's products into
 * products_. Either one leads to refresh, which redraws the lines, the summary and the checkout
 * state. Stock checks go through productIndex_, so indexProducts has to run after a product change
 * and before refresh. The business supplies currency, rates and the stock rule, and setBusiness
 * swaps it without rebuilding the panel.
 */
#include "features/sales/presentation/register/cart_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/config/app_config.h"
#include "core/providers/app_config_provider.h"
#include "core/state/listen_into.h"
#include "core/utils/money_format.h"
#include "core/utils/money_minor_units.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/sales/domain/cart/amount_text.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/register/amount_input_dialog.h"
#include "features/sales/presentation/register/cart_line_tile.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/app_snack_bar.h"
#include "shared/layout_start_text.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Compared with the width of the window, not of the panel: 599 gives the touch layout, 600 the
// normal one.
constexpr int kTouchWidth = 600;

// One label-and-amount row of the summary card.
QWidget* amountRow(const AppTextTheme& theme, QLabel*& label, QLabel*& value, const QString& text,
                   bool emphasised, const QString& valueName, QWidget* parent) {
    // The two labels are handed back through the reference parameters so that the refresh methods
    // can fill them later. The returned row still has to be added to a layout by the caller.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    label = makeLabel(text, emphasised ? theme.titleMedium : theme.bodyMedium, row, QColor());
    alignByLayoutDirection(label);
    value = makeLabel(QString(), emphasised ? theme.titleLarge : theme.bodyMedium, row, QColor());
    value->setObjectName(valueName);
    alignByLayoutDirection(value, Qt::AlignTrailing | Qt::AlignVCenter);
    layout->addWidget(label, 1);
    layout->addWidget(value);
    return row;
}

}  // namespace

// Creates every widget first and subscribes last, because refresh writes to nearly all of them and
// would meet null pointers if it ran earlier.
CartPanel::CartPanel(ProviderContainer& container, BusinessEntity business,
                     std::function<void()> onCheckout, QWidget* parent)
    : QFrame(parent),
      container_(container),
      business_(std::move(business)),
      onCheckout_(std::move(onCheckout)) {
    setObjectName(QStringLiteral("cartPanel"));
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& p = theme.colorScheme;
    const AppTextTheme& text = theme.textTheme;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* bag = new QLabel(this);
    bag->setPixmap(appIcon(AppIcon::shoppingBag, p.primary, 24).pixmap(24, 24));
    header->addWidget(bag);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = makeLabel(QString(), text.titleMedium, this, QColor());
    title_->setObjectName(QStringLiteral("cartTitle"));
    alignByLayoutDirection(title_);
    subtitle_ = makeLabel(QString(), text.bodySmall, this, p.onSurfaceVariant);
    subtitle_->setObjectName(QStringLiteral("cartSubtitle"));
    alignByLayoutDirection(subtitle_);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    clearButton_ = makeIconButton(AppIcon::deleteSweep, QString(), p.error, 22, this);
    clearButton_->setObjectName(QStringLiteral("cartClearButton"));
    connect(clearButton_, &QToolButton::clicked, this,
            [this] { notifierOf(container_, posCartProvider).clear(); });
    header->addWidget(clearButton_);
    root->addLayout(header);

    emptyHint_ = new QWidget(this);
    emptyHint_->setObjectName(QStringLiteral("cartEmptyHint"));
    auto* hint = new QVBoxLayout(emptyHint_);
    hint->addStretch();
    auto* touchIcon = new QLabel(emptyHint_);
    touchIcon->setPixmap(appIcon(AppIcon::touchApp, p.onSurfaceVariant, 40).pixmap(40, 40));
    touchIcon->setAlignment(Qt::AlignCenter);
    hint->addWidget(touchIcon);
    // Both hint lines are built alike; the pointers to the members let the loop store each label
    // in its own field.
    for (QLabel** line : {&tapHint_, &adjustHint_}) {
        QLabel* label = makeLabel(QString(), text.bodyMedium, emptyHint_, p.onSurfaceVariant);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        hint->addWidget(label);
        *line = label;
    }
    hint->addStretch();
    root->addWidget(emptyHint_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("cartLineList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines' buttons are the stops, not the list that scrolls them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* lines = new QWidget(scroll_);
    linesLayout_ = new QVBoxLayout(lines);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(6);
    // This stretch stays last and takes up the spare height, so a few tiles sit at the top.
    // refreshLines inserts each new tile before it.
    linesLayout_->addStretch();
    scroll_->setWidget(lines);
    root->addWidget(scroll_, 1);

    auto* summary = new QFrame(this);
    summary->setObjectName(QStringLiteral("cartSummary"));
    markAsCard(summary);
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(14, 10, 14, 10);
    summaryLayout->setSpacing(2);
    summaryLayout->addWidget(amountRow(text, subtotalLabel_, subtotalValue_, QString(), false,
                                       QStringLiteral("cartSubtotalValue"), summary));
    discountRow_ = amountRow(text, discountLabel_, discountValue_, QString(), false,
                             QStringLiteral("cartDiscountValue"), summary);
    discountEdit_ = new QPushButton(discountRow_);
    discountEdit_->setObjectName(QStringLiteral("cartDiscountEdit"));
    setButtonVariant(discountEdit_, AppButtonVariant::text);
    connect(discountEdit_, &QPushButton::clicked, this, [this] {
        // The dialog is given the discount amount stored in the cart, while the row shows the
        // effective discount worked out for the business. The result goes to the notifier, not
        // straight into the label.
        editCartAmountDialog(
            container_.read(appThemeProvider), this,
            [this](double amount) { notifierOf(container_, posCartProvider).setDiscount(amount); },
            &AppLocalizations::discount, cart_.discountAmount());
    });
    // amountRow puts the label at 0 and the value at 1, so inserting at 1 places the edit button
    // between them. The cast holds because amountRow always makes a QHBoxLayout.
    static_cast<QHBoxLayout*>(discountRow_->layout())->insertWidget(1, discountEdit_);
    summaryLayout->addWidget(discountRow_);
    serviceRow_ = amountRow(text, serviceLabel_, serviceValue_, QString(), false,
                            QStringLiteral("cartServiceValue"), summary);
    serviceLabel_->setObjectName(QStringLiteral("cartServiceLabel"));
    summaryLayout->addWidget(serviceRow_);
    taxRow_ = amountRow(text, taxLabel_, taxValue_, QString(), false,
                        QStringLiteral("cartTaxValue"), summary);
    taxLabel_->setObjectName(QStringLiteral("cartTaxLabel"));
    summaryLayout->addWidget(taxRow_);
    auto* divider = new QFrame(summary);
    markAsDivider(divider);
    divider->setFixedHeight(1);
    summaryLayout->addWidget(divider);
    summaryLayout->addWidget(amountRow(text, totalLabel_, totalValue_, QString(), true,
                                       QStringLiteral("cartTotalValue"), summary));
    root->addWidget(summary);

    checkoutButton_ = new QPushButton(appIcon(AppIcon::check, p.onPrimary, 20), QString(), this);
    checkoutButton_->setObjectName(QStringLiteral("cartCheckoutButton"));
    setButtonVariant(checkoutButton_, AppButtonVariant::filled);
    connect(checkoutButton_, &QPushButton::clicked, this, [this] {
        // Asks again at the moment of the click instead of relying on the enabled state set by the
        // last refresh.
        if (checkoutAllowed() && onCheckout_) onCheckout_();
    });
    root->addWidget(checkoutButton_);

    cartSubscription_ = listenInto(container_, posCartProvider, cart_, [this] { refresh(); });
    onLanguageChanged(this, [this] { retranslate(); });
    // Runs before any products are subscribed, so its refresh works with an empty index;
    // setBusiness then subscribes and refreshes again.
    retranslate();
    setBusiness(business_);
}

// Ends with refresh because the subtitle and the service and tax labels mix translated text with
// numbers and are composed there. The fixed texts are set only here.
void CartPanel::retranslate() {
    const AppLocalizations& t = registerTexts(this);
    title_->setText(t.currentOrder());
    clearButton_->setToolTip(t.clearCart());
    clearButton_->setAccessibleName(t.clearCart());
    tapHint_->setText(t.tapProductToAdd());
    adjustHint_->setText(t.adjustQuantityWithButtons());
    subtotalLabel_->setText(t.subtotal());
    discountLabel_->setText(t.discount());
    discountEdit_->setText(t.edit());
    totalLabel_->setText(t.total());
    // A restaurant's checkout sends the order to the kitchen; it is paid later.
    checkoutButton_->setText(container_.read(appConfigProvider).isRestaurant() ? t.sendToKitchen()
                                                                               : t.completeSale());
    for (CartLineTile* tile : tiles_) tile->retranslate();
    refresh();
}

// The members, both subscriptions among them, are destroyed before the QFrame base deletes the
// child widgets that refresh writes to.
CartPanel::~CartPanel() = default;

// Subscribes to products again only when the business id changes; the first call finds no id and
// so always subscribes. With the same id the list and its index are kept, but the panel still
// refreshes, as currency, rates or the stock rule may differ.
void CartPanel::setBusiness(BusinessEntity business) {
    const bool sameBusiness = subscribedBusinessId_ && *subscribedBusinessId_ == business.id;
    business_ = std::move(business);
    if (!sameBusiness) {
        const auto& provider = productsForBusinessProvider(business_.id);
        // Assigning here replaces the subscription to the previous business's products. The
        // callback indexes before it refreshes, so that productFor never looks up positions from
        // an older list.
        productsSubscription_ = listenInto(container_, provider, products_, [this] {
            indexProducts();
            refresh();
        });
        subscribedBusinessId_ = business_.id;
        // Brings the index in line with whatever products_ holds right after subscribing, before
        // the refresh below uses it.
        indexProducts();
    }
    refresh();
}

// Returns null for an id that is not indexed, which includes every id while the list is loading or
// failed. The pointer leads into products_, so it must not be kept across a change of that list.
const ProductEntity* CartPanel::productFor(const QString& productId) const {
    const qsizetype at = productIndex_.value(productId, -1);
    return at < 0 ? nullptr : &products_.value()[size_t(at)];
}

// The order of the tests matters: an empty cart is refused first, and a business that does not
// block sales needs no product list at all. Otherwise a single failing line is enough to refuse.
// With a limited stock of 3, a quantity of 3 passes and 4 does not.
bool CartPanel::checkoutAllowed() const {
    if (cart_.isEmpty()) return false;
    if (!business_.blockSaleWhenOutOfStock) return true;
    if (!products_.hasValue() || products_.isLoading() || products_.hasError()) return false;
    for (const CartLine& line : cart_.lines()) {
        const ProductEntity* product = productFor(line.productId);
        // A line whose product is not in the list cannot be checked, so it blocks the checkout,
        // although its + button stays enabled.
        if (!product) return false;
        if (isStockLimited(*product) && product->stockQty < line.quantity) return false;
    }
    return true;
}

// The panel only gathers the facts; the notifier decides and reports whether it accepted. A
// product that is not found counts as unlimited here, so the notifier's answer alone settles that
// case.
void CartPanel::onIncrement(const QString& productId) {
    const ProductEntity* product = productFor(productId);
    const bool enforce = business_.blockSaleWhenOutOfStock;
    const bool unlimited = !product || !isStockLimited(*product);
    const int64_t available = product ? product->stockQty : 0;
    // The notifier may run listeners before it returns, and one of them could destroy the panel.
    // The guard is tested before any member is used again; enforce and available are local copies.
    QPointer<CartPanel> guard(this);
    const bool accepted =
        notifierOf(container_, posCartProvider).increment(productId, enforce, unlimited, available);
    if (accepted || !guard || !enforce) return;
    const AppLocalizations& t = registerTexts(this);
    // For a limited product the warning names the stock, such as 5. A refusal of an unlimited or
    // unknown product has no such number and gets the general text.
    AppSnackBar::warning(
        this, container_,
        unlimited ? t.cannotAddThisProduct() : t.maximumQuantityAvailableStock(available));
}

// Once per product list, not per cart change: a tap must not walk the whole catalogue. A list
// edited from the one indexed (a sale's stock changes) keeps the index and adds what it added.
void CartPanel::indexProducts() {
    // While the list loads, reloads or failed, no line has a known product.
    if (!products_.hasValue() || products_.isLoading() || products_.hasError()) {
        // Forgetting the indexed list as well forces a full rebuild once products are back, as
        // there is then no base to compare with.
        productIndex_.clear();
        indexed_.reset();
        return;
    }
    const ProductList& products = products_.value();
    if (indexed_) {
        if (const std::optional<std::vector<size_t>> edits = products.changedSince(*indexed_)) {
            // Positions below the old size keep their product id, so their index entries still
            // hold. With 200 products indexed and edits at 7 and 200, only 200 is inserted.
            for (size_t at : *edits)
                if (at >= indexed_->size()) productIndex_.insert(products[at].id, qsizetype(at));
            // The next comparison must start from this list, even when no entry was added.
            indexed_ = products;
            return;
        }
    }
    // Without a known base every position may have moved, so old entries are dropped first. If an
    // id occurs twice, the later position wins, because insert replaces the value.
    productIndex_.clear();
    productIndex_.reserve(qsizetype(products.size()));
    for (size_t i = 0; i < products.size(); ++i) productIndex_.insert(products[i].id, qsizetype(i));
    indexed_ = products;
}

// Redraws everything from cart_, products_ and business_, and can be called at any time after
// construction. touchLayout_ is set first because the font, the button height and refreshLines
// depend on it.
void CartPanel::refresh() {
    const int windowWidth = window() ? window()->width() : width();
    touchLayout_ = windowWidth < kTouchWidth;
    const AppLocalizations& t = registerTexts(this);
    const bool empty = cart_.isEmpty();
    subtitle_->setText(empty
                           ? t.noItemsYet()
                           : t.orderLineAndItems(qint64(cart_.lines().size()), cart_.itemCount()));
    clearButton_->setVisible(!empty);
    emptyHint_->setVisible(empty);
    scroll_->setVisible(!empty);
    QFont titleFont = container_.read(appThemeProvider).textTheme.titleMedium.font(title_->font());
    titleFont.setPixelSize(touchLayout_ ? 20 : 16);
    title_->setFont(titleFont);
    checkoutButton_->setMinimumHeight(touchLayout_ ? 56 : 46);
    refreshLines();
    refreshSummary();
    // The button follows the same rule that the click handler checks, so the stock rule is written
    // in one place.
    checkoutButton_->setEnabled(checkoutAllowed());
}

// Tiles are matched to lines by position, not by product. When the first of three lines is
// removed, the last tile goes and the other two are given the lines that moved up. This keeps the
// widgets and avoids rebuilding the list on every tap.
void CartPanel::refreshLines() {
    const std::vector<CartLine>& lines = cart_.lines();
    while (tiles_.size() > lines.size()) {
        CartLineTile* tile = tiles_.back();
        tiles_.pop_back();
        // A tile may be going away from inside its own button's click.
        tile->hide();
        tile->deleteLater();
    }
    const bool enforce = business_.blockSaleWhenOutOfStock;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == tiles_.size()) {
            // The callbacks stay empty because the loop further down connects the buttons of old
            // and new tiles alike.
            auto* tile =
                new CartLineTile(container_.read(appThemeProvider), {}, {}, {}, scroll_->widget());
            tiles_.push_back(tile);
            linesLayout_->insertWidget(int(i), tile);
            tile->show();
        }
        CartLineTile* tile = tiles_[i];
        const CartLine& line = lines[i];
        const ProductEntity* product = productFor(line.productId);
        const bool limited = product && isStockLimited(*product);
        const int64_t available = product ? product->stockQty : 0;
        // + is disabled only when the business blocks sales, the stock is limited and the line has
        // reached it: with 5 in stock it is enabled at 4 and disabled at 5. An unknown product
        // never disables it.
        const bool plusEnabled = !(enforce && limited && line.quantity >= available);
        tile->setLine(line, business_.currency, plusEnabled, touchLayout_);
    }
    // The tiles' buttons act on whatever line each tile shows now. Tab goes along them, line
    // by line, from the clear button to the checkout.
    QWidget* before = clearButton_;
    for (CartLineTile* tile : tiles_) {
        // Refresh runs again and again on the same tiles, so the panel's earlier connections are
        // removed first; otherwise one click would count several times. Connections whose receiver
        // is the tile itself are left alone.
        for (QToolButton* b : tile->findChildren<QToolButton*>()) b->disconnect(this);
        // The handlers hold the tile, not the product id, and ask for the id when clicked. They
        // therefore act on the line now shown, and do nothing once the tile is gone.
        QPointer<CartLineTile> t(tile);
        auto plus = tile->findChild<QToolButton*>(QStringLiteral("cartLinePlus"));
        auto minus = tile->findChild<QToolButton*>(QStringLiteral("cartLineMinus"));
        auto remove = tile->findChild<QToolButton*>(QStringLiteral("cartLineRemove"));
        // Each button is chained after the one before it: remove, minus, plus, then the next
        // tile's remove. This differs from the order on screen, where remove comes last.
        for (QWidget* stop : {static_cast<QWidget*>(remove), static_cast<QWidget*>(minus),
                              static_cast<QWidget*>(plus)}) {
            QWidget::setTabOrder(before, stop);
            before = stop;
        }
        connect(plus, &QToolButton::clicked, this, [this, t] {
            if (t) onIncrement(t->productId());
        });
        connect(minus, &QToolButton::clicked, this, [this, t] {
            if (t) notifierOf(container_, posCartProvider).decrement(t->productId());
        });
        connect(remove, &QToolButton::clicked, this, [this, t] {
            if (t) notifierOf(container_, posCartProvider).removeLine(t->productId());
        });
    }
    // With no tiles the chain goes straight from the clear button to the checkout.
    QWidget::setTabOrder(before, checkoutButton_);
    // Scrolls only when the number of lines has grown, so changing a quantity or removing a line
    // leaves the list where it is. The count starts at 0, so a panel opened on a filled cart
    // scrolls too.
    if (lines.size() > linesSeen_) scheduleScrollToEnd();
    linesSeen_ = lines.size();
}

void CartPanel::scheduleScrollToEnd() {
    QPointer<CartPanel> guard(this);
    // Waits for the event loop so that the layout can take in the new tile; read at once, the
    // scroll bar's maximum could still be the old one. An empty or hidden list is skipped.
    QTimer::singleShot(0, this, [guard] {
        if (!guard || !guard->scroll_->isVisible()) return;
        QScrollBar* bar = guard->scroll_->verticalScrollBar();
        // The scroll bar owns the animation, which also deletes itself when it stops, so neither
        // outcome leaves one behind.
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(220);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void CartPanel::refreshSummary() {
    const QString& currency = business_.currency;
    // The subtotal is held in minor units and is converted here; finalTotal is passed to
    // formatMoney unconverted.
    subtotalValue_->setText(formatMoney(currency, fromMinorUnits(cart_.subtotalMinor())));
    refreshDiscountRows();
    totalValue_->setText(formatMoney(currency, cart_.finalTotal(business_)));
}

// Covers the service and tax rows as well as the discount. It stands apart from refreshSummary
// because a change of layout direction needs just these rows composed again.
void CartPanel::refreshDiscountRows() {
    const AppLocalizations& t = registerTexts(this);
    const QString& currency = business_.currency;
    discountRow_->setVisible(business_.discountEnabled);
    discountValue_->setText(formatMoney(currency, cart_.effectiveDiscount(business_)));
    // The button sits inside the discount row, so it shows only when discounts are enabled and the
    // seller is the one who sets them.
    discountEdit_->setVisible(business_.discountMode == DiscountMode::seller);
    const bool hasLines = !cart_.isEmpty();
    // A rate of 10 with an empty cart still hides the row; it needs both a rate above zero and at
    // least one line. Tax follows the same rule.
    serviceRow_->setVisible(business_.serviceChargePercent > 0 && hasLines);
    // A rate is a left-to-right run: in an Arabic label "(10%)" would otherwise read "(%10)".
    const Qt::LayoutDirection direction = layoutDirection();
    serviceLabel_->setText(t.serviceWithPercent(
        isolateLeftToRight(direction, percentLabel(business_.serviceChargePercent))));
    serviceValue_->setText(formatMoney(currency, cart_.computedServiceCharge(business_)));
    taxRow_->setVisible(business_.taxPercent > 0 && hasLines);
    taxLabel_->setText(
        t.taxWithPercent(isolateLeftToRight(direction, percentLabel(business_.taxPercent))));
    taxValue_->setText(formatMoney(currency, cart_.computedTax(business_)));
}

void CartPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The percent labels were composed for the old direction, so their isolated rates have to be
    // built again.
    if (event->type() == QEvent::LayoutDirectionChange) refreshDiscountRows();
}

void CartPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int windowWidth = window() ? window()->width() : width();
    // Refreshes only when the window crosses the limit: going from 610 to 590 does it, going from
    // 590 to 580 does not. Without this test every step of a resize would redraw all lines.
    if ((windowWidth < kTouchWidth) != touchLayout_) refresh();
}
