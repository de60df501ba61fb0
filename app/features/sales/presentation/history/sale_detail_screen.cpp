/*
 * Draws one sale as a page and turns clicks into presenter calls. The presenter's stateChanged
 * leads to showState, which picks the loading, error or content view; buildContent then makes the
 * whole content anew from the last load, so its widgets keep no state of their own apart from the
 * scroll position carried over. Edits, refunds and payments ask the user first, call a presenter
 * write and hand its future to reportWrite, while the write itself reloads the sale. Printing and
 * sharing go through runReceiptAction, which builds the receipt and holds a busy flag.
 */
#include "features/sales/presentation/history/sale_detail_screen.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/app_config_provider.h"
#include "core/utils/money_format.h"
#include "core/utils/receipt_data.h"
#include "core/utils/sale_id_display.h"
#include "core/utils/when_finished.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/domain/entities/sale_item_group.h"
#include "features/sales/domain/receipt_formatter.h"
#include "features/sales/presentation/history/clear_balance_dialog.h"
#include "features/sales/presentation/history/order_item_quantity_dialog.h"
#include "features/sales/presentation/saved_sale_receipt.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/button_label.h"
#include "shared/circular_progress_indicator.h"
#include "shared/confirm_dialog.h"
#include "shared/flow_layout.h"
#include "shared/kitchen_status_badge.h"
#include "shared/layout_breakpoints.h"
#include "shared/layout_start_text.h"
#include "shared/management_page.h"
#include "shared/plain_tool_tip.h"
#include "shared/print_orchestration.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The app language's medium date without the year, then its time of day in hours and minutes.
QString timeText(const QDateTime& at, const AppLocalizations& texts) {
    // Follows the language chosen in the app, which may differ from the system's.
    const QLocale locale(texts.localeName());
    const QDateTime local = at.toLocalTime();
    QString clock = locale.timeFormat(QLocale::ShortFormat);
    // Some languages put seconds in their short time: "HH:mm:ss" becomes "HH:mm", and a dotted
    // "HH.mm.ss" becomes "HH.mm". A format without seconds stays as it is.
    clock.remove(QRegularExpression(QStringLiteral("[:.]ss")));
    return locale.toString(local.date(), QStringLiteral("ddd, MMM d")) + QStringLiteral(" · ") +
           locale.toString(local.time(), clock);
}

// Makes a card and hands back its column through the reference, so a caller declares a null
// pointer, calls this and then adds rows to it. The card still has to be put into a layout by the
// caller.
QFrame* makePanel(QWidget* parent, QVBoxLayout*& column) {
    auto* panel = new QFrame(parent);
    markAsCard(panel);
    column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);
    return panel;
}

QWidget* sectionLabel(const AppTheme& theme, const QString& title, AppIcon icon,
                      std::optional<int> count, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* iconLabel = new QLabel(row);
    iconLabel->setPixmap(appIcon(icon, theme.colorScheme.primary, 18).pixmap(18, 18));
    layout->addWidget(iconLabel);
    auto* text = makeLabel(theme, title, theme.textTheme.titleSmall, row);
    text->setFont(fontOf(theme.textTheme.titleSmall, true));
    layout->addWidget(text);
    // Without a count no number is drawn; a count of zero is drawn as 0.
    if (count) {
        layout->addWidget(makeLabel(theme, QString::number(*count), theme.textTheme.labelMedium,
                                    row, Tone::muted));
    }
    layout->addStretch(1);
    return row;
}

QWidget* summaryRow(const AppTheme& theme, const QString& label, const QString& value,
                    bool emphasised, QWidget* parent, Tone tone = Tone::normal,
                    const QString& objectName = QString()) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    const AppTextStyle& style =
        emphasised ? theme.textTheme.titleMedium : theme.textTheme.bodyMedium;
    auto* left = makeLabel(theme, label, style, row);
    // The label takes all spare width, which pushes the value to the far edge so that amounts line
    // up between rows.
    layout->addWidget(left, 1);
    auto* right = makeLabel(theme, value, style, row, tone);
    // The name goes to the value label, not to the row.
    if (!objectName.isEmpty()) right->setObjectName(objectName);
    if (emphasised) right->setFont(fontOf(style, true));
    layout->addWidget(right);
    return row;
}

// One chip of the hero card: its icon, then its text cut at 270 px.
QWidget* heroChip(const AppTheme& theme, AppIcon icon, const QString& text, QWidget* parent) {
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("saleHeroChip"));
    chip->setMaximumWidth(300);
    // The selector names the chip, so the background does not spread to the icon and text labels
    // inside it.
    chip->setStyleSheet(
        QStringLiteral("#saleHeroChip { background: rgba(255,255,255,40); "
                       "border-radius: 10px; }"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(5);
    auto* iconLabel = new QLabel(chip);
    iconLabel->setObjectName(QStringLiteral("saleHeroChipIcon"));
    iconLabel->setPixmap(appIcon(icon, theme.colorScheme.onPrimary, 14).pixmap(14, 14));
    row->addWidget(iconLabel);
    auto* label = new QLabel(chip);
    label->setObjectName(QStringLiteral("saleHeroChipText"));
    // Table, cashier and method names come from people and peers: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 270));
    // The tooltip keeps the whole text, since the label may show a cut one. Qt tooltips detect
    // markup by themselves, hence the detour through plainToolTip.
    chip->setToolTip(plainToolTip(text));
    row->addWidget(label);
    return chip;
}

// A button that shows a spinner and `busyText` while its action runs.
BusyButton* busyButton(const AppTheme& theme, const QString& name, AppButtonVariant variant,
                       const QString& idle, bool busy, const QString& busyText, QWidget* parent) {
    // The page is rebuilt at every busyChanged, so the busy state is given when the button is made
    // and not switched later. Disabling it keeps a second click from starting the action again.
    auto* button = new BusyButton(theme.colorScheme, parent);
    button->setObjectName(name);
    setButtonVariant(button, variant);
    button->setIdle(buttonLabel(idle));
    button->setBusy(busy, busyText);
    button->setEnabled(!busy);
    return button;
}

// Every text of the page starts on the start side of the layout, Latin names and amounts in
// an Arabic window too; centred texts and icons stay as they are.
void alignTextsToTheStart(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull() || (label->alignment() & Qt::AlignHCenter)) continue;
        alignByLayoutDirection(label);
    }
}

}  // namespace

