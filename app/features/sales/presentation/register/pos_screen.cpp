/*
 * Runs the register page for the current business: search field, category chips, product grid and
 * the ways into the cart. Provider listeners bring in the data: subscribeBusiness feeds the
 * product and category lists into catalogue_, whose signals either redraw the page through
 * refreshAll or update single rows of the grid model. Taps, barcodes and keyboard steps change the
 * cart provider, whose listener redraws the cart buttons. The widgets must exist before the
 * catalogue is connected, and both before subscribe() and retranslate(), since these two draw at
 * once. business_ is empty while no business is selected, and the drawing steps behind refreshAll
 * count on it being set.
 */
#include "features/sales/presentation/register/pos_screen.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/preferences_providers.h"
#include "core/state/listen_into.h"
#include "core/utils/money_format.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/products/domain/barcode_entry.h"
#include "features/products/domain/catalogue_model.h"
#include "features/products/providers/catalogue_first_page.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/register/barcode_scan_screen.h"
#include "features/sales/presentation/register/cart_panel.h"
#include "features/sales/presentation/register/cart_sheet.h"
#include "features/sales/presentation/register/complete_pos_sale.h"
#include "features/sales/presentation/register/product_grid.h"
#include "features/sales/presentation/register/register_ui.h"
#include "features/sales/presentation/register/submit_open_restaurant_order.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_error_host.h"
#include "shared/app_label.h"
#include "shared/app_snack_bar.h"
#include "shared/barcode_feedback_sounds.h"
#include "shared/button_label.h"
#include "shared/category_icon.h"
#include "shared/circular_progress_indicator.h"
#include "shared/held_keys.h"
#include "shared/layout_breakpoints.h"
#include "shared/layout_start_text.h"
#include "shared/on_screen_keyboard.h"
#include "shared/plain_tool_tip.h"
#include "shared/pos_chip.h"
#include "shared/tab_keeper.h"
#include "shared/ui_motion.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

// The build order is a dependency chain: the widgets come first, then catalogue_ and barcodes_,
// which call back into them, and last the subscriptions and texts, which end in refreshAll and so
// touch all of these.
PosScreen::PosScreen(ProviderContainer& container, QWidget* parent,
                     std::unique_ptr<BarcodeFeedbackSounds> feedback)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("posScreen"));
    CrashLogger::breadcrumb(QStringLiteral("POS screen initialization started"));
    // Without a player passed in, the screen makes its own, so feedback_ is set from here on;
    // tapProduct plays through it without a null test.
    feedback_ = feedback ? std::move(feedback) : std::make_unique<BarcodeFeedbackSounds>();
    CrashLogger::breadcrumb(QStringLiteral("POS screen feedback initialization completed"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    root->addWidget(pages_);

    buildNoBusinessPage();

    mainPage_ = new QWidget(pages_);
    auto* main = new QVBoxLayout(mainPage_);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    main->addWidget(buildAppBar());

    // Holds three pages, of which refreshBody picks one: loading, error or content. The app bar
    // sits outside this stack, so it stays in place whichever page shows.
    body_ = new QStackedWidget(mainPage_);
    loadingPage_ = new QWidget(body_);
    {
        auto* layout = new QVBoxLayout(loadingPage_);
        auto* busy = new CircularProgressIndicator(container_.read(appThemeProvider).colorScheme,
                                                   40, loadingPage_);
        busy->setObjectName(QStringLiteral("posLoading"));
        layout->addWidget(busy, 0, Qt::AlignCenter);
    }
    body_->addWidget(loadingPage_);
    // Keys typed while the products load (a scan right after sign-in) reach the search field
    // once it shows.
    heldKeys_ = new HeldKeys(loadingPage_);
    errorHolder_ = new AppErrorHost(body_);
    body_->addWidget(errorHolder_);

    content_ = new QWidget(body_);
    contentLayout_ = new QHBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(0);
    productPane_ = new QWidget(content_);
    auto* pane = new QVBoxLayout(productPane_);
    pane->setSpacing(0);

    buildProductPane(pane);
    contentLayout_->addWidget(productPane_, 3);

    divider_ = new QFrame(content_);
    markAsDivider(divider_);
    divider_->setFixedWidth(1);
    contentLayout_->addWidget(divider_);
    body_->addWidget(content_);
    main->addWidget(body_, 1);
    pages_->addWidget(mainPage_);

    buildFloatingCart();
    catalogue_ = new CatalogueModel(CatalogueRules::forRegister(), this);
    // The first group gives the entry logic access to the field, the second says what to do with
    // its findings: a product found by barcode or by Enter takes the same road as a tapped card.
    // The filter callback waits for hasProducts(), so text typed during loading does not draw an
    // empty grid; refreshBody calls refreshGrid later, which reads the field afresh.
    barcodes_ =
        new BarcodeEntry(catalogue_,
                         {.text = [this] { return search_->text(); },
                          .setText = [this](const QString& text) { search_->setText(text); }},
                         {.barcode = [this](const ProductEntity& product) { tapProduct(product); },
                          .enter = [this](const ProductEntity& product) { tapProduct(product); },
                          .filter =
                              [this] {
                                  if (catalogue_->hasProducts()) refreshGrid();
                              }},
                         this);
    // The test stops at business_ when there is none, so barcodes_ is asked about a Tab only while
    // a business is selected.
    keepTabWhen(search_, [this] { return business_ && barcodes_->tabPressed(); });
    // subscribeBusiness resets the catalogue also when the business goes away. That redraw is
    // skipped here, as the refreshAll at the end of subscribeBusiness shows the notice.
    connect(catalogue_, &CatalogueModel::changed, this, [this] {
        if (business_) refreshAll();
    });
    // The lighter of the two signals: only the listed products are handed to the grid model, so
    // chips, page choice and focus stay untouched.
    connect(catalogue_, &CatalogueModel::updated, this, [this](const std::vector<int>& changed) {
        model_->updateProducts(catalogue_->shared(), changed);
    });
    // Subscribing already draws once through subscribeBusiness, with the fixed texts still empty;
    // retranslate() then fills them and draws again. Later language changes run the same function.
    subscribe();
    onLanguageChanged(this, [this] { retranslate(); });
    retranslate();
}

void PosScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeFloatingButton();
    // Once the page that shows the register has settled (the sign-in's page gone, the shell's
    // destination in place).
    QPointer<PosScreen> guard(this);
    // A zero timer fires when control is back in the event loop. Visibility is asked again there,
    // because the page may have been hidden in the meantime.
    QTimer::singleShot(0, this, [guard] {
        if (guard && guard->isVisible()) guard->focusSearchField();
    });
}

