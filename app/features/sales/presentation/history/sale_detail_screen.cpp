#include "features/sales/presentation/history/sale_detail_screen.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/printing/receipt_data.h"
#include "core/providers/app_config_provider.h"
#include "core/utils/money_format.h"
#include "core/utils/sale_id_display.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/payments/providers/payment_method_repository_provider.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/sales/domain/entities/sale_item_group.h"
#include "features/sales/domain/receipt_formatter.h"
#include "features/sales/presentation/history/clear_balance_dialog.h"
#include "features/sales/presentation/history/order_item_quantity_dialog.h"
#include "features/sales/presentation/saved_sale_receipt.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/staff/providers/staff_repository_provider.h"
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
    const QLocale locale(texts.localeName());
    const QDateTime local = at.toLocalTime();
    QString clock = locale.timeFormat(QLocale::ShortFormat);
    clock.remove(QRegularExpression(QStringLiteral("[:.]ss")));
    return locale.toString(local.date(), QStringLiteral("ddd, MMM d")) + QStringLiteral(" · ") +
           locale.toString(local.time(), clock);
}

bool isManager(const std::optional<StaffEntity>& me) {
    return me && (me->role == StaffRole::admin || me->role == StaffRole::manager);
}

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
    layout->addWidget(left, 1);
    auto* right = makeLabel(theme, value, style, row, tone);
    if (!objectName.isEmpty()) right->setObjectName(objectName);
    if (emphasised) right->setFont(fontOf(style, true));
    layout->addWidget(right);
    return row;
}

// Joins the answers of several reads: `done` runs once all have arrived, or `fail` with the
// first failure.
struct Join {
    int pending = 0;
    bool failed = false;
    std::function<void()> done;
    std::function<void(std::exception_ptr)> fail;
    void arrive() {
        if (!failed && --pending == 0) done();
    }
    void error(std::exception_ptr e) {
        if (failed) return;
        failed = true;
        fail(e);
    }
};

}  // namespace