// The presenter is made in the initialiser list but only queues its first load, so the signals
// connected below are in place before it emits anything. It is a child of the screen and goes with
// it.
SaleDetailScreen::SaleDetailScreen(ProviderContainer& container, QString saleId, QWidget* parent,
                                   SaleDetailScreens screens)
    : QWidget(parent),
      container_(container),
      screens_(std::move(screens)),
      presenter_(new SaleDetailPresenter(container, std::move(saleId), this)) {
    setObjectName(QStringLiteral("saleDetailScreen"));
    setProperty("saleId", presenter_->saleId());
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(theme, this);
    root->addWidget(page_);
    // The page pulls to refresh on a touch screen; here the app bar's button and F5 load it.
    refreshButton_ = new QToolButton(page_);
    refreshButton_->setObjectName(QStringLiteral("saleDetailRefreshButton"));
    refreshButton_->setAutoRaise(true);
    refreshButton_->setIcon(appIcon(AppIcon::refresh, theme.colorScheme.onSurface, 22));
    connect(refreshButton_, &QToolButton::clicked, presenter_, &SaleDetailPresenter::load);
    page_->addTrailing(refreshButton_);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut stays active while the button is disabled during a load; pressing it then
    // starts a new load and makes the running one stale.
    connect(refreshKey, &QShortcut::activated, presenter_, &SaleDetailPresenter::load);
    body_ = new QStackedWidget(page_);
    loadingView_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loadingView_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("saleDetailScroll"));
    // The content follows the width of the view, and with the horizontal bar off the page scrolls
    // up and down only.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->addWidget(scroll_);
    page_->setBody(body_);
    connect(presenter_, &SaleDetailPresenter::stateChanged, this, &SaleDetailScreen::showState);
    connect(presenter_, &SaleDetailPresenter::busyChanged, this, [this] {
        // While loading or after an error the content is not in view, and the load that ends that
        // state rebuilds it with the current flags anyway.
        if (!presenter_->isLoading() && !presenter_->errorText()) buildContent();
    });
    // The texts are written into the widgets when they are made, so a new language needs the whole
    // page built again.
    onLanguageChanged(this, [this] { showState(); });
    // The presenter starts out as loading, so this first call sets the title and shows the loading
    // view.
    showState();
}