// The labels are made empty here, as in the other build functions: retranslate() is the one place
// that sets the fixed texts, so a new label needs a line there too.
void PosScreen::buildNoBusinessPage() {
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& p = theme.colorScheme;
    const AppTextTheme& text = theme.textTheme;
    // No current business: a centred notice only.
    noBusinessPage_ = new QWidget(pages_);
    noBusinessPage_->setObjectName(QStringLiteral("posNoBusiness"));
    {
        auto* layout = new QVBoxLayout(noBusinessPage_);
        layout->addStretch();
        auto* icon = new QLabel(noBusinessPage_);
        icon->setPixmap(appIcon(AppIcon::pointOfSale, p.primary, 56).pixmap(56, 56));
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
        noBusinessTitle_ = makeLabel(QString(), text.titleLarge, noBusinessPage_, QColor());
        noBusinessTitle_->setAlignment(Qt::AlignCenter);
        noBusinessTitle_->setWordWrap(true);
        layout->addWidget(noBusinessTitle_);
        noBusinessLine_ =
            makeLabel(QString(), text.bodyMedium, noBusinessPage_, p.onSurfaceVariant);
        noBusinessLine_->setAlignment(Qt::AlignCenter);
        noBusinessLine_->setWordWrap(true);
        layout->addWidget(noBusinessLine_);
        layout->addStretch();
    }
    pages_->addWidget(noBusinessPage_);
}