SaleDetailScreen::SaleDetailScreen(ProviderContainer& container, QString saleId, QWidget* parent,
                                   SaleDetailScreens screens)
    : QWidget(parent),
      container_(container),
      saleId_(std::move(saleId)),
      screens_(std::move(screens)) {
    setObjectName(QStringLiteral("saleDetailScreen"));
    setProperty("saleId", saleId_);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(container_.read(appThemeProvider), this);
    root->addWidget(page_);
    body_ = new QStackedWidget(page_);
    loadingView_ = makeLoadingPage(container_.read(appThemeProvider).colorScheme, body_);
    body_->addWidget(loadingView_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("saleDetailScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->addWidget(scroll_);
    page_->setBody(body_);
    showState();
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

QString SaleDetailScreen::nameOf(const QString& productId) const {
    auto it = productNames_.find(productId);
    if (it != productNames_.end()) return it->second;
    return textsFor(this).productIdLabel(productId);
}

bool SaleDetailScreen::refundAllowed() const {
    return sale_ && isManager(container_.read(authSessionProvider)) &&
           sale_->orderStatus == SaleOrderStatus::closed && !sale_->refundedAt;
}

bool SaleDetailScreen::lineEditsAllowed() const {
    return sale_ && sale_->orderStatus == SaleOrderStatus::open &&
           isManager(container_.read(authSessionProvider));
}

bool SaleDetailScreen::addingAllowed() const {
    const auto me = container_.read(authSessionProvider);
    return screens_.addItems && sale_ && sale_->orderStatus == SaleOrderStatus::open && me &&
           me->role != StaffRole::kitchen;
}

bool SaleDetailScreen::balanceShown() const {
    return sale_ &&
           (sale_->orderStatus == SaleOrderStatus::open || sale_->saleType == SaleType::credit) &&
           sale_->balanceAmount > 0.005;
}

bool SaleDetailScreen::balancePaymentAllowed() const {
    return balanceShown() && !sale_->refundedAt;
}

void SaleDetailScreen::load() {
    const int generation = ++loadGeneration_;
    loading_ = true;
    error_.reset();
    showState();
    const AppLocalizations& texts = textsFor(this);
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    auto fail = [this, generation](const QString& text) {
        if (generation != loadGeneration_) return;
        error_ = text;
        loading_ = false;
        showState();
    };
    if (!businessId || !business) {
        fail(texts.noBusinessSelected());
        return;
    }
    const QString notFound = texts.saleNotFound();
    try {
        auto sales = container_.read(salesRepositoryProvider);
        whenFinished(sales->getSaleDetail(saleId_), this,
                     [this, generation, fail, notFound, business, businessId](auto done) {
                         std::optional<SaleDetailEntity> detail;
                         try {
                             detail = done.result();
                         } catch (...) {
                             fail(userFacingErrorText(std::current_exception()));
                             return;
                         }
                         if (!detail || detail->sale.businessId != *businessId) {
                             fail(notFound);
                             return;
                         }
                         const auto me = container_.read(authSessionProvider);
                         if (me && me->role == StaffRole::waiter && detail->sale.userId != me->id) {
                             fail(notFound);
                             return;
                         }
                         auto state = std::make_shared<SaleDetailEntity>(std::move(*detail));
                         auto names = std::make_shared<std::map<QString, QString>>();
                         auto cashier = std::make_shared<std::optional<QString>>();
                         auto methods = std::make_shared<QStringList>();
                         auto join = std::make_shared<Join>();
                         join->fail = [fail](std::exception_ptr e) {
                             fail(userFacingErrorText(e));
                         };
                         join->done = [this, generation, state, names, cashier, methods, business] {
                             if (generation != loadGeneration_) return;
                             sale_ = state->sale;
                             items_ = state->items;
                             payments_ = state->payments;
                             productNames_ = *names;
                             business_ = business;
                             cashierName_ = *cashier;
                             methodNames_ = *methods;
                             loading_ = false;
                             showState();
                         };
                         auto products = container_.read(productRepositoryProvider);
                         auto staff = container_.read(staffRepositoryProvider);
                         auto paymentMethods = container_.read(paymentMethodRepositoryProvider);
                         join->pending = int(state->items.size()) + 2;
                         const QString productLabelFormat =
                             textsFor(this).productIdLabel(QStringLiteral("%1"));
                         for (const SaleItemEntity& item : state->items) {
                             const QString productId = item.productId;
                             whenFinished(products->getById(productId), this,
                                          [join, names, productId, productLabelFormat](auto f) {
                                              try {
                                                  const auto product = f.result();
                                                  (*names)[productId] =
                                                      product ? product->name
                                                              : productLabelFormat.arg(productId);
                                                  join->arrive();
                                              } catch (...) {
                                                  join->error(std::current_exception());
                                              }
                                          });
                         }
                         if (state->sale.userId) {
                             whenFinished(staff->getById(*state->sale.userId), this,
                                          [join, cashier](auto f) {
                                              try {
                                                  const auto member = f.result();
                                                  if (member) *cashier = member->displayName;
                                                  join->arrive();
                                              } catch (...) {
                                                  join->error(std::current_exception());
                                              }
                                          });
                         } else {
                             join->arrive();
                         }
                         whenFinished(paymentMethods->listActiveForBusiness(*businessId), this,
                                      [join, methods](auto f) {
                                          try {
                                              for (const auto& m : f.result())
                                                  methods->append(m.name);
                                              join->arrive();
                                          } catch (...) {
                                              join->error(std::current_exception());
                                          }
                                      });
                     });
    } catch (...) {
        fail(userFacingErrorText(std::current_exception()));
    }
}

void SaleDetailScreen::showState() {
    const AppLocalizations& texts = textsFor(this);
    // A Latin sale number in an Arabic sentence keeps its own order ("TM-T1-00005", not
    // "TM-T1-00005#" run together with the words).
    page_->setTitle(texts.saleIdLabel(isolateLeftToRight(
        layoutDirection(), sale_ ? sale_->saleNumber : formatSaleIdForDisplay(saleId_))));
    QStringList subtitle;
    if (sale_ && sale_->tableName) subtitle << *sale_->tableName;
    subtitle << (sale_ && sale_->orderStatus == SaleOrderStatus::open ? texts.orderOpen()
                                                                      : texts.receiptDetails());
    page_->setSubtitle(subtitle.join(QStringLiteral(" · ")));
    if (loading_) {
        body_->setCurrentWidget(loadingView_);
        return;
    }
    if (error_) {
        errorHost_->showError(
            container_.read(appThemeProvider), *error_, [this] { load(); },
            QStringLiteral("saleDetailErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    buildContent();
    body_->setCurrentWidget(scroll_);
}

void SaleDetailScreen::buildContent() {
    if (!sale_ || !business_) return;
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& colors = theme.colorScheme;
    const AppLocalizations& texts = textsFor(this);
    const SaleEntity& sale = *sale_;
    const QString currency = business_->currency;
    const bool open = sale.orderStatus == SaleOrderStatus::open;
    const bool refunded = sale.refundedAt.has_value();
    const int scrollY = content_ ? scroll_->verticalScrollBar()->value() : 0;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("saleDetailContent"));
    content->setMaximumWidth(1240);
    auto* outer = new QVBoxLayout(content);
    const QMargins padding = screenPadding(this);
    outer->setContentsMargins(padding.left(), 12, padding.right(), 32);
    outer->setSpacing(12);

    // Hero card.
    auto* hero = new QFrame(content);
    hero->setObjectName(QStringLiteral("saleHeroCard"));
    const QColor from = refunded ? colors.error : colors.primary;
    const QColor to = refunded ? colors.error.darker(130) : colors.primary.darker(130);
    hero->setStyleSheet(QStringLiteral("#saleHeroCard { border-radius: 16px; background: "
                                       "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, "
                                       "stop:1 %2); } #saleHeroCard QLabel { color: %3; }")
                            .arg(from.name(), to.name(), colors.onPrimary.name()));
    auto* heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(18, 16, 18, 16);
    auto* heroTop = new QHBoxLayout;
    auto* heroIcon = new QLabel(hero);
    const AppIcon bigIcon = refunded ? AppIcon::undo
                            : open   ? AppIcon::roomService
                                     : AppIcon::receipt;
    heroIcon->setPixmap(appIcon(bigIcon, colors.onPrimary, 36).pixmap(36, 36));
    heroTop->addWidget(heroIcon);
    auto* heroTitles = new QVBoxLayout;
    auto* heroTitle =
        makeLabel(theme, texts.saleIdLabel(isolateLeftToRight(layoutDirection(), sale.saleNumber)),
                  theme.textTheme.titleMedium, hero);
    heroTitle->setObjectName(QStringLiteral("saleHeroTitle"));
    heroTitles->addWidget(heroTitle);
    if (refunded) {
        auto* line = makeLabel(theme, texts.refundedAt(timeText(*sale.refundedAt, texts)),
                               theme.textTheme.bodySmall, hero);
        line->setObjectName(QStringLiteral("saleRefundedLine"));
        heroTitles->addWidget(line);
    }
    heroTop->addLayout(heroTitles, 1);
    auto* pill = makeLabel(theme,
                           refunded ? texts.refunded()
                           : open   ? texts.orderOpen()
                                    : texts.orderClosed(),
                           theme.textTheme.labelMedium, hero);
    pill->setObjectName(QStringLiteral("saleStatusPill"));
    pill->setStyleSheet(
        QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 2px 10px;")
            .arg(colors.onPrimary.name()));
    heroTop->addWidget(pill, 0, Qt::AlignTop);
    heroColumn->addLayout(heroTop);
    heroColumn->addWidget(makeLabel(theme, texts.total(), theme.textTheme.labelMedium, hero));
    auto* amount = makeLabel(theme, formatMoney(currency, sale.finalAmount),
                             theme.textTheme.headlineMedium, hero);
    amount->setObjectName(QStringLiteral("saleHeroAmount"));
    amount->setFont(fontOf(theme.textTheme.headlineMedium, true));
    heroColumn->addWidget(amount);
    auto* chipsHost = new QWidget(hero);
    auto* chips = new FlowLayout(chipsHost);
    auto addChip = [&](AppIcon icon, const QString& text) {
        auto* chip = new QLabel(chipsHost);
        chip->setObjectName(QStringLiteral("saleHeroChip"));
        // Table, cashier and method names come from people and peers: never markup.
        chip->setTextFormat(Qt::PlainText);
        chip->setMaximumWidth(300);
        chip->setText(chip->fontMetrics().elidedText(text, Qt::ElideRight, 270));
        chip->setToolTip(plainToolTip(text));
        chip->setStyleSheet(
            QStringLiteral("background: rgba(255,255,255,40); border-radius: 10px; "
                           "padding: 3px 10px;"));
        Q_UNUSED(icon);
        chips->addWidget(chip);
    };
    if (sale.tableName) addChip(AppIcon::restaurant, *sale.tableName);
    addChip(AppIcon::schedule, timeText(sale.createdAt, texts));
    addChip(AppIcon::payments, localizedPaymentMethodName(texts, sale.paymentMethod));
    if (cashierName_) addChip(AppIcon::person, *cashierName_);
    heroColumn->addWidget(chipsHost);
    outer->addWidget(hero);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    twoColumns_ = width() >= kTwoColumns;

    // Line items.
    const std::vector<SaleItemGroup> groups = groupSaleItemsForDisplay(items_, open);
    auto* linesHeader = new QHBoxLayout;
    linesHeader->addWidget(
        sectionLabel(theme, texts.lineItems(), AppIcon::receiptLong, int(groups.size()), content),
        1);
    if (addingAllowed()) {
        auto* add = new QPushButton(buttonLabel(texts.addItems()), content);
        add->setObjectName(QStringLiteral("addItemsButton"));
        add->setIcon(appIcon(AppIcon::add, colors.onSecondaryContainer, 18));
        setButtonVariant(add, AppButtonVariant::tonal);
        connect(add, &QPushButton::clicked, this, [this] { addItems(); });
        linesHeader->addWidget(add);
    }
    left->addLayout(linesHeader);
    QVBoxLayout* linesColumn = nullptr;
    left->addWidget(makePanel(content, linesColumn));
    for (size_t g = 0; g < groups.size(); ++g) {
        const SaleItemGroup& group = groups[g];
        int64_t quantity = 0;
        double total = 0;
        for (const SaleItemEntity& item : group.items()) {
            quantity += item.quantity;
            total += item.total;
        }
        if (g > 0) {
            auto* line = new QFrame(content);
            line->setFrameShape(QFrame::HLine);
            linesColumn->addWidget(line);
        }
        auto* tile = new QWidget(content);
        tile->setObjectName(QStringLiteral("saleLineTile"));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(makeLabel(theme, QString::number(g + 1), theme.textTheme.labelLarge, tile,
                                 Tone::muted));
        auto* texts2 = new QVBoxLayout;
        auto* name =
            makeLabel(theme, nameOf(group.first().productId), theme.textTheme.titleSmall, tile);
        name->setObjectName(QStringLiteral("saleLineName"));
        texts2->addWidget(name);
        auto* qty = makeLabel(theme,
                              QString::number(quantity) + QStringLiteral(" \u00D7 ") +
                                  formatMoney(currency, group.first().price),
                              theme.textTheme.bodySmall, tile, Tone::muted);
        qty->setObjectName(QStringLiteral("saleLineQuantity"));
        texts2->addWidget(qty);
        if (open) {
            const auto statuses = group.statusQuantities();
            if (!statuses.empty()) {
                auto* badges = new QWidget(tile);
                badges->setObjectName(QStringLiteral("saleLineKitchenStatus"));
                auto* badgeRow = new QHBoxLayout(badges);
                badgeRow->setContentsMargins(0, 2, 0, 0);
                badgeRow->setSpacing(6);
                for (const auto& [status, count] : statuses) {
                    if (statuses.size() > 1) {
                        auto* times = makeLabel(theme, QString::number(count) + QStringLiteral("×"),
                                                theme.textTheme.labelSmall, badges, Tone::muted);
                        times->setObjectName(QStringLiteral("saleLineKitchenStatusQuantity"));
                        badgeRow->addWidget(times);
                    }
                    badgeRow->addWidget(new KitchenStatusBadge(theme, status, false, badges));
                }
                badgeRow->addStretch(1);
                texts2->addWidget(badges);
            }
        }
        row->addLayout(texts2, 1);
        auto* lineTotal =
            makeLabel(theme, formatMoney(currency, total), theme.textTheme.titleSmall, tile);
        lineTotal->setObjectName(QStringLiteral("saleLineTotal"));
        row->addWidget(lineTotal);
        if (lineEditsAllowed() && !busy_.editing) {
            auto* edit = new QToolButton(tile);
            edit->setObjectName(QStringLiteral("saleLineEditButton"));
            edit->setAutoRaise(true);
            edit->setToolTip(texts.editPlacedItem());
            edit->setIcon(appIcon(AppIcon::edit, colors.primary, 18));
            const int index = int(g);
            connect(edit, &QToolButton::clicked, this, [this, index] { editItemGroup(index); });
            row->addWidget(edit);
        }
        linesColumn->addWidget(tile);
    }

    if (payments_.size() >= 2) {
        left->addWidget(
            sectionLabel(theme, texts.paymentSplits(), AppIcon::callSplit, std::nullopt, content));
        QVBoxLayout* splits = nullptr;
        auto* panel = makePanel(content, splits);
        panel->setObjectName(QStringLiteral("salePaymentSplits"));
        for (const SalePaymentSplitEntity& p : payments_) {
            splits->addWidget(summaryRow(theme, localizedPaymentMethodName(texts, p.methodName),
                                         formatMoney(currency, p.amount), false, panel));
        }
        left->addWidget(panel);
    }
    left->addStretch(1);

    if (balanceShown()) {
        right->addWidget(sectionLabel(theme,
                                      open ? texts.openOrderPayment() : texts.creditBalance(),
                                      AppIcon::accountBalanceWallet, std::nullopt, content));
        QVBoxLayout* balance = nullptr;
        auto* panel = makePanel(content, balance);
        panel->setObjectName(QStringLiteral("saleBalancePanel"));
        balance->addWidget(summaryRow(theme, texts.total(), formatMoney(currency, sale.finalAmount),
                                      false, panel));
        balance->addWidget(summaryRow(theme, texts.paid(), formatMoney(currency, sale.paidAmount),
                                      false, panel, Tone::primary));
        balance->addWidget(summaryRow(theme, texts.balanceDue(),
                                      formatMoney(currency, sale.balanceAmount), true, panel,
                                      Tone::error, QStringLiteral("saleBalanceDue")));
        const QString status = sale.paymentStatus == SalePaymentStatus::paid ? texts.paidInFull()
                               : sale.paymentStatus == SalePaymentStatus::partial ? texts.partial()
                                                                                  : texts.unpaid();
        auto* badge = makeLabel(theme, status, theme.textTheme.labelMedium, panel, Tone::error);
        badge->setObjectName(QStringLiteral("salePaymentStatusBadge"));
        balance->addWidget(badge, 0, Qt::AlignLeft);
        right->addWidget(panel);
    }

    right->addWidget(
        sectionLabel(theme, texts.summary(), AppIcon::description, std::nullopt, content));
    QVBoxLayout* summary = nullptr;
    auto* summaryPanel = makePanel(content, summary);
    summaryPanel->setObjectName(QStringLiteral("saleSummaryPanel"));
    summary->addWidget(summaryRow(theme, texts.subtotal(), formatMoney(currency, sale.totalAmount),
                                  false, summaryPanel));
    if (sale.discountAmount > 0) {
        summary->addWidget(summaryRow(
            theme, texts.discount(),
            QStringLiteral("-") + formatMoney(currency, sale.discountAmount), false, summaryPanel));
    }
    if (sale.serviceChargeAmount > 0) {
        summary->addWidget(summaryRow(theme, texts.serviceCharge(),
                                      formatMoney(currency, sale.serviceChargeAmount), false,
                                      summaryPanel));
    }
    if (sale.taxAmount > 0) {
        summary->addWidget(summaryRow(theme, texts.tax(), formatMoney(currency, sale.taxAmount),
                                      false, summaryPanel));
    }
    auto* divider = new QFrame(summaryPanel);
    divider->setFrameShape(QFrame::HLine);
    summary->addWidget(divider);
    summary->addWidget(summaryRow(theme, texts.total(), formatMoney(currency, sale.finalAmount),
                                  true, summaryPanel, Tone::normal,
                                  QStringLiteral("saleSummaryTotal")));
    right->addWidget(summaryPanel);

    // Actions.
    QVBoxLayout* print = nullptr;
    auto* printCard = makePanel(content, print);
    print->addWidget(makeLabel(theme, texts.printShare(), theme.textTheme.titleSmall, printCard));
    auto makeBusy = [&](const QString& name, AppButtonVariant variant, const QString& idle,
                        bool busy, const QString& busyText, QWidget* parent) {
        auto* button = new BusyButton(theme.colorScheme, parent);
        button->setObjectName(name);
        setButtonVariant(button, variant);
        button->setIdle(buttonLabel(idle));
        button->setBusy(busy, busyText);
        button->setEnabled(!busy);
        return button;
    };
    auto* printButton = makeBusy(QStringLiteral("printReceiptButton"), AppButtonVariant::filled,
                                 open ? texts.printBill() : texts.printReceipt(), busy_.printing,
                                 texts.printing(), printCard);
    connect(printButton, &QPushButton::clicked, this, [this] { printSelected(); });
    print->addWidget(printButton);
    auto* deviceButton =
        makeBusy(QStringLiteral("printDeviceButton"), AppButtonVariant::outlined,
                 open ? texts.printBillDevicePrint() : texts.printReceiptDevicePrint(),
                 busy_.devicePrinting, texts.printing(), printCard);
    connect(deviceButton, &QPushButton::clicked, this, [this] { printDevice(); });
    print->addWidget(deviceButton);
    auto* shareButton = makeBusy(QStringLiteral("sharePdfButton"), AppButtonVariant::text,
                                 texts.sharePdf(), busy_.sharing, texts.preparingPdf(), printCard);
    connect(shareButton, &QPushButton::clicked, this, [this] { sharePdf(); });
    print->addWidget(shareButton);
    right->addWidget(printCard);

    if (refundAllowed()) {
        QVBoxLayout* refund = nullptr;
        auto* card = makePanel(content, refund);
        card->setObjectName(QStringLiteral("saleRefundCard"));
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
        auto* button = makeBusy(QStringLiteral("refundButton"), AppButtonVariant::outlined,
                                texts.refundTransaction(), busy_.refunding, QString(), card);
        connect(button, &QPushButton::clicked, this, [this] { confirmRefund(); });
        refund->addWidget(button);
        right->addWidget(card);
    }
    if (balancePaymentAllowed()) {
        QVBoxLayout* pay = nullptr;
        auto* card = makePanel(content, pay);
        card->setObjectName(QStringLiteral("saleBalanceCard"));
        pay->addWidget(
            makeLabel(theme, texts.outstandingBalance(), theme.textTheme.titleSmall, card));
        auto* button = makeBusy(QStringLiteral("clearBalanceButton"), AppButtonVariant::filled,
                                open ? texts.payAndCloseOrder() : texts.clearBalance(),
                                busy_.paying, texts.processing(), card);
        connect(button, &QPushButton::clicked, this, [this] { confirmClearBalance(); });
        pay->addWidget(button);
        right->addWidget(card);
    }
    right->addStretch(1);

    if (twoColumns_) {
        columns->addLayout(left, 5);
        columns->addLayout(right, 3);
        outer->addLayout(columns);
    } else {
        outer->addLayout(left);
        outer->addLayout(right);
    }
    outer->addStretch(1);

    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    centre->addWidget(content, 1000);
    centre->addStretch(1);
    if (content_) content_->deleteLater();
    content_ = holder;
    scroll_->setWidget(holder);
    applyTones(holder, theme);
    scroll_->verticalScrollBar()->setValue(scrollY);
}

void SaleDetailScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!loading_ && !error_ && sale_ && (width() >= kTwoColumns) != twoColumns_) buildContent();
}

std::optional<ReceiptData> SaleDetailScreen::receiptData() const {
    if (!sale_ || !business_) return std::nullopt;
    const AppLocalizations& t = textsFor(this);
    QList<ReceiptLine> lines;
    for (const SaleItemGroup& group : groupSaleItemsForDisplay(items_)) {
        int64_t quantity = 0;
        double total = 0;
        for (const SaleItemEntity& item : group.items()) {
            quantity += item.quantity;
            total += item.total;
        }
        lines.append({nameOf(group.first().productId), int(quantity), group.first().price, total});
    }
    std::optional<QList<ReceiptPaymentLine>> payments;
    if (!payments_.empty()) {
        payments.emplace();
        for (const SalePaymentSplitEntity& p : payments_)
            payments->append({localizedPaymentMethodName(t, p.methodName), p.amount});
    }
    const SaleEntity& s = *sale_;
    return ReceiptFormatter::fromSale(
        *business_, s.saleNumber, s.createdAt,
        ReceiptFormatter::localizedLabels(t, container_.read(appConfigProvider)), lines, payments,
        localizedPaymentMethodName(t, s.paymentMethod), cashierName_, s.paidAmount, s.balanceAmount,
        s.discountAmount, s.serviceChargeAmount, s.taxAmount, s.refundedAt);
}

void SaleDetailScreen::runReceiptAction(bool* flag,
                                        std::function<QFuture<void>(const ReceiptData&)> op) {
    const std::optional<ReceiptData> receipt = receiptData();
    if (!receipt || *flag) return;
    *flag = true;
    buildContent();
    QFuture<void> future;
    try {
        future = op(*receipt);
    } catch (...) {
        future = QtFuture::makeReadyFuture();
    }
    whenFinished(future, this, [this, flag](auto) {
        *flag = false;
        if (!loading_ && !error_) buildContent();
    });
}

void SaleDetailScreen::printSelected() {
    runReceiptAction(&busy_.printing, [this](const ReceiptData& receipt) {
        QFuture<ReceiptPrintResult> result =
            printReceiptWithSelectedPrinterOrNotify(this, container_, receipt);
        return result.then([](ReceiptPrintResult) {});
    });
}

void SaleDetailScreen::printDevice() {
    runReceiptAction(&busy_.devicePrinting, [this](const ReceiptData& receipt) {
        return printReceiptPdfOrNotify(this, container_, receipt);
    });
}

void SaleDetailScreen::sharePdf() {
    if (!sale_ || !business_) return;
    const bool open = sale_->orderStatus == SaleOrderStatus::open;
    // The share name is built from the row id alone, so it can never carry a path.
    QString safeId = saleId_;
    safeId.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QString fileName =
        (open ? QStringLiteral("bill_order_") : QStringLiteral("receipt_sale_")) + safeId +
        QStringLiteral(".pdf");
    const QString subject =
        (open ? QStringLiteral("Bill · ") : QStringLiteral("Receipt · ")) + business_->name +
        (open ? QStringLiteral(" · Order #") : QStringLiteral(" · Sale #")) + sale_->saleNumber;
    runReceiptAction(&busy_.sharing, [this, fileName, subject](const ReceiptData& receipt) {
        return shareReceiptPdfOrNotify(this, container_, fileName, receipt, subject);
    });
}

void SaleDetailScreen::confirmRefund() {
    const auto me = container_.read(authSessionProvider);
    if (!sale_ || !business_ || !me || sale_->orderStatus != SaleOrderStatus::closed ||
        !isManager(me) || busy_.refunding) {
        return;
    }
    const AppLocalizations& texts = textsFor(this);
    const QString businessId = business_->id;
    const QString userId = me->id;
    askToConfirm(
        this, container_.read(appThemeProvider),
        {texts.refundSaleQuestion(sale_->saleNumber), texts.refundSaleDescription(), texts.cancel(),
         texts.refund(), false},
        [this, businessId, userId](bool yes) {
            if (!yes) return;
            busy_.refunding = true;
            buildContent();
            auto repo = container_.read(salesRepositoryProvider);
            whenFinished(
                repo->refundSale(businessId, saleId_, userId), this, [this](QFuture<void> done) {
                    const AppLocalizations& t = textsFor(this);
                    try {
                        done.waitForFinished();
                        AppSnackBar::success(this, container_, t.saleRefunded());
                        busy_.refunding = false;
                        load();
                    } catch (...) {
                        AppSnackBar::error(
                            this, container_,
                            t.unexpectedError(userFacingErrorText(std::current_exception())));
                        busy_.refunding = false;
                        buildContent();
                    }
                });
        });
}

void SaleDetailScreen::confirmClearBalance() {
    if (!sale_ || !business_ || sale_->balanceAmount < 0.01 || busy_.paying) return;
    const AppLocalizations& texts = textsFor(this);
    QStringList methods = methodNames_;
    if (methods.isEmpty()) methods << texts.cash();
    const bool open = sale_->orderStatus == SaleOrderStatus::open;
    const BusinessEntity business = *business_;
    showClearBalanceDialog(
        container_.read(appThemeProvider), this, sale_->balanceAmount, business.currency, methods,
        open, [this, open, business](std::optional<std::vector<SalePaymentSplitInput>> lines) {
            if (!lines) return;
            busy_.paying = true;
            buildContent();
            auto repo = container_.read(salesRepositoryProvider);
            QFuture<void> write = open ? repo->closeOpenOrder(business.id, *lines, saleId_)
                                       : repo->clearBalance(business.id, *lines, saleId_);
            whenFinished(write, this, [this, open, business](QFuture<void> done) {
                const AppLocalizations& t = textsFor(this);
                busy_.paying = false;
                try {
                    done.waitForFinished();
                } catch (...) {
                    AppSnackBar::error(
                        this, container_,
                        t.couldNotClearBalance(userFacingErrorText(std::current_exception())));
                    buildContent();
                    return;
                }
                AppSnackBar::success(
                    this, container_,
                    open ? t.orderClosedSuccessfully() : t.balanceClearedSuccessfully());
                load();
                if (!open) return;
                try {
                    QFuture<void> shown = showSavedSaleReceipt(business, this, container_, saleId_);
                    whenFinished(shown, this, [this](QFuture<void> f) {
                        try {
                            f.waitForFinished();
                        } catch (...) {
                            AppSnackBar::error(this, container_,
                                               textsFor(this).unexpectedError(
                                                   userFacingErrorText(std::current_exception())));
                        }
                    });
                } catch (...) {
                    AppSnackBar::error(
                        this, container_,
                        t.unexpectedError(userFacingErrorText(std::current_exception())));
                }
            });
        });
}

void SaleDetailScreen::editItemGroup(int groupIndex) {
    if (!sale_) return;
    const std::vector<SaleItemGroup> groups =
        groupSaleItemsForDisplay(items_, sale_->orderStatus == SaleOrderStatus::open);
    if (groupIndex < 0 || groupIndex >= int(groups.size())) return;
    const SaleItemGroup& group = groups[size_t(groupIndex)];
    if (group.items().size() == 1) {
        editItem(group.items().front());
        return;
    }
    const AppLocalizations& texts = textsFor(this);
    auto* chooser = new QDialog(this);
    chooser->setObjectName(QStringLiteral("placedItemChooser"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setWindowTitle(texts.editPlacedItem());
    auto* column = new QVBoxLayout(chooser);
    column->addWidget(makeLabel(container_.read(appThemeProvider), texts.editPlacedItem(),
                                container_.read(appThemeProvider).textTheme.titleMedium, chooser));
    for (const SaleItemEntity& item : group.items()) {
        auto* option = new QPushButton(
            QString::number(item.quantity) + QStringLiteral(" \u00D7 ") + nameOf(item.productId) +
                QStringLiteral(" · ") +
                kitchenStatusLook(item.itemStatus, container_.read(appThemeProvider).colorScheme,
                                  this)
                    .label,
            chooser);
        option->setObjectName(QStringLiteral("placedItemOption"));
        setButtonVariant(option, AppButtonVariant::text);
        connect(option, &QPushButton::clicked, this, [this, chooser, item] {
            chooser->accept();
            editItem(item);
        });
        column->addWidget(option);
    }
    chooser->open();
}

void SaleDetailScreen::editItem(const SaleItemEntity& item) {
    const auto me = container_.read(authSessionProvider);
    if (!sale_ || !business_ || !me || sale_->orderStatus != SaleOrderStatus::open ||
        !isManager(me)) {
        return;
    }
    const QString name = nameOf(item.productId);
    const QString businessId = business_->id;
    const QString userId = me->id;
    askOrderItemQuantity(
        container_.read(appThemeProvider), this, item.quantity, items_.size() > 1,
        [this, item, name, businessId, userId](std::optional<int64_t> answer) {
            if (!answer || *answer == item.quantity) return;
            if (*answer == 0) {
                confirmRemoveItem(item, name);
                return;
            }
            busy_.editing = true;
            buildContent();
            auto repo = container_.read(salesRepositoryProvider);
            whenFinished(
                repo->updateOpenOrderItemQuantity(businessId, item.id, *answer, saleId_, userId),
                this, [this](QFuture<void> done) {
                    busy_.editing = false;
                    try {
                        done.waitForFinished();
                        AppSnackBar::success(this, container_, textsFor(this).orderItemUpdated());
                        load();
                    } catch (...) {
                        AppSnackBar::error(this, container_,
                                           textsFor(this).unexpectedError(
                                               userFacingErrorText(std::current_exception())));
                        buildContent();
                    }
                });
        });
}

void SaleDetailScreen::confirmRemoveItem(const SaleItemEntity& item, const QString& name) {
    const auto me = container_.read(authSessionProvider);
    if (!sale_ || !business_ || !me) return;
    const AppLocalizations& texts = textsFor(this);
    const QString businessId = business_->id;
    const QString userId = me->id;
    askToConfirm(this, container_.read(appThemeProvider),
                 {texts.removeOrderItemQuestion(name), texts.removeOrderItemDescription(),
                  texts.cancel(), texts.remove(), true},
                 [this, item, businessId, userId](bool yes) {
                     if (!yes) return;
                     busy_.editing = true;
                     buildContent();
                     auto repo = container_.read(salesRepositoryProvider);
                     whenFinished(repo->removeOpenOrderItem(businessId, item.id, saleId_, userId),
                                  this, [this](QFuture<void> done) {
                                      busy_.editing = false;
                                      try {
                                          done.waitForFinished();
                                          AppSnackBar::success(this, container_,
                                                               textsFor(this).orderItemRemoved());
                                          load();
                                      } catch (...) {
                                          AppSnackBar::error(
                                              this, container_,
                                              textsFor(this).unexpectedError(
                                                  userFacingErrorText(std::current_exception())));
                                          buildContent();
                                      }
                                  });
                 });
}

void SaleDetailScreen::addItems() {
    if (!addingAllowed() || !business_) return;
    QPointer<SaleDetailScreen> self(this);
    screens_.addItems(this, container_, *business_, *sale_, [self](bool added) {
        if (added && self) self->load();
    });
}

void openSaleDetail(QWidget* from, ProviderContainer& container, const QString& saleId,
                    SaleDetailScreens screens, std::function<void()> onClosed) {
    pushPage(from, new SaleDetailScreen(container, saleId, nullptr, std::move(screens)),
             std::move(onClosed));
}