void SaleDetailScreen::showState() {
    const AppLocalizations& texts = textsFor(this);
    const SaleDetailPresenter& p = *presenter_;
    const auto& sale = p.sale();
    // A Latin sale number in an Arabic sentence keeps its own order ("TM-T1-00005", not
    // "TM-T1-00005#" run together with the words).
    page_->setTitle(texts.saleIdLabel(isolateLeftToRight(
        layoutDirection(), sale ? sale->saleNumber : formatSaleIdForDisplay(p.saleId()))));
    QStringList subtitle;
    if (sale && sale->tableName) subtitle << *sale->tableName;
    // Before the first load isOpenOrder is false, so the subtitle starts with the receipt wording.
    subtitle << (p.isOpenOrder() ? texts.orderOpen() : texts.receiptDetails());
    page_->setSubtitle(subtitle.join(QStringLiteral(" · ")));
    refreshButton_->setToolTip(texts.refresh());
    refreshButton_->setEnabled(!p.isLoading());
    // Loading is asked first, and the content of the last load stays untouched behind the loading
    // view.
    if (p.isLoading()) {
        body_->setCurrentWidget(loadingView_);
        return;
    }
    if (const auto& error = p.errorText()) {
        // The retry calls load, which clears the error and brings back the loading view through
        // stateChanged.
        errorHost_->showError(
            container_.read(appThemeProvider), *error, [this] { presenter_->load(); },
            QStringLiteral("saleDetailErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    buildContent();
    body_->setCurrentWidget(scroll_);
}

void SaleDetailScreen::buildContent() {
    // The builders below dereference both the sale and the business without asking again, so they
    // may be called only from here, after this check.
    if (!presenter_->sale() || !presenter_->business()) return;
    const AppTheme theme = container_.read(appThemeProvider);
    // Read before the old content is replaced, so that a rebuild caused by a button press does not
    // throw the reader back to the top. On the first build there is nothing to keep.
    const int scrollY = content_ ? scroll_->verticalScrollBar()->value() : 0;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("saleDetailContent"));
    content->setMaximumWidth(1240);
    auto* outer = new QVBoxLayout(content);
    const QMargins padding = screenPadding(this);
    outer->setContentsMargins(padding.left(), 12, padding.right(), 32);
    outer->setSpacing(12);
    outer->addWidget(buildHero(theme, content));

    // Two columns from 900 px: the lines and splits, then the figures and actions.
    twoColumns_ = width() >= kTwoColumns;
    // Neither layout has a parent yet, which is why the builders receive content as the parent for
    // their widgets. One of the two branches below takes both layouts over.
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    addLineItems(left, theme, content);
    addPaymentSplits(left, theme, content);
    addSetAsidePayments(left, theme, content);
    left->addStretch(1);
    addBalancePanel(right, theme, content);
    addSummary(right, theme, content);
    addActions(right, theme, content);
    right->addStretch(1);
    if (twoColumns_) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(16);
        // The widths are shared 5 to 3: with 1016 px to fill, 16 go to the gap, 625 to the lines
        // and 375 to the figures.
        columns->addLayout(left, 5);
        columns->addLayout(right, 3);
        outer->addLayout(columns);
    } else {
        // In one column the same parts follow each other, lines and payments first, then balance,
        // summary and actions.
        outer->addLayout(left);
        outer->addLayout(right);
    }
    outer->addStretch(1);

    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // The large stretch gives the content nearly all the width until it meets its 1240 px limit;
    // after that the two side stretches share the rest. In a 1600 px view that leaves about 180 px
    // on each side, in a 1000 px view about 1 px.
    centre->addWidget(content, 1000);
    centre->addStretch(1);
    // Searches the finished tree, so it has to come after the last label was added.
    alignTextsToTheStart(holder);
    if (content_) content_->deleteLater();
    content_ = holder;
    scroll_->setWidget(holder);
    applyTones(holder, theme);
    // The style's least size replaces a button's own in the layouts, so the narrow right column
    // of a two-column page would cut a long label; once the page has the window's font, the
    // label's room is the least width.
    for (BusyButton* button : holder->findChildren<BusyButton*>()) {
        button->ensurePolished();
        button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    }
    // Put back last, once the scroll bar belongs to the new content. A scroll bar holds its value
    // within its range, so a page that became shorter ends at its bottom.
    scroll_->verticalScrollBar()->setValue(scrollY);
}

// Builds the coloured card at the top. A refund takes precedence over open and closed in the
// colour, the icon and the pill alike, so a refunded sale never looks like a plain closed one.
QFrame* SaleDetailScreen::buildHero(const AppTheme& theme, QWidget* content) const {
    const AppColorScheme& colors = theme.colorScheme;
    const AppLocalizations& texts = textsFor(this);
    const SaleEntity& sale = *presenter_->sale();
    const bool open = presenter_->isOpenOrder();
    const bool refunded = sale.refundedAt.has_value();
    auto* hero = new QFrame(content);
    hero->setObjectName(QStringLiteral("saleHeroCard"));
    // darker(130) divides the colour's brightness by 1.3, so a brightness of 208 ends at 160 in
    // the far corner.
    const QColor from = refunded ? colors.error : colors.primary;
    const QColor to = refunded ? colors.error.darker(130) : colors.primary.darker(130);
    // The second rule reaches all labels inside the card, because the usual text colour is not
    // meant for this background.
    hero->setStyleSheet(QStringLiteral("#saleHeroCard { border-radius: 16px; background: "
                                       "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, "
                                       "stop:1 %2); } #saleHeroCard QLabel { color: %3; }")
                            .arg(from.name(), to.name(), colors.onPrimary.name()));
    auto* column = new QVBoxLayout(hero);
    column->setContentsMargins(18, 16, 18, 16);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(hero);
    const AppIcon bigIcon = refunded ? AppIcon::undo
                            : open   ? AppIcon::roomService
                                     : AppIcon::receipt;
    icon->setPixmap(appIcon(bigIcon, colors.onPrimary, 36).pixmap(36, 36));
    top->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* title =
        makeLabel(theme, texts.saleIdLabel(isolateLeftToRight(layoutDirection(), sale.saleNumber)),
                  theme.textTheme.titleMedium, hero);
    title->setObjectName(QStringLiteral("saleHeroTitle"));
    titles->addWidget(title);
    if (refunded) {
        auto* line = makeLabel(theme, texts.refundedAt(timeText(*sale.refundedAt, texts)),
                               theme.textTheme.bodySmall, hero);
        line->setObjectName(QStringLiteral("saleRefundedLine"));
        titles->addWidget(line);
    }
    // The titles take the spare width and keep the pill at the far edge.
    top->addLayout(titles, 1);
    auto* pill = makeLabel(theme,
                           refunded ? texts.refunded()
                           : open   ? texts.orderOpen()
                                    : texts.orderClosed(),
                           theme.textTheme.labelMedium, hero);
    pill->setObjectName(QStringLiteral("saleStatusPill"));
    pill->setStyleSheet(
        QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 2px 10px;")
            .arg(colors.onPrimary.name()));
    top->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(makeLabel(theme, texts.total(), theme.textTheme.labelMedium, hero));
    auto* amount = makeLabel(theme, formatMoney(presenter_->business()->currency, sale.finalAmount),
                             theme.textTheme.headlineMedium, hero);
    amount->setObjectName(QStringLiteral("saleHeroAmount"));
    amount->setFont(fontOf(theme.textTheme.headlineMedium, true));
    column->addWidget(amount);
    auto* chipsHost = new QWidget(hero);
    auto* chips = new FlowLayout(chipsHost);
    // A sale without a table gets no chip for it, and the cashier's chip is left out when no staff
    // member was found.
    if (sale.tableName)
        chips->addWidget(heroChip(theme, AppIcon::restaurant, *sale.tableName, chipsHost));
    chips->addWidget(
        heroChip(theme, AppIcon::schedule, timeText(sale.createdAt, texts), chipsHost));
    chips->addWidget(heroChip(theme, AppIcon::payments,
                              localizedPaymentMethodName(texts, sale.paymentMethod), chipsHost));
    if (const auto& cashier = presenter_->cashierName())
        chips->addWidget(heroChip(theme, AppIcon::person, *cashier, chipsHost));
    column->addWidget(chipsHost);
    return hero;
}

void SaleDetailScreen::addLineItems(QVBoxLayout* column, const AppTheme& theme, QWidget* content) {
    const AppLocalizations& texts = textsFor(this);
    // Grouped with the open-order flag, exactly as editItemGroup does it. The two calls must stay
    // the same, since a tile hands over nothing but its index in this list.
    const std::vector<SaleItemGroup> groups =
        groupSaleItemsForDisplay(presenter_->items(), presenter_->isOpenOrder());
    auto* header = new QHBoxLayout;
    header->addWidget(
        sectionLabel(theme, texts.lineItems(), AppIcon::receiptLong, int(groups.size()), content),
        1);
    // Needs both a screen that can add items and a role that may; the callback is optional, and a
    // caller that gave none gets no button.
    if (screens_.addItems && presenter_->addingAllowed()) {
        auto* add = new QPushButton(buttonLabel(texts.addItems()), content);
        add->setObjectName(QStringLiteral("addItemsButton"));
        add->setIcon(appIcon(AppIcon::add, theme.colorScheme.onSecondaryContainer, 18));
        setButtonVariant(add, AppButtonVariant::tonal);
        connect(add, &QPushButton::clicked, this, [this] { addItems(); });
        header->addWidget(add);
    }
    column->addLayout(header);
    QVBoxLayout* lines = nullptr;
    // makePanel fills lines here, so the loop below adds to the new card.
    column->addWidget(makePanel(content, lines));
    for (size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            // A thin line in the divider colour, not the frame's solid text colour.
            auto* line = new QFrame(content);
            markAsDivider(line);
            lines->addWidget(line);
        }
        lines->addWidget(buildLineTile(theme, groups[g], int(g), content));
    }
}