// Makes the bar with parent mainPage_ and leaves it to the caller to place it. The title comes
// from refreshAppBar, caption and tool tips from retranslate(), and relayoutForWidth hides the
// cart button while the side cart is up.
QWidget* PosScreen::buildAppBar() {
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& p = theme.colorScheme;
    const AppTextTheme& text = theme.textTheme;
    // Business name over "Point of sale"; scan, account menu, cart.
    auto* bar = new QWidget(mainPage_);
    bar->setObjectName(QStringLiteral("posAppBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 8, 8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The business name and the caption start where the bar starts, in either direction.
    titleLabel_ = new ElidedLabel(bar);
    titleLabel_->setFont(text.titleLarge.font(titleLabel_->font()));
    titleLabel_->setObjectName(QStringLiteral("posTitle"));
    titles->addWidget(titleLabel_);
    captionLabel_ = makeLabel(QString(), text.bodySmall, bar, p.onSurfaceVariant);
    captionLabel_->setObjectName(QStringLiteral("posCaption"));
    alignByLayoutDirection(captionLabel_);
    titles->addWidget(captionLabel_);
    barLayout->addLayout(titles, 1);
    scanButton_ = makeIconButton(AppIcon::qrCodeScanner, QString(), p.onSurface, 24, bar);
    scanButton_->setObjectName(QStringLiteral("posScanButton"));
    connect(scanButton_, &QToolButton::clicked, this, [this] {
        if (business_) new BarcodeScanScreen(container_.read(appThemeProvider), this, *business_);
    });
    barLayout->addWidget(scanButton_);
    barLayout->addWidget(new AppBarAccountSlot(bar));
    appBarCart_ = makeIconButton(AppIcon::shoppingCart, QString(), p.onSurface, 24, bar);
    appBarCart_->setObjectName(QStringLiteral("posAppBarCart"));
    appBarBadge_ = makeCountBadge(theme, appBarCart_);
    connect(appBarCart_, &QToolButton::clicked, this, &PosScreen::openCartSheet);
    barLayout->addWidget(appBarCart_);
    return bar;
}

// Fills the given layout from top to bottom: search row, on-screen keyboard, chips, grid. It runs
// before barcodes_ is made, which is why the field's handlers test that pointer and not only
// business_.
void PosScreen::buildProductPane(QVBoxLayout* pane) {
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& p = theme.colorScheme;
    const AppTextTheme& text = theme.textTheme;
    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit(productPane_);
    search_->setObjectName(QStringLiteral("posSearchField"));
    // The app draws its own keyboard; the platform's would cover the grid.
    search_->setAttribute(Qt::WA_InputMethodEnabled, false);
    searchIcon_ = search_->addAction(appIcon(AppIcon::search, p.onSurfaceVariant, 20),
                                     QLineEdit::LeadingPosition);
    // QLineEdit sends textChanged for setText() and clear() as well as for typing. The on-screen
    // keyboard, the clear button and text set by barcodes_ therefore all pass through here, and a
    // caller must expect this handler to run inside its own setText() call.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (business_ && barcodes_) barcodes_->textChanged(text);
    });
    // The field takes the focus again whatever entered() led to, so the next scan or search can
    // follow directly.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (business_ && barcodes_) barcodes_->entered();
        search_->setFocus();
    });
    searchRow->addWidget(search_, 1);
    clearSearch_ = makeIconButton(AppIcon::close, QString(), p.onSurfaceVariant, 20, productPane_);
    clearSearch_->setObjectName(QStringLiteral("posSearchClear"));
    connect(clearSearch_, &QToolButton::clicked, this, [this] {
        search_->clear();
        search_->setFocus();
    });
    searchRow->addWidget(clearSearch_);
    keyboardToggle_ =
        makeIconButton(AppIcon::keyboard, QString(), p.onSurfaceVariant, 22, productPane_);
    keyboardToggle_->setObjectName(QStringLiteral("posKeyboardToggle"));
    connect(keyboardToggle_, &QToolButton::clicked, this,
            [this] { setKeyboardVisible(!keyboardVisible_); });
    searchRow->addWidget(keyboardToggle_);
    pane->addLayout(searchRow);

    keyboard_ = new OnScreenKeyboard([this](const QString& key) { keyboardInsert(key); },
                                     [this] { keyboardBackspace(); }, [this] { search_->clear(); },
                                     [this] { setKeyboardVisible(false); }, OnScreenKeyboardTexts{},
                                     productPane_);
    keyboard_->setObjectName(QStringLiteral("posKeyboard"));
    keyboard_->hide();
    // The slide drives only the maximum height of the keyboard; the layout follows it and gives
    // the space to the grid or takes it back.
    keyboardSlide_ = new QVariantAnimation(this);
    keyboardSlide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(keyboardSlide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& height) { keyboard_->setMaximumHeight(height.toInt()); });
    // Runs after opening as well as after closing, so it asks the wanted state and not the
    // direction. If the keyboard was called back during its closing slide, keyboardVisible_ is
    // true again and it is not hidden. The height cap is lifted at the end, so the keyboard can
    // follow its layout freely when nothing is moving.
    connect(keyboardSlide_, &QVariantAnimation::finished, this, [this] {
        if (!keyboardVisible_) keyboard_->hide();
        keyboard_->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    pane->addSpacing(10);
    pane->addWidget(keyboard_);

    auto* chipScroll = new QScrollArea(productPane_);
    chipScroll->setObjectName(QStringLiteral("posChipScroll"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    // The chips are the stops, not the row that scrolls them.
    chipScroll->setFocusPolicy(Qt::NoFocus);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(PosChip::kHeight + 14);
    chipRow_ = new QWidget(chipScroll);
    chipRow_->setObjectName(QStringLiteral("posChipRow"));
    auto* chips = new QHBoxLayout(chipRow_);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    chipScroll->setWidget(chipRow_);
    chipScroll_ = chipScroll;
    pane->addWidget(chipScroll);

    gridStack_ = new QStackedWidget(productPane_);
    model_ = new ProductGridModel(this);
    // A tap hands the focus back to the search field, ready for the next scan; the keyboard steps
    // connected below leave it on the card.
    grid_ = new ProductGridView(
        theme, model_,
        [this](const ProductEntity& product) {
            tapProduct(product);
            focusSearchField();
        },
        gridStack_);
    // Each card is inset by half the spacing on every side, so two neighbours together leave the
    // full gap: a spacing of 12 would give 6 + 6. Dividing by 2.0 keeps the half of an odd
    // spacing, 5.5 for 11.
    constexpr qreal kCardInset = ProductGridView::kSpacing / 2.0;
    grid_->setCardShape(QMarginsF(kCardInset, kCardInset, kCardInset, kCardInset), 16);
    // From the keyboard the focus stays on the cards, where the next key goes.
    connect(grid_, &CardGridView::cardStepped, this, [this](const QModelIndex& index, int step) {
        if (!index.isValid() || !business_) return;
        const ProductEntity product = model_->productAt(index.row());
        if (step > 0) {
            if (model_->isEnabled(product)) tapProduct(product);
        } else {
            notifierOf(container_, posCartProvider).decrement(product.id);
        }
    });
    // The grid must be added first and the empty page second: refreshGrid selects the empty page
    // by its index, 1.
    gridStack_->addWidget(grid_);
    auto* empty = new QWidget(gridStack_);
    empty->setObjectName(QStringLiteral("posGridEmpty"));
    {
        auto* layout = new QVBoxLayout(empty);
        layout->addStretch();
        emptyIcon_ = new QLabel(empty);
        emptyIcon_->setAlignment(Qt::AlignCenter);
        layout->addWidget(emptyIcon_);
        emptyText_ = makeLabel(QString(), text.bodyLarge, empty, p.onSurfaceVariant);
        emptyText_->setObjectName(QStringLiteral("posGridEmptyText"));
        emptyText_->setAlignment(Qt::AlignCenter);
        layout->addWidget(emptyText_);
        layout->addStretch();
    }
    gridStack_->addWidget(empty);
    pane->addWidget(gridStack_, 1);
}

// The button is a child of the screen itself and belongs to no layout, so it can lie over the
// grid. placeFloatingButton has to set its position whenever the size or the label changes.
void PosScreen::buildFloatingCart() {
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& p = theme.colorScheme;
    floatingCart_ =
        new QPushButton(appIcon(AppIcon::shoppingCart, p.onPrimary, 22), QString(), this);
    floatingCart_->setObjectName(QStringLiteral("posFloatingCart"));
    setButtonVariant(floatingCart_, AppButtonVariant::filled);
    floatingCart_->setMinimumHeight(52);
    floatingBadge_ = makeCountBadge(theme, floatingCart_);
    connect(floatingCart_, &QPushButton::clicked, this, &PosScreen::openCartSheet);
}

// The listeners for bootstrap, session and business id only redraw and ignore their values. Only
// the effective business listener changes which lists are watched. The subscriptions are kept in
// members, as a listener lasts only as long as its subscription.
void PosScreen::subscribe() {
    // The cart lives while this screen listens to it.
    cartSubscription_ =
        listenInto(container_, posCartProvider, cart_, [this] { refreshCartButtons(); });
    // The preferences are just stored, without a redraw, because tapProduct looks them up at each
    // product. The read that follows supplies the present value without waiting for a change.
    feedbackSubscription_ = container_.listen(
        posFeedbackPreferencesProvider,
        [this](const AsyncValue<PosFeedbackPreferences>*,
               const AsyncValue<PosFeedbackPreferences>& v) { feedbackPrefs_ = v; });
    feedbackPrefs_ = container_.read(posFeedbackPreferencesProvider);
    bootstrapSubscription_ = container_.listen(
        appBootstrapProvider, [this](const AsyncValue<std::monostate>*,
                                     const AsyncValue<std::monostate>&) { refreshAll(); });
    authSubscription_ = container_.listen(
        authSessionProvider, [this](const std::optional<StaffEntity>*,
                                    const std::optional<StaffEntity>&) { refreshAll(); });
    businessIdSubscription_ = container_.listen(
        effectiveBusinessIdProvider,
        [this](const std::optional<QString>*, const std::optional<QString>&) { refreshAll(); });
    businessSubscription_ = container_.listen(
        effectiveBusinessProvider,
        [this](const std::optional<BusinessEntity>*, const std::optional<BusinessEntity>& next) {
            subscribeBusiness(next);
        });
    // Handles the business that is already selected when the screen is made; the listener above
    // takes care of the later ones.
    subscribeBusiness(container_.read(effectiveBusinessProvider));
}

PosScreen::~PosScreen() {
    if (feedback_) feedback_->dispose();
}

// Runs for each change of the business, but the lists are exchanged only when the id differs. If
// only the name changes, the subscriptions and the catalogue stay, and just the side cart and the
// texts are refreshed. Without a business the old subscriptions are dropped and nothing new is
// asked for.
void PosScreen::subscribeBusiness(const std::optional<BusinessEntity>& business) {
    business_ = business;
    const std::optional<QString> id =
        business ? std::optional<QString>(business->id) : std::nullopt;
    if (id != subscribedBusinessId_) {
        // Set before the first page is requested, because the check passed along with that request
        // compares against it.
        subscribedBusinessId_ = id;
        // The old listeners go first, so a late result of the previous business cannot overwrite
        // the values set next. Both values return to loading, so that the redraw caused by the
        // reset below shows neither the old error nor the old categories.
        productsSubscription_ = {};
        categoriesSubscription_ = {};
        products_ = AsyncValue<ProductList>::loading();
        categories_ = AsyncValue<std::vector<CategoryEntity>>::loading();
        // Asked before the whole list (and before the side cart, which reads it too), so the
        // database reads it first: before the reset too, whose redraw builds the side cart.
        if (id) {
            // The id is captured by value and compared when asked: if the business goes from A to
            // B while A's page is still being read, the check gives false and that page no longer
            // counts.
            readCatalogueFirstPage(container_, *id, catalogue_, [this, businessId = *id] {
                return subscribedBusinessId_ == businessId;
            });
        }
        catalogue_->reset();
        if (id) {
            const auto& products = productsForBusinessProvider(*id);
            // A usable list goes only to the catalogue, whose signals then redraw as much as
            // needed. Loading and failure leave the catalogue as it is, so they need refreshAll
            // here to bring the right page up. A value that carries an error counts as a failure
            // and does not replace the products.
            productsSubscription_ = container_.listen(
                products,
                [this](const AsyncValue<ProductList>*, const AsyncValue<ProductList>& next) {
                    products_ = next;
                    if (next.hasValue() && !next.hasError()) {
                        catalogue_->setProducts(next.value());
                    } else {
                        refreshAll();
                    }
                });
            // The provider may already hold a list, for instance because another part of the app
            // listens to it. It is taken over here and not left until the next change.
            products_ = container_.read(products);
            if (products_.hasValue() && !products_.hasError())
                catalogue_->setProducts(products_.value());
            const auto& categories = categoriesForBusinessProvider(*id);
            // Categories that are loading or failed are passed on as an empty list, so old ones do
            // not linger in the catalogue. They do not touch products_, so the products can still
            // be sold.
            categoriesSubscription_ = listenInto(container_, categories, categories_, [this] {
                catalogue_->setCategories(categories_.hasValue() && !categories_.hasError()
                                              ? categories_.value()
                                              : std::vector<CategoryEntity>());
                refreshAll();
            });
            if (categories_.hasValue() && !categories_.hasError())
                catalogue_->setCategories(categories_.value());
        }
    }
    // Reached also when the id stayed the same, so an open side cart learns of a changed name or
    // currency. An existing panel is kept and given the new business.
    if (sideCart_ && business_) sideCart_->setBusiness(*business_);
    refreshAll();
}

// The one full redraw, called by listeners, language changes and catalogue signals alike. It must
// therefore bear being repeated at any moment. The test at the top is what lets refreshAppBar and
// refreshBody use business_ directly.
void PosScreen::refreshAll() {
    if (!business_) {
        pages_->setCurrentWidget(noBusinessPage_);
        floatingCart_->hide();
        return;
    }
    // The register takes the place of its notice once the business is known: the search field,
    // or the page that holds keys for it, takes the focus as when the register shows. Left
    // without it, an activation of the window gives it to the first button of the bar.
    const bool appears = pages_->currentWidget() != mainPage_;
    pages_->setCurrentWidget(mainPage_);
    relayoutForWidth();
    refreshAppBar();
    refreshBody();
    refreshCartButtons();
    // Only the change from the notice to the register moves the focus. Redraws of a register
    // already on show leave it alone, or each update of the data would pull it away from the
    // control in use.
    if (appears && isVisible()) focusSearchField();
}

// Needs a selected business. Qt treats a tool tip that looks like HTML as rich text, so the name
// goes through plainToolTip, while the label gets it unchanged.
void PosScreen::refreshAppBar() {
    titleLabel_->setText(business_->name);
    titleLabel_->setToolTip(plainToolTip(business_->name));
}

// Sets the fixed texts, both at construction and after a language change. Texts put together from
// data, such as the cart label, the empty grid line and the load error, come out of the refreshAll
// at the end.
void PosScreen::retranslate() {
    const AppLocalizations& t = registerTexts(this);
    noBusinessTitle_->setText(t.addBusinessToStartSelling());
    noBusinessLine_->setText(t.createOrSelectBusinessFromDashboard());
    captionLabel_->setText(t.pointOfSale());
    // These buttons show only an icon, so the same text serves as tool tip and as the name read
    // out by screen readers.
    for (auto [button, tip] :
         {std::pair{scanButton_, t.scanBarcode()}, std::pair{appBarCart_, t.cart()},
          std::pair{clearSearch_, t.clear()}, std::pair{keyboardToggle_, t.onScreenKeyboard()}}) {
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
    search_->setPlaceholderText(t.searchNameSkuBarcode());
    search_->setAccessibleName(t.searchNameSkuBarcode());
    keyboard_->setTexts(onScreenKeyboardTexts(t));
    // Of the chips only this one carries a translated text; the others show category names, which
    // are data. It is null while no chips exist.
    if (allChip_ != nullptr) allChip_->setLabel(t.all());
    model_->languageChanged();
    refreshAll();
}

// Chooses the page in a fixed order: error, then loading, then content. An error counts only when
// no load is running, so a retry leaves the error page at once, either for the loading page or for
// products the catalogue still holds.
void PosScreen::refreshBody() {
    const AppLocalizations& t = registerTexts(this);
    if (products_.hasError() && !products_.isLoading()) {
        // The id is copied for the retry button, which may be pressed much later, when business_
        // could be another one or empty.
        const QString id = business_->id;
        errorHolder_->showError(
            container_.read(appThemeProvider),
            t.couldNotLoadProducts(loggedUserFacingErrorText(
                products_.error(), QStringLiteral("Products could not be loaded"))),
            [this, id] { container_.invalidate(productsForBusinessProvider(id)); },
            QStringLiteral("posProductsError"));
        body_->setCurrentWidget(errorHolder_);
        return;
    }
    // Asks the catalogue and not products_, so the first page read ahead by subscribeBusiness is
    // enough to open the grid while the whole list is still loading.
    if (!catalogue_->hasProducts()) {
        body_->setCurrentWidget(loadingPage_);
        return;
    }
    const bool appears = body_->currentWidget() != content_;
    body_->setCurrentWidget(content_);
    refreshChips();
    refreshGrid();
    // From here on it is about the focus, which moves only when the content replaces another page.
    // Keys held during loading go first, as they belong in the search field whatever else has the
    // focus.
    if (!appears) return;
    if (heldKeys_->holdsAny() || loadingPage_->hasFocus()) {
        heldKeys_->handTo(search_);
    } else if (isVisible() && !focusStaysElsewhere()) {
        focusSearchField();
    }
}

bool PosScreen::focusStaysElsewhere() const {
    // A person who moved the focus to another control of the register keeps it there.
    const QWidget* focused = QApplication::focusWidget();
    // False when nothing has the focus, when the loading page has it, or when it lies outside this
    // screen. In Qt isAncestorOf() also asks for the same window, so a control in a separate
    // dialog does not count.
    return focused != nullptr && focused != loadingPage_ && isAncestorOf(focused);
}

// Brings the chips in line with the catalogue. They are made again only when a shown category's
// id, name or icon, their order or their number changes; otherwise just the selection marks are
// set.
void PosScreen::refreshChips() {
    const std::vector<CategoryEntity>& shown = catalogue_->shownCategories();
    const auto sameChips = [](const std::vector<CategoryEntity>& a,
                              const std::vector<CategoryEntity>& b) {
        // The form with both end iterators gives false for lists of different length, so an added
        // or removed category is noticed without a separate size test.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const CategoryEntity& x, const CategoryEntity& y) {
                              return x.id == y.id && x.name == y.name && x.iconName == y.iconName;
                          });
    };
    // The chips stay while the categories they show stay, so a new selection can fade in.
    const bool rebuild =
        !sameChips(shown, chipCategories_) || (allChip_ == nullptr && !shown.empty());
    // Must be stored before rebuildChips, which builds from it. Afterwards the chip at index i
    // belongs to the category at index i, and the loop below relies on that.
    chipCategories_ = shown;
    chipScroll_->setVisible(!chipCategories_.empty());
    if (rebuild) rebuildChips();
    // No category in use: no chips at all, not even "All".
    if (allChip_ == nullptr) return;
    const std::optional<QString> effective = catalogue_->effectiveCategory();
    // Without an effective category this chip is marked, and the empty optional equals none of the
    // ids. With c2 selected out of c1 and c2, "All" and c1 are off and c2 is on. The second
    // argument is true only for chips that survived, since a new chip has no earlier state to move
    // from.
    allChip_->setSelected(!effective, !rebuild);
    for (size_t i = 0; i < categoryChips_.size(); ++i) {
        categoryChips_[i]->setSelected(effective == chipCategories_[i].id, !rebuild);
    }
}

void PosScreen::rebuildChips() {
    QLayout* layout = chipRow_->layout();
    // takeAt() hands the item over to the caller, hence the delete. The stretch at the end of the
    // row is an item without a widget.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) {
            // A chip may be the sender of the click that got here.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // The old chips are about to be deleted, so no pointer to them may remain. If there are no
    // categories, allChip_ stays null, which refreshChips takes as the sign that there is nothing
    // to mark.
    categoryChips_.clear();
    allChip_ = nullptr;
    if (chipCategories_.empty()) return;
    // Tab goes from the search row along the chips to the cards.
    QWidget* before = keyboardToggle_;
    auto addChip = [&](PosChip* chip, std::optional<QString> id) {
        chip->setProperty("categoryId", id ? *id : QString());
        // refreshChips may replace the chips while this handler runs. The clicked chip is then
        // hidden, but deleteLater() keeps it alive until control returns to the event loop, so
        // asking it for the focus afterwards still works.
        connect(chip, &QAbstractButton::clicked, this, [this, id, chip] {
            catalogue_->selectCategory(id);
            refreshChips();
            refreshGrid();
            // Chosen from the keyboard, the focus stays on the chip for the next Tab.
            if (!chip->hasFocus()) focusSearchField();
        });
        static_cast<QHBoxLayout*>(layout)->addWidget(chip);
        // Each chip is linked behind the one before it, so the order of the addChip calls is also
        // the Tab order.
        QWidget::setTabOrder(before, chip);
        before = chip;
        chip->show();
    };
    const AppTheme theme = container_.read(appThemeProvider);
    allChip_ = new PosChip(theme, registerTexts(this).all(), std::nullopt, chipRow_);
    addChip(allChip_, std::nullopt);
    for (const CategoryEntity& category : chipCategories_) {
        auto* chip =
            new PosChip(theme, category.name, categoryAppIcon(category.iconName), chipRow_);
        categoryChips_.push_back(chip);
        addChip(chip, category.id);
    }
    static_cast<QHBoxLayout*>(layout)->addStretch();
}

// Works out the visible rows from the text now in the field and the selected category. The text
// must reach the catalogue before visibleRows() is asked, or the rows would belong to the previous
// search.
void PosScreen::refreshGrid() {
    const AppLocalizations& t = registerTexts(this);
    const AppColorScheme p = container_.read(appThemeProvider).colorScheme;
    catalogue_->setSearchText(search_->text());
    std::vector<int> rows = catalogue_->visibleRows();
    // Currency, stock rules and categories go to the model ahead of the rows, so that new rows are
    // not drawn with the settings of the previous business.
    model_->setCurrency(business_->currency);
    model_->setEnforceStock(business_->blockSaleWhenOutOfStock);
    model_->setHideUntrackedStock(container_.read(appConfigProvider).isRestaurant());
    model_->setCategories(categories_.hasValue() && !categories_.hasError()
                              ? categories_.value()
                              : std::vector<CategoryEntity>());
    // Noted before the rows are moved into the model, since the vector can no longer be relied on
    // after that.
    const bool any = !rows.empty();
    // The rows are positions in the catalogue's product list, so list and rows are handed over
    // together; rows matched with another list would point at the wrong products.
    model_->setRows(catalogue_->shared(), std::move(rows));
    const bool hasText = !search_->text().isEmpty();
    clearSearch_->setVisible(hasText);
    searchIcon_->setIcon(appIcon(AppIcon::search, hasText ? p.primary : p.onSurfaceVariant, 20));
    if (any) {
        gridStack_->setCurrentWidget(grid_);
        grid_->updateGeometryForWindow();
        return;
    }
    gridStack_->setCurrentIndex(1);
    // Tells two kinds of empty apart: products exist but the search or the category leaves none,
    // or the business has no products at all.
    if (!catalogue_->products().empty()) {
        emptyIcon_->setPixmap(appIcon(AppIcon::searchOff, p.onSurfaceVariant, 48).pixmap(48, 48));
        emptyText_->setText(t.noProductsMatchSearch());
    } else {
        emptyIcon_->setPixmap(appIcon(AppIcon::inventory, p.onSurfaceVariant, 48).pixmap(48, 48));
        emptyText_->setText(t.noProductsYetAddInProductsScreen());
    }
}

void PosScreen::refreshCartButtons() {
    if (!business_) return;
    const AppLocalizations& t = registerTexts(this);
    // Counts cart lines, not pieces: one product taken three times is still 1, on the label and on
    // both badges.
    const int lines = int(cart_.lines().size());
    QString label = t.cart();
    if (lines > 0) {
        label = t.cartWithCount(lines);
        // A subtotal of zero is left out. Two lines with a subtotal of 12.50 give the text for a
        // count of 2, the dot and the amount; two lines that cost nothing give only the count. The
        // isolation keeps the amount's digits and currency sign in order inside a right-to-left
        // label.
        if (cart_.subtotalMinor() > 0) {
            label += QStringLiteral("  ·  ") +
                     isolateLeftToRight(layoutDirection(),
                                        formatMoney(business_->currency, cart_.subtotal()));
        }
    }
    floatingCart_->setText(label);
    floatingCart_->adjustSize();
    setBadgeCount(floatingBadge_, lines);
    setBadgeCount(appBarBadge_, lines);
    placeFloatingButton();
}

// Decides between two layouts: a cart panel beside the products, or the bar button with the
// floating button. It runs at each resize and each full redraw, so the panel is made only when it
// is missing and removed only when it is there.
void PosScreen::relayoutForWidth() {
    if (!business_) return;
    const bool side = useSideCart(this);
    const bool showingContent = body_->currentWidget() == content_ || products_.hasValue();
    appBarCart_->setVisible(!side);
    floatingCart_->setVisible(!side && showingContent);
    divider_->setVisible(side);
    if (side && !sideCart_) {
        sideCart_ = new CartPanel(
            container_, *business_, [this] { startCheckout(); }, content_);
        // The stretch of 2 stands against 3 for the product pane, so 1000 pixels beside the
        // divider split into about 600 and 400, as far as the minimum sizes allow.
        contentLayout_->addWidget(sideCart_, 2);
    } else if (!side && sideCart_) {
        // Hiding gives the space back at once, while the deletion waits for the event loop. The
        // pointer is cleared right away, so subscribeBusiness does not address a panel on its way
        // out and a wider window makes a new one.
        sideCart_->hide();
        sideCart_->deleteLater();
        sideCart_ = nullptr;
    }
    sideCartShown_ = side;
    grid_->updateGeometryForWindow();
    const QMargins pad = screenPadding(this);
    if (auto* pane = productPane_->layout())
        pane->setContentsMargins(pad.left(), pad.top(), pad.right(), pad.bottom());
    placeFloatingButton();
}

// Sets both the button's place and the free space under the cards, so the two stay in step.
// isVisibleTo() asks whether the button would show together with the screen, which also gives the
// right answer before the screen itself is on show.
void PosScreen::placeFloatingButton() {
    if (!floatingCart_->isVisibleTo(this)) {
        grid_->setMargins(QMargins());
        return;
    }
    floatingCart_->adjustSize();
    // A width hint of 120 gives 144 and is raised to the minimum of 160; a hint of 200 gives 224.
    // On a screen of 800 by 600 that second button lies at x = 288 and y = 532, leaving 16 pixels
    // below it.
    const QSize size(std::max(160, floatingCart_->sizeHint().width() + 24), 52);
    floatingCart_->setGeometry((width() - size.width()) / 2, height() - size.height() - 16,
                               size.width(), size.height());
    floatingCart_->raise();
    setBadgeCount(floatingBadge_, int(cart_.lines().size()));
    // The cards end above the button, so the last row scrolls into sight clear of it.
    const int gridBottom = grid_->mapTo(this, QPoint(0, grid_->height())).y();
    grid_->setMargins(QMargins(0, 0, 0, std::max(0, gridBottom - floatingCart_->y() + 8)));
}

void PosScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width decides where the cart goes, and the floating button has no layout to move it, so
    // both are worked out again for the new size.
    relayoutForWidth();
}

void PosScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The direction follows the language a moment later; the cart label's amount depends on it.
    if (event->type() == QEvent::LayoutDirectionChange) refreshCartButtons();
}

void PosScreen::openCartSheet() {
    if (!business_) return;
    QPointer<PosScreen> guard(this);
    // The sheet reports whether the person wants to check out. If not, the focus returns to the
    // search field; if so, startCheckout returns it when the checkout ends.
    new CartSheet(this, container_, *business_, [guard](bool checkout) {
        if (!checkout) {
            if (guard) guard->focusSearchField();
            return;
        }
        // Checkout starts once the sheet is gone.
        QTimer::singleShot(0, guard.data(), [guard] {
            if (guard) guard->startCheckout();
        });
    });
}

// Shared by the side cart and the cart sheet. checkoutRunning_ lets one checkout run at a time,
// and a second request meanwhile is dropped. Only the end of the returned future clears the flag,
// so each checkout road has to finish its future on every way out, cancelling included.
void PosScreen::startCheckout() {
    if (!business_ || checkoutRunning_) return;
    checkoutRunning_ = true;
    QPointer<PosScreen> guard(this);
    // The restaurant flavour sends the cart to the kitchen as an open order instead.
    QFuture<void> road = container_.read(appConfigProvider).isRestaurant()
                             ? submitOpenRestaurantOrder(this, container_, *business_)
                             : completePosSale(this, container_, *business_);
    // Whatever way the road ends (the dialog backed out of, the receipt sheet closed), the
    // next scan goes into the search field again.
    whenFinished(road, this, [guard](QFuture<void>) {
        if (!guard) return;
        guard->checkoutRunning_ = false;
        guard->focusSearchField();
    });
}