QWidget* SaleDetailScreen::buildLineTile(const AppTheme& theme, const SaleItemGroup& group,
                                         int index, QWidget* content) {
    const AppLocalizations& texts = textsFor(this);
    const QString currency = presenter_->business()->currency;
    int64_t quantity = 0;
    double total = 0;
    // Adds up the group's items. Two items with quantities 2 and 1 and totals 10 and 5 give one
    // tile with quantity 3 and total 15; the total comes from the items' own totals and not from
    // the price shown.
    for (const SaleItemEntity& item : group.items()) {
        quantity += item.quantity;
        total += item.total;
    }
    auto* tile = new QWidget(content);
    tile->setObjectName(QStringLiteral("saleLineTile"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    // The position shown counts from one, while the index handed to editItemGroup counts from
    // zero.
    row->addWidget(makeLabel(theme, QString::number(index + 1), theme.textTheme.labelLarge, tile,
                             Tone::muted));
    auto* textColumn = new QVBoxLayout;
    auto* name = makeLabel(theme, presenter_->nameOf(group.first().productId),
                           theme.textTheme.titleSmall, tile);
    name->setObjectName(QStringLiteral("saleLineName"));
    textColumn->addWidget(name);
    auto* qty = makeLabel(theme,
                          QString::number(quantity) + QStringLiteral(" \u00D7 ") +
                              formatMoney(currency, group.first().price),
                          theme.textTheme.bodySmall, tile, Tone::muted);
    qty->setObjectName(QStringLiteral("saleLineQuantity"));
    textColumn->addWidget(qty);
    const auto statuses =
        presenter_->isOpenOrder() ? group.statusQuantities() : decltype(group.statusQuantities()){};
    if (!statuses.empty()) {
        auto* badges = new QWidget(tile);
        badges->setObjectName(QStringLiteral("saleLineKitchenStatus"));
        auto* badgeRow = new QHBoxLayout(badges);
        badgeRow->setContentsMargins(0, 2, 0, 0);
        badgeRow->setSpacing(6);
        for (const auto& [status, count] : statuses) {
            // With a single status the quantity above already says how many. With two, such as 2
            // of one and 1 of another, each badge gets its own count, 2× and 1×.
            if (statuses.size() > 1) {
                auto* times = makeLabel(theme, QString::number(count) + QStringLiteral("×"),
                                        theme.textTheme.labelSmall, badges, Tone::muted);
                times->setObjectName(QStringLiteral("saleLineKitchenStatusQuantity"));
                badgeRow->addWidget(times);
            }
            badgeRow->addWidget(new KitchenStatusBadge(theme, status, false, badges));
        }
        badgeRow->addStretch(1);
        textColumn->addWidget(badges);
    }
    row->addLayout(textColumn, 1);
    auto* lineTotal =
        makeLabel(theme, formatMoney(currency, total), theme.textTheme.titleSmall, tile);
    lineTotal->setObjectName(QStringLiteral("saleLineTotal"));
    row->addWidget(lineTotal);
    // Gone while an edit is being written, so that no second edit starts from a quantity about to
    // change. The rebuild at busyChanged removes the button, and the one after the write brings it
    // back.
    if (presenter_->lineEditsAllowed() && !presenter_->busy().editing) {
        auto* edit = new QToolButton(tile);
        edit->setObjectName(QStringLiteral("saleLineEditButton"));
        edit->setAutoRaise(true);
        edit->setToolTip(texts.editPlacedItem());
        edit->setIcon(appIcon(AppIcon::edit, theme.colorScheme.primary, 18));
        // Takes the index and not the group, which is a reference into a list that ends with
        // addLineItems. The group is looked up again at the click.
        connect(edit, &QToolButton::clicked, this, [this, index] { editItemGroup(index); });
        row->addWidget(edit);
    }
    return tile;
}

void SaleDetailScreen::addPaymentSplits(QVBoxLayout* column, const AppTheme& theme,
                                        QWidget* content) const {
    const auto& payments = presenter_->payments();
    // One payment is no split: the method is already on the hero card's chip and the amount in the
    // figures.
    if (payments.size() < 2) return;
    const AppLocalizations& texts = textsFor(this);
    const QString currency = presenter_->business()->currency;
    column->addWidget(
        sectionLabel(theme, texts.paymentSplits(), AppIcon::callSplit, std::nullopt, content));
    QVBoxLayout* splits = nullptr;
    auto* panel = makePanel(content, splits);
    panel->setObjectName(QStringLiteral("salePaymentSplits"));
    for (const SalePaymentSplitEntity& p : payments) {
        splits->addWidget(summaryRow(theme, localizedPaymentMethodName(texts, p.methodName),
                                     formatMoney(currency, p.amount), false, panel));
    }
    column->addWidget(panel);
}

// The payments of a second settling of the balance: the money that till took is in no
// takings now, so whoever counts them sees why.
void SaleDetailScreen::addSetAsidePayments(QVBoxLayout* column, const AppTheme& theme,
                                           QWidget* content) const {
    const auto& setAside = presenter_->setAsidePayments();
    if (setAside.empty()) return;
    const AppLocalizations& texts = textsFor(this);
    const QString currency = presenter_->business()->currency;
    column->addWidget(
        sectionLabel(theme, texts.setAsidePayments(), AppIcon::warning, std::nullopt, content));
    QVBoxLayout* rows = nullptr;
    auto* panel = makePanel(content, rows);
    panel->setObjectName(QStringLiteral("saleSetAsidePayments"));
    auto* note = makeLabel(theme, texts.setAsidePaymentsNote(), theme.textTheme.bodySmall, panel);
    note->setObjectName(QStringLiteral("saleSetAsideNote"));
    note->setWordWrap(true);
    rows->addWidget(note);
    for (const SetAsidePaymentEntity& p : setAside) {
        rows->addWidget(summaryRow(theme,
                                   localizedPaymentMethodName(texts, p.methodName) +
                                       QStringLiteral(" · ") + timeText(p.settledAt, texts),
                                   formatMoney(currency, p.amount), false, panel));
    }
    column->addWidget(panel);
}

void SaleDetailScreen::addBalancePanel(QVBoxLayout* column, const AppTheme& theme,
                                       QWidget* content) const {
    // The balance is shown under the presenter's rule and not by a test of the amount here, so
    // this panel and the pay card below cannot disagree about what counts as owed.
    if (!presenter_->balanceShown()) return;
    const AppLocalizations& texts = textsFor(this);
    const SaleEntity& sale = *presenter_->sale();
    const QString currency = presenter_->business()->currency;
    column->addWidget(sectionLabel(
        theme, presenter_->isOpenOrder() ? texts.openOrderPayment() : texts.creditBalance(),
        AppIcon::accountBalanceWallet, std::nullopt, content));
    QVBoxLayout* balance = nullptr;
    auto* panel = makePanel(content, balance);
    panel->setObjectName(QStringLiteral("saleBalancePanel"));
    balance->addWidget(
        summaryRow(theme, texts.total(), formatMoney(currency, sale.finalAmount), false, panel));
    balance->addWidget(summaryRow(theme, texts.paid(), formatMoney(currency, sale.paidAmount),
                                  false, panel, Tone::primary));
    // Read from the sale and not worked out from the two rows above. A total of 50 with 20 paid
    // normally shows 30, but the stored figure decides.
    balance->addWidget(summaryRow(theme, texts.balanceDue(),
                                  formatMoney(currency, sale.balanceAmount), true, panel,
                                  Tone::error, QStringLiteral("saleBalanceDue")));
    // Any status other than paid and partial reads as unpaid.
    const QString status = sale.paymentStatus == SalePaymentStatus::paid      ? texts.paidInFull()
                           : sale.paymentStatus == SalePaymentStatus::partial ? texts.partial()
                                                                              : texts.unpaid();
    auto* badge = makeLabel(theme, status, theme.textTheme.labelMedium, panel, Tone::error);
    badge->setObjectName(QStringLiteral("salePaymentStatusBadge"));
    balance->addWidget(badge, 0, Qt::AlignLeading);
    column->addWidget(panel);
}

// Lists how the total came about, from the subtotal down. The figures are the stored ones, and
// nothing is added up here.
void SaleDetailScreen::addSummary(QVBoxLayout* column, const AppTheme& theme,
                                  QWidget* content) const {
    const AppLocalizations& texts = textsFor(this);
    const SaleEntity& sale = *presenter_->sale();
    const QString currency = presenter_->business()->currency;
    column->addWidget(
        sectionLabel(theme, texts.summary(), AppIcon::description, std::nullopt, content));
    QVBoxLayout* summary = nullptr;
    auto* panel = makePanel(content, summary);
    panel->setObjectName(QStringLiteral("saleSummaryPanel"));
    // The figures below the subtotal, each shown only when the sale has it.
    const struct {
        double amount;
        QString label;
        QString sign;
    } figures[] = {
        {sale.discountAmount, texts.discount(), QStringLiteral("-")},
        {sale.serviceChargeAmount, texts.serviceCharge(), QString()},
        {sale.taxAmount, texts.tax(), QString()},
    };
    summary->addWidget(
        summaryRow(theme, texts.subtotal(), formatMoney(currency, sale.totalAmount), false, panel));
    for (const auto& figure : figures) {
        // Zero and negative amounts get no row. With a discount of 10, no service charge and a tax
        // of 5, two rows stand between subtotal and total.
        if (figure.amount <= 0) continue;
        summary->addWidget(summaryRow(
            theme, figure.label, figure.sign + formatMoney(currency, figure.amount), false, panel));
    }
    auto* divider = new QFrame(panel);
    markAsDivider(divider);
    summary->addWidget(divider);
    summary->addWidget(summaryRow(theme, texts.total(), formatMoney(currency, sale.finalAmount),
                                  true, panel, Tone::normal, QStringLiteral("saleSummaryTotal")));
    column->addWidget(panel);
}

// Adds the print card for everyone who can open the sale, then the refund and balance cards, which
// decide for themselves whether they appear.
void SaleDetailScreen::addActions(QVBoxLayout* column, const AppTheme& theme, QWidget* content) {
    const AppLocalizations& texts = textsFor(this);
    // Each of the three receipt buttons reads its own flag, so a running print leaves sharing
    // free.
    const SaleDetailPresenter::Busy& busy = presenter_->busy();
    const bool open = presenter_->isOpenOrder();

    QVBoxLayout* print = nullptr;
    auto* printCard = makePanel(content, print);
    print->addWidget(makeLabel(theme, texts.printShare(), theme.textTheme.titleSmall, printCard));
    auto* printButton =
        busyButton(theme, QStringLiteral("printReceiptButton"), AppButtonVariant::filled,
                   open ? texts.printBill() : texts.printReceipt(), busy.printing, texts.printing(),
                   printCard);
    connect(printButton, &QPushButton::clicked, this, [this] { printSelected(); });
    print->addWidget(printButton);
    auto* deviceButton =
        busyButton(theme, QStringLiteral("printDeviceButton"), AppButtonVariant::outlined,
                   open ? texts.printBillDevicePrint() : texts.printReceiptDevicePrint(),
                   busy.devicePrinting, texts.printing(), printCard);
    connect(deviceButton, &QPushButton::clicked, this, [this] { printDevice(); });
    print->addWidget(deviceButton);
    auto* shareButton = busyButton(theme, QStringLiteral("sharePdfButton"), AppButtonVariant::text,
                                   texts.sharePdf(), busy.sharing, texts.preparingPdf(), printCard);
    connect(shareButton, &QPushButton::clicked, this, [this] { sharePdf(); });
    print->addWidget(shareButton);
    column->addWidget(printCard);
    addRefundCard(column, theme, content);
    addBalanceCard(column, theme, content);
}

void SaleDetailScreen::addRefundCard(QVBoxLayout* column, const AppTheme& theme, QWidget* content) {
    const AppColorScheme& colors = theme.colorScheme;
    const AppLocalizations& texts = textsFor(this);
    // The card is left out altogether for those who may not refund, and for a sale that is open or
    // already refunded.
    if (presenter_->refundAllowed()) {
        QVBoxLayout* refund = nullptr;
        auto* card = makePanel(content, refund);
        card->setObjectName(QStringLiteral("saleRefundCard"));
        // Limited to the card by its name, so the labels and the button inside keep their own
        // look.
        card->setStyleSheet(QStringLiteral("#saleRefundCard { background: %1; }")
                                .arg(colors.errorContainer.name()));
        auto* head = new QHBoxLayout;
        auto* warn = new QLabel(card);
        warn->setPixmap(appIcon(AppIcon::warning, colors.error, 18).pixmap(18, 18));
        head->addWidget(warn);
        head->addWidget(
            makeLabel(theme, texts.managerAdmin(), theme.textTheme.titleSmall, card, Tone::error),
            1);
        refund->addLayout(head);
        auto* button =
            busyButton(theme, QStringLiteral("refundButton"), AppButtonVariant::filled,
                       texts.refundTransaction(), presenter_->busy().refunding, QString(), card);
        // A refund cannot be taken back: the button wears the error colour, as destructive
        // actions do.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                  .arg(colors.error.name(), colors.onError.name()));
        connect(button, &QPushButton::clicked, this, [this] { confirmRefund(); });
        refund->addWidget(button);
        column->addWidget(card);
    }
}

void SaleDetailScreen::addBalanceCard(QVBoxLayout* column, const AppTheme& theme,
                                      QWidget* content) {
    const AppLocalizations& texts = textsFor(this);
    const bool open = presenter_->isOpenOrder();
    // Unlike the balance panel, which can still show the figures of a refunded sale, this card
    // goes away once the sale is refunded.
    if (presenter_->balancePaymentAllowed()) {
        QVBoxLayout* pay = nullptr;
        auto* card = makePanel(content, pay);
        card->setObjectName(QStringLiteral("saleBalanceCard"));
        pay->addWidget(
            makeLabel(theme, texts.outstandingBalance(), theme.textTheme.titleSmall, card));
        auto* button =
            busyButton(theme, QStringLiteral("clearBalanceButton"), AppButtonVariant::filled,
                       open ? texts.payAndCloseOrder() : texts.clearBalance(),
                       presenter_->busy().paying, texts.processing(), card);
        connect(button, &QPushButton::clicked, this, [this] { confirmClearBalance(); });
        pay->addWidget(button);
        column->addWidget(card);
    }
}

void SaleDetailScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses the limit: going from 880 to 950 px does it once, going
    // on to 1100 px does nothing. During a load or an error it is left to the next buildContent,
    // which measures the width itself.
    if (!presenter_->isLoading() && !presenter_->errorText() && presenter_->sale() &&
        (width() >= kTwoColumns) != twoColumns_) {
        buildContent();
    }
}

// Shows the outcome of a write. The callers pass functions and not finished texts, so the message
// appears in the language in use when the write ends.
void SaleDetailScreen::reportWrite(
    QFuture<void> write, std::function<QString(const AppLocalizations&)> done,
    std::function<QString(const AppLocalizations&, const QString&)> failed) {
    whenFinished(write, this, [this, done, failed](QFuture<void> f) {
        if (f.isCanceled()) return;  // refused, or the screen closed
        const AppLocalizations& t = textsFor(this);
        try {
            // The future is finished by now, so this does not block; it is called because it
            // rethrows an exception the future holds.
            f.waitForFinished();
        } catch (...) {
            AppSnackBar::error(this, container_,
                               failed(t, userFacingErrorText(std::current_exception())));
            return;
        }
        // An empty function means that success needs no message, as when a receipt appears by
        // itself.
        if (done) AppSnackBar::success(this, container_, done(t));
    });
}

// Gathers the loaded sale into the form that printing and sharing use. It gives nothing until both
// the sale and the business are there.
std::optional<ReceiptData> SaleDetailScreen::receiptData() const {
    const SaleDetailPresenter& p = *presenter_;
    if (!p.sale() || !p.business()) return std::nullopt;
    const AppLocalizations& t = textsFor(this);
    QList<ReceiptLine> lines;
    // Grouped without the open-order flag that the page passes, so the receipt's lines need not
    // match the tiles one to one.
    for (const SaleItemGroup& group : groupSaleItemsForDisplay(p.items())) {
        int64_t quantity = 0;
        double total = 0;
        for (const SaleItemEntity& item : group.items()) {
            quantity += item.quantity;
            total += item.total;
        }
        lines.append(
            {p.nameOf(group.first().productId), int(quantity), group.first().price, total});
    }
    // Stays empty when there are no payments, so the formatter can tell that from a list. A single
    // payment is passed on here, though the page lists payments only from two.
    std::optional<QList<ReceiptPaymentLine>> payments;
    if (!p.payments().empty()) {
        payments.emplace();
        for (const SalePaymentSplitEntity& split : p.payments())
            payments->append({localizedPaymentMethodName(t, split.methodName), split.amount});
    }
    const SaleEntity& s = *p.sale();
    return ReceiptFormatter::fromSale(
        *p.business(), s.saleNumber, s.createdAt,
        ReceiptFormatter::localizedLabels(t, container_.read(appConfigProvider)), lines, payments,
        localizedPaymentMethodName(t, s.paymentMethod), p.cashierName(), s.paidAmount,
        s.balanceAmount, s.discountAmount, s.serviceChargeAmount, s.taxAmount, s.refundedAt);
}

// Common path of the receipt buttons: build the receipt, raise the flag, run op, and lower the
// flag when its future ends. op gets a reference to a local receipt, so work that goes on after op
// returns needs its own copy.
void SaleDetailScreen::runReceiptAction(bool SaleDetailPresenter::Busy::*flag,
                                        std::function<QFuture<void>(const ReceiptData&)> op) {
    const std::optional<ReceiptData> receipt = receiptData();
    if (!receipt || presenter_->busy().*flag) return;
    // Raised before op runs, so the button already shows its spinner while the receipt is
    // prepared. The receipt was built before this, as the signal rebuilds the page.
    presenter_->setBusy(flag, true);
    QFuture<void> future;
    try {
        future = op(*receipt);
    } catch (...) {
        // A throw from op becomes a finished future, so the flag is lowered on the same path and
        // the button does not stay busy.
        future = QtFuture::makeReadyFuture();
    }
    // The action can outlast the screen; the pointer turns null when the presenter is destroyed.
    QPointer<SaleDetailPresenter> presenter(presenter_);
    whenFinished(future, this, [presenter, flag](auto) {
        if (presenter) presenter->setBusy(flag, false);
    });
}

void SaleDetailScreen::printSelected() {
    runReceiptAction(&SaleDetailPresenter::Busy::printing, [this](const ReceiptData& receipt) {
        QFuture<ReceiptPrintResult> result =
            printReceiptWithSelectedPrinterOrNotify(this, container_, receipt);
        // Drops the print result, because runReceiptAction needs a future without a value and
        // waits only for the end.
        return result.then([](ReceiptPrintResult) {});
    });
}

// Prints through the receipt's PDF and has its own flag, apart from the one for the selected
// printer.
void SaleDetailScreen::printDevice() {
    runReceiptAction(&SaleDetailPresenter::Busy::devicePrinting,
                     [this](const ReceiptData& receipt) {
                         return printReceiptPdfOrNotify(this, container_, receipt);
                     });
}

void SaleDetailScreen::sharePdf() {
    const auto& sale = presenter_->sale();
    const auto& business = presenter_->business();
    if (!sale || !business) return;
    const bool open = presenter_->isOpenOrder();
    // The share name is built from the row id alone, so it can never carry a path.
    QString safeId = presenter_->saleId();
    // Anything but letters, digits, dot, underscore and hyphen becomes an underscore: the id
    // "ab/12" of an open order gives "bill_order_ab_12.pdf".
    safeId.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QString fileName =
        (open ? QStringLiteral("bill_order_") : QStringLiteral("receipt_sale_")) + safeId +
        QStringLiteral(".pdf");
    // The subject is plain text and no file name, so the business name and sale number go in
    // unchanged, as in "Receipt · Cafe · Sale #TM-T1-00005".
    const QString subject =
        (open ? QStringLiteral("Bill · ") : QStringLiteral("Receipt · ")) + business->name +
        (open ? QStringLiteral(" · Order #") : QStringLiteral(" · Sale #")) + sale->saleNumber;
    runReceiptAction(
        &SaleDetailPresenter::Busy::sharing, [this, fileName, subject](const ReceiptData& receipt) {
            return shareReceiptPdfOrNotify(this, container_, fileName, receipt, subject);
        });
}

void SaleDetailScreen::confirmRefund() {
    // Asked here so that no question appears in vain. The presenter checks again after the answer,
    // because a reload may have changed the sale while the question stood open.
    if (!presenter_->refundAllowed() || presenter_->busy().refunding) return;
    const AppLocalizations& texts = textsFor(this);
    ConfirmRequest request{texts.refundSaleQuestion(isolateLeftToRight(
                               layoutDirection(), presenter_->sale()->saleNumber)),
                           texts.refundSaleDescription(), texts.cancel(), texts.refund(), true};
    askToConfirm(this, container_.read(appThemeProvider), request, [this](bool yes) {
        if (!yes) return;
        reportWrite(
            presenter_->refund(), [](const AppLocalizations& t) { return t.saleRefunded(); },
            [](const AppLocalizations& t, const QString& error) {
                return t.unexpectedError(error);
            });
    });
}

// Asks how the balance is paid and passes the answer to payBalance, which closes an open order or
// clears what is owed on another sale.
void SaleDetailScreen::confirmClearBalance() {
    const auto& sale = presenter_->sale();
    if (!sale || !presenter_->business() || sale->balanceAmount < 0.01 ||
        presenter_->busy().paying) {
        return;
    }
    const AppLocalizations& texts = textsFor(this);
    QStringList methods = presenter_->methodNames();
    // The dialog gets at least one method to offer, even for a business that has no active ones.
    if (methods.isEmpty()) methods << texts.cash();
    // Both are copied before the dialog opens. A successful payment reloads the sale, after which
    // isOpenOrder would be false and the presenter's business may have been replaced, yet the code
    // below still needs the values from the start.
    const bool open = presenter_->isOpenOrder();
    const BusinessEntity business = *presenter_->business();
    showClearBalanceDialog(
        container_.read(appThemeProvider), this, sale->balanceAmount, business.currency, methods,
        open, [this, open, business](std::optional<std::vector<SalePaymentSplitInput>> lines) {
            // No value means the dialog was left without paying.
            if (!lines) return;
            // Copies of a QFuture share one result, so the message and the receipt below can both
            // follow the same payment, which runs once.
            QFuture<void> paid = presenter_->payBalance(std::move(*lines));
            reportWrite(
                paid,
                [open](const AppLocalizations& t) {
                    return open ? t.orderClosedSuccessfully() : t.balanceClearedSuccessfully();
                },
                [](const AppLocalizations& t, const QString& error) {
                    return t.couldNotClearBalance(error);
                });
            // Clearing the balance of a sale that is not open ends with its message and brings up
            // no receipt.
            if (!open) return;
            // The closed order's receipt follows its payment.
            whenFinished(paid, this, [this, business](QFuture<void> done) {
                try {
                    // Rethrows the error of a failed payment, which ends this path before any
                    // receipt is shown.
                    done.waitForFinished();
                } catch (...) {
                    return;  // reported above
                }
                reportWrite(showSavedSaleReceipt(business, this, container_, presenter_->saleId()),
                            {}, [](const AppLocalizations& t, const QString& error) {
                                return t.unexpectedError(error);
                            });
            });
        });
}

// Opens the edit for the tile at this position. A group can hold several stored items while a
// write changes exactly one of them, so with more than one the user picks which.
void SaleDetailScreen::editItemGroup(int groupIndex) {
    if (!presenter_->sale()) return;
    const std::vector<SaleItemGroup> groups =
        groupSaleItemsForDisplay(presenter_->items(), presenter_->isOpenOrder());
    // The items may have changed since the tile was built, so an index beyond the new groups is
    // ignored.
    if (groupIndex < 0 || groupIndex >= int(groups.size())) return;
    const SaleItemGroup& group = groups[size_t(groupIndex)];
    if (group.items().size() == 1) {
        editItem(group.items().front());
        return;
    }
    const AppTheme theme = container_.read(appThemeProvider);
    const AppLocalizations& texts = textsFor(this);
    auto* chooser = new QDialog(this);
    chooser->setObjectName(QStringLiteral("placedItemChooser"));
    // open at the end returns at once and nobody keeps the pointer, so the dialog frees itself
    // when closed.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setWindowTitle(texts.editPlacedItem());
    auto* column = new QVBoxLayout(chooser);
    column->addWidget(
        makeLabel(theme, texts.editPlacedItem(), theme.textTheme.titleMedium, chooser));
    // The items share a tile, so each button shows its own quantity and kitchen status to tell
    // them apart.
    for (const SaleItemEntity& item : group.items()) {
        auto* option =
            new QPushButton(QString::number(item.quantity) + QStringLiteral(" \u00D7 ") +
                                presenter_->nameOf(item.productId) + QStringLiteral(" · ") +
                                kitchenStatusLook(item.itemStatus, theme.colorScheme, this).label,
                            chooser);
        option->setObjectName(QStringLiteral("placedItemOption"));
        setButtonVariant(option, AppButtonVariant::text);
        // The item is copied, because the group it comes from ends with this method. The chooser
        // closes before the next dialog opens, so the two never stand on top of each other.
        connect(option, &QPushButton::clicked, this, [this, chooser, item] {
            chooser->accept();
            editItem(item);
        });
        column->addWidget(option);
    }
    chooser->open();
}

// Asks for the new quantity. The dialog answers later, so the callback holds its own copy of the
// item and its name, not the caller's reference.
void SaleDetailScreen::editItem(const SaleItemEntity& item) {
    if (!presenter_->lineEditsAllowed() || !presenter_->business()) return;
    const QString name = presenter_->nameOf(item.productId);
    askOrderItemQuantity(container_.read(appThemeProvider), this, item.quantity,
                         presenter_->items().size() > 1,
                         [this, item, name](std::optional<int64_t> answer) {
                             // Leaving the dialog or keeping the number writes nothing. With a
                             // quantity of 3, an answer of 3 ends here, 0 goes on to the removal
                             // question and 5 is written.
                             if (!answer || *answer == item.quantity) return;
                             if (*answer == 0) {
                                 confirmRemoveItem(item, name);
                                 return;
                             }
                             reportWrite(
                                 presenter_->setItemQuantity(item, *answer),
                                 [](const AppLocalizations& t) { return t.orderItemUpdated(); },
                                 [](const AppLocalizations& t, const QString& error) {
                                     return t.unexpectedError(error);
                                 });
                         });
}

// Second step of an edit to zero: the removal gets its own question and is written through
// removeItem, not as a quantity of 0.
void SaleDetailScreen::confirmRemoveItem(const SaleItemEntity& item, const QString& name) {
    if (!presenter_->sale() || !presenter_->business() || !presenter_->me()) return;
    const AppLocalizations& texts = textsFor(this);
    ConfirmRequest request{texts.removeOrderItemQuestion(name), texts.removeOrderItemDescription(),
                           texts.cancel(), texts.remove(), true};
    // The item is copied again, since the answer comes after this call has returned.
    askToConfirm(this, container_.read(appThemeProvider), request, [this, item](bool yes) {
        if (!yes) return;
        reportWrite(
            presenter_->removeItem(item),
            [](const AppLocalizations& t) { return t.orderItemRemoved(); },
            [](const AppLocalizations& t, const QString& error) {
                return t.unexpectedError(error);
            });
    });
}

void SaleDetailScreen::addItems() {
    const auto& business = presenter_->business();
    // The same conditions as for the button, asked again at the click because the sale or the role
    // may have changed since the page was built.
    if (!screens_.addItems || !presenter_->addingAllowed() || !business) return;
    // The other screen may answer after this one is gone, so the callback holds a guarded pointer
    // and not this.
    QPointer<SaleDetailPresenter> presenter(presenter_);
    screens_.addItems(this, container_, *business, *presenter_->sale(), [presenter](bool added) {
        // Nothing is reloaded when the user came back without adding, so the page stays as it was.
        if (added && presenter) presenter->load();
    });
}

// Makes the screen without a parent and hands it to pushPage together with onClosed. The
// constructor only queues the first load, so nothing has been read yet when the page is handed
// over.
void openSaleDetail(QWidget* from, ProviderContainer& container, const QString& saleId,
                    SaleDetailScreens screens, std::function<void()> onClosed) {
    pushPage(from, new SaleDetailScreen(container, saleId, nullptr, std::move(screens)),
             std::move(onClosed));
}