// Gives the default preferences while the stored ones load or after they failed, also when a
// failed reload still carries an older value.
PosFeedbackPreferences PosScreen::feedbackPreferences() const {
    if (feedbackPrefs_.hasValue() && !feedbackPrefs_.hasError()) return feedbackPrefs_.value();
    return PosFeedbackPreferences{};
}

// The common way into the cart for tapped cards, scanned or entered products and keyboard steps.
// The cart decides whether the product is accepted; the screen only answers with a sound, or with
// haptics and a warning. The cart labels are not touched here, as the listener on the cart redraws
// them.
void PosScreen::tapProduct(const ProductEntity& product) {
    if (!business_) return;
    const bool enforce = business_->blockSaleWhenOutOfStock;
    QPointer<PosScreen> guard(this);
    const bool accepted = notifierOf(container_, posCartProvider).addProduct(product, enforce);
    const PosFeedbackPreferences prefs = feedbackPreferences();
    if (accepted) {
        // A desktop has no haptic motor; the medium impact does nothing here.
        if (prefs.soundsEnabled) feedback_->playSuccess();
        return;
    }
    if (!guard) return;
    if (prefs.hapticsEnabled) barcodeScanErrorHaptic();
    if (prefs.soundsEnabled) feedback_->playError();
    const AppLocalizations& t = registerTexts(this);
    QString message;
    // Picks the reason from the stock: with the stock rule on, a stock-limited product with 0 left
    // is reported as out of stock, and one refused with 3 in stock gets the maximum of 3. With the
    // rule off, stock cannot be the reason, so the text stays general.
    if (enforce && isStockLimited(product) && product.stockQty < 1) {
        message = t.cannotAddOutOfStock();
    } else if (enforce) {
        message = t.maximumInCartAvailableStock(product.stockQty);
    } else {
        message = t.cannotAddThisProduct();
    }
    AppSnackBar::warning(this, container_, message);
}

void PosScreen::setKeyboardVisible(bool visible) {
    if (visible == keyboardVisible_) return;
    keyboardVisible_ = visible;
    keyboardToggle_->setIcon(appIcon(visible ? AppIcon::keyboardHide : AppIcon::keyboard,
                                     container_.read(appThemeProvider).colorScheme.onSurfaceVariant,
                                     22));
    // The keyboard grows from nothing to its height and shrinks back before it hides.
    const int full = keyboard_->sizeHint().height();
    // Starts from the height now on screen, so turning round in the middle of a slide does not
    // jump: with a full height of 240, closing at 100 runs from 100 to 0. A hidden keyboard starts
    // at 0.
    const int from = keyboard_->isVisible() ? std::min(keyboard_->height(), full) : 0;
    if (visible) {
        // The cap comes before show(), or the keyboard could appear at full height before the
        // slide begins.
        keyboard_->setMaximumHeight(from);
        keyboard_->show();
    }
    keyboardSlide_->setStartValue(from);
    keyboardSlide_->setEndValue(visible ? full : 0);
    startMotion(keyboardSlide_, kKeyboardSlideMilliseconds);
    if (visible) {
        search_->clearFocus();
        return;
    }
    QPointer<PosScreen> guard(this);
    // The focus returns in a later turn of the event loop, after the click that closed the
    // keyboard has been handled.
    QTimer::singleShot(0, this, [guard] {
        if (guard) guard->search_->setFocus();
    });
}

void PosScreen::focusSearchField() {
    // While the on-screen keyboard is up, the field stays without focus (the keyboard types).
    if (keyboardVisible_) return;
    // While the products load, their page holds what is typed for the field.
    QWidget* target = body_->currentWidget() == loadingPage_ ? loadingPage_ : search_;
    // Covers the notice and the error page: the search field is not visible there, so the call
    // ends without effect and callers need not ask which page is up.
    if (!target->isVisible()) return;
    // Back from a dialog or sheet of its own that was the active window, the register's
    // window takes the keys again; a window of another program keeps them.
    if (QApplication::activeWindow() == nullptr) window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

// Types a key of the on-screen keyboard into the field, which has no focus at that time. With the
// caret at 2 in "cola", the key "x" gives "coxla" and the caret moves to 3.
void PosScreen::keyboardInsert(const QString& key) {
    // Replaces a selection, else types at the caret; the caret ends after the new text.
    if (search_->hasSelectedText()) {
        search_->insert(key);
        return;
    }
    const int caret = std::clamp(search_->cursorPosition(), 0, int(search_->text().size()));
    QString text = search_->text();
    text.insert(caret, key);
    search_->setText(text);
    // setText() puts the caret at the end, so it has to be set back. By now the textChanged
    // handler has run and may have changed the text; QLineEdit keeps a position beyond the end
    // within the text.
    search_->setCursorPosition(caret + int(key.size()));
}

// Removes the selection if there is one, else the character before the caret: "coxla" with the
// caret at 3 loses index 2 and becomes "cola" with the caret at 2. In an empty field or with the
// caret at the start nothing happens, and no textChanged is sent.
void PosScreen::keyboardBackspace() {
    if (search_->text().isEmpty()) return;
    if (search_->hasSelectedText()) {
        search_->del();
        return;
    }
    const int caret = search_->cursorPosition();
    if (caret <= 0) return;
    QString text = search_->text();
    text.remove(caret - 1, 1);
    search_->setText(text);
    search_->setCursorPosition(caret - 1);
}
