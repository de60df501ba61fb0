/*
 * Lets staff pick products from a searchable grid and add them to an order that is already open.
 * The catalogue model holds the products, categories and search, the selection holds the quantity
 * picked of each product, and the refresh methods draw both into the chips, the grid and the
 * panel. Card taps, barcodes and step buttons change quantities through _changeQuantity, which
 * redraws only what depends on the picks. _submit turns the picks into cart lines and writes them
 * to the sale. The widgets must exist before the subscriptions start, because a refresh touches
 * them all.
 */
#include "features/restaurant/presentation/add_order_items_screen.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/async/future_of.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/state/listen_into.h"
#include "core/utils/money_format.h"
#include "core/utils/money_minor_units.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/products/domain/barcode_entry.h"
#include "features/products/domain/catalogue_model.h"
#include "features/products/domain/product_grid_model.h"
#include "features/products/providers/catalogue_first_page.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/restaurant/presentation/order_menu_item_delegate.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/card_grid_view.h"
#include "shared/circular_progress_indicator.h"
#include "shared/elided_lines_label.h"
#include "shared/enter_presses.h"
#include "shared/flow_layout.h"
#include "shared/held_keys.h"
#include "shared/layout_start_text.h"
#include "shared/management_page.h"
#include "shared/pushed_page.h"
#include "shared/tab_keeper.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_style_sheet.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Window width from which the panel of picked items stands beside the grid: at 899 the bottom bar
// holds the submit button, at 900 the panel does.
constexpr int kWideWindow = 900;
// The chips' own height (30) and room for their border and focus ring.
constexpr int kChipRowHeight = 38;

// The quantity steps as the register's cart draws them: filled for +, tonal for -, and a
// faint ground with a greyed glyph while a step is not possible.
QToolButton* stepButton(const AppColorScheme& c, AppIcon glyph, const char* name, QWidget* parent) {
    // The glyph alone decides the look and the accessible name: anything but the add glyph is
    // drawn and announced as a minus.
    const bool filled = glyph == AppIcon::add;
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(appIcon(glyph, filled ? c.onPrimary : c.onPrimaryContainer, 18));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(30, 30);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(filled ? QStringLiteral("+") : QStringLiteral("-"));
    // The markers are the ground (%1), the ground while disabled (%2) and the focus border (%3).
    // The disabled colour is written with its alpha, since a plain name() would drop the 12%
    // opacity and paint it solid.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; "
                                         "border-radius: 8px; }"
                                         "QToolButton:focus { border: 2px solid %3; }"
                                         "QToolButton:disabled { background: %2; }")
                              .arg((filled ? c.primary : c.primaryContainer).name(),
                                   withOpacity(c.onSurface, 0.12).name(QColor::HexArgb),
                                   c.onSurface.name()));
    return button;
}

// The submit button: the wide layout's panel and the narrow one's bottom bar hold one each.
BusyButton* submitButtonIn(const AppTheme& theme, QWidget* parent) {
    auto* button = new BusyButton(theme.colorScheme, parent);
    button->setObjectName(QStringLiteral("addItemsSubmit"));
    setButtonVariant(button, AppButtonVariant::filled);
    return button;
}

QFrame* dividerLine(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    markAsDivider(line);
    // Only the thickness is fixed, so the layout stretches the line along its other side.
    if (vertical) {
        line->setFixedWidth(1);
    } else {
        line->setFixedHeight(1);
    }
    return line;
}

}  // namespace

// The order of the steps matters. The wiring connects widgets the build steps make, relayout and
// retranslate need the catalogue that subscribe creates, and retranslate comes last because it
// ends in a full refresh that reads the layout chosen by relayout. The selection takes its stock
// rule from the member business_, as the parameter has been moved from by then.
AddOrderItemsScreen::AddOrderItemsScreen(ProviderContainer& container, BusinessEntity business,
                                         SaleEntity sale, QWidget* parent)
    : QWidget(parent),
      container_(container),
      business_(std::move(business)),
      sale_(std::move(sale)),
      selection_(business_.blockSaleWhenOutOfStock) {
    setObjectName(QStringLiteral("addOrderItemsScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    buildPage(theme);
    buildContent(theme);
    page_->setBody(body_);

    wireSearch();
    wireGrid();
    wireSubmit();
    onLanguageChanged(this, [this] { retranslate(); });
    subscribe();
    relayout();
    retranslate();
}

// Sets up the frame and the first two pages of the body stack, loading and error; buildContent
// adds the third. The loading page goes in first, so it is the current one until refresh chooses
// another.
void AddOrderItemsScreen::buildPage(const AppTheme& theme) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(theme, this);
    // The sale number makes the title longer than a narrow bar in some languages.
    page_->setTitleWraps(true);
    root->addWidget(page_);
    body_ = new QStackedWidget(page_);
    loading_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loading_);
    // What is typed while the products load reaches the search once it shows.
    heldKeys_ = new HeldKeys(loading_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
}

// The left column takes all the spare width, while the panel gets a fixed one from relayout. The
// bottom bar and the panel are both built here whatever the window's size, so a resize only has to
// show one and hide the other.
void AddOrderItemsScreen::buildContent(const AppTheme& theme) {
    content_ = new QWidget(body_);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QWidget(content_);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(8);
    leftColumn->addWidget(buildSearchBar(theme, left));
    leftColumn->addWidget(buildGrid(theme, left), 1);
    leftColumn->addWidget(buildBottomBar(theme, left));
    row->addWidget(left, 1);

    divider_ = dividerLine(content_, true);
    row->addWidget(divider_);
    row->addWidget(buildPanel(theme, content_));
    body_->addWidget(content_);
}

QWidget* AddOrderItemsScreen::buildSearchBar(const AppTheme& theme, QWidget* parent) {
    const AppColorScheme& c = theme.colorScheme;
    auto* top = new QWidget(parent);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(16, 12, 16, 0);
    topColumn->setSpacing(8);
    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit(top);
    search_->setObjectName(QStringLiteral("addItemsSearch"));
    search_->addAction(appIcon(AppIcon::search, c.onSurfaceVariant, 20),
                       QLineEdit::LeadingPosition);
    // Our own clear button: the field's built-in one shows for a text of blanks too, and has
    // no tooltip.
    clearSearch_ = search_->addAction(appIcon(AppIcon::close, c.onSurfaceVariant, 20),
                                      QLineEdit::TrailingPosition);
    clearSearch_->setObjectName(QStringLiteral("addItemsSearchClear"));
    // The field starts empty, so there is nothing to clear yet; the handler in wireSearch shows
    // the button later.
    clearSearch_->setVisible(false);
    searchRow->addWidget(search_, 1);
    scan_ = new QToolButton(top);
    scan_->setObjectName(QStringLiteral("addItemsScan"));
    scan_->setIcon(appIcon(AppIcon::qrCodeScanner, c.onSecondaryContainer, 22));
    scan_->setFixedSize(44, 44);
    scan_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 12px; }"
                                        "QToolButton:focus { border: 2px solid %2; }")
                             .arg(c.secondaryContainer.name(), c.onSurface.name()));
    searchRow->addWidget(scan_);
    topColumn->addLayout(searchRow);
    topColumn->addWidget(buildChipRow(top));
    return top;
}

QWidget* AddOrderItemsScreen::buildChipRow(QWidget* parent) {
    chipScroll_ = new QScrollArea(parent);
    chipScroll_->setObjectName(QStringLiteral("addItemsChips"));
    chipScroll_->setFixedHeight(kChipRowHeight);
    chipScroll_->setFrameShape(QFrame::NoFrame);
    // The chips are the stops, not the row that scrolls them.
    chipScroll_->setFocusPolicy(Qt::NoFocus);
    // With both scroll bars hidden they take no height from the row, which is fixed and has room
    // for one line of chips only.
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setWidgetResizable(true);
    chipHost_ = new QWidget(chipScroll_);
    chipFlow_ = new FlowLayout(chipHost_, 8);
    // A second line of chips would fall outside the fixed height of the row, so they run on
    // sideways instead.
    chipFlow_->setWrapping(false);
    chipFlow_->setContentsMargins(0, 0, 0, 0);
    chipScroll_->setWidget(chipHost_);
    return chipScroll_;
}

QWidget* AddOrderItemsScreen::buildGrid(const AppTheme& theme, QWidget* parent) {
    gridStack_ = new QStackedWidget(parent);
    model_ = new ProductGridModel(this);
    // Given as a function, so the model can ask for the texts of the language in force instead of
    // holding on to those of the language the screen opened in.
    model_->setTexts([this]() -> const AppLocalizations& { return textsFor(this); });
    // The selection stays the one place where quantities are kept. The model asks it through these
    // two callbacks, and _changeQuantity calls picksChanged once an answer may differ.
    model_->setPicks(
        [this](const ProductEntity& product) { return selection_.quantityOf(product.id); },
        [this](const ProductEntity& product) { return selection_.canTakeOneMore(product); });
    grid_ = new CardGridView(gridStack_);
    grid_->setObjectName(QStringLiteral("addItemsGrid"));
    grid_->viewport()->setCursor(Qt::PointingHandCursor);
    grid_->setModel(model_);
    delegate_ = new OrderMenuItemDelegate(theme, grid_);
    grid_->setItemDelegate(delegate_);
    // The rule reads wide_, so relayout must set that before it has the cells measured again.
    grid_->setCellRule([this](int width) {
        // Columns by the width the grid itself gets; the card, not its cell, has the ratio.
        columns_ = orderProductGridColumns(grid_->width());
        // The width is shared evenly between the columns, but a card never gets narrower than 40,
        // even if the row then needs more than the width at hand.
        const int cell = std::max(40 + OrderMenuItemDelegate::kSpacing, width / columns_);
        // The ratio is width to height, so narrow windows get taller cards: a card 160 wide is 200
        // high in the wide layout (160 / 0.8) and 222 in the narrow one (160 / 0.72, rounded
        // down).
        const qreal ratio = wide_ ? 0.8 : 0.72;
        const int card = cell - OrderMenuItemDelegate::kSpacing;
        return QSize(cell, int(card / ratio) + OrderMenuItemDelegate::kSpacing);
    });
    // These margins mirror the cell rule: half the gap at each side and the whole gap below. A
    // change to one needs the same change in the other, or the shape no longer fits the card
    // inside its cell.
    grid_->setCardShape(
        QMarginsF(OrderMenuItemDelegate::kSpacing / 2.0, 0, OrderMenuItemDelegate::kSpacing / 2.0,
                  OrderMenuItemDelegate::kSpacing),
        14);
    gridStack_->addWidget(grid_);
    noMatch_ = makeLabel(theme, QString(), theme.textTheme.bodyLarge, gridStack_, Tone::muted);
    noMatch_->setObjectName(QStringLiteral("addItemsNoMatch"));
    noMatch_->setAlignment(Qt::AlignCenter);
    gridStack_->addWidget(noMatch_);
    return gridStack_;
}

// The narrow layout's way to submit. relayout and refresh both set its visibility, and it stays
// hidden while the products are loading or have failed.
QWidget* AddOrderItemsScreen::buildBottomBar(const AppTheme& theme, QWidget* parent) {
    bottomBar_ = new QWidget(parent);
    bottomBar_->setObjectName(QStringLiteral("addItemsBottomBar"));
    auto* barRow = new QHBoxLayout(bottomBar_);
    barRow->setContentsMargins(16, 16, 16, 16);
    barSubmit_ = submitButtonIn(theme, bottomBar_);
    barRow->addWidget(barSubmit_);
    return bottomBar_;
}

// The labels start empty: retranslate sets the title and the subtotal's caption, and refreshPanel
// sets the count, the amount and the submit text. The list has the stretch, so the total and the
// button stay at the bottom however few items are picked.
QWidget* AddOrderItemsScreen::buildPanel(const AppTheme& theme, QWidget* parent) {
    const AppColorScheme& c = theme.colorScheme;
    panel_ = new QWidget(parent);
    panel_->setObjectName(QStringLiteral("selectedOrderItemsPanel"));
    auto* panelColumn = new QVBoxLayout(panel_);
    panelColumn->setContentsMargins(16, 16, 16, 16);
    panelColumn->setSpacing(10);
    auto* head = new QHBoxLayout;
    auto* bag = new QLabel(panel_);
    bag->setPixmap(appIcon(AppIcon::shoppingBag, c.primary, 26).pixmap(26, 26));
    head->addWidget(bag, 0, Qt::AlignTop);
    auto* headTexts = new QVBoxLayout;
    panelTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, panel_);
    panelTitle_->setObjectName(QStringLiteral("selectedOrderItemsTitle"));
    panelTitle_->setFont(fontOf(theme.textTheme.titleMedium, true));
    headTexts->addWidget(panelTitle_);
    panelCount_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, panel_, Tone::muted);
    panelCount_->setObjectName(QStringLiteral("selectedOrderItemsCount"));
    headTexts->addWidget(panelCount_);
    head->addLayout(headTexts, 1);
    panelColumn->addLayout(head);
    panelColumn->addWidget(buildSelectedList(theme, panel_), 1);
    panelColumn->addWidget(dividerLine(panel_, false));
    auto* totalRow = new QHBoxLayout;
    subtotalLabel_ = makeLabel(theme, QString(), theme.textTheme.bodyLarge, panel_, Tone::muted);
    subtotalLabel_->setObjectName(QStringLiteral("selectedOrderItemsSubtotalLabel"));
    totalRow->addWidget(subtotalLabel_, 1);
    subtotal_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, panel_);
    subtotal_->setObjectName(QStringLiteral("selectedOrderItemsSubtotal"));
    subtotal_->setFont(fontOf(theme.textTheme.titleMedium, true));
    totalRow->addWidget(subtotal_);
    panelColumn->addLayout(totalRow);
    panelSubmit_ = submitButtonIn(theme, panel_);
    panelColumn->addWidget(panelSubmit_);
    return panel_;
}

QWidget* AddOrderItemsScreen::buildSelectedList(const AppTheme& theme, QWidget* parent) {
    auto* listScroll = new QScrollArea(parent);
    listScroll->setFrameShape(QFrame::NoFrame);
    // Its tiles' steps are the stops, not the list that scrolls them.
    listScroll->setFocusPolicy(Qt::NoFocus);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listHost = new QWidget(listScroll);
    auto* listColumn = new QVBoxLayout(listHost);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // The tiles get a layout of their own above the hint, so refreshPanel can replace them without
    // moving the hint or the stretch below it.
    selectedList_ = new QVBoxLayout;
    selectedList_->setSpacing(8);
    listColumn->addLayout(selectedList_);
    selectedEmpty_ = new QWidget(listHost);
    auto* emptyColumn = new QVBoxLayout(selectedEmpty_);
    auto* touch = new QLabel(selectedEmpty_);
    touch->setPixmap(appIcon(AppIcon::touchApp, theme.colorScheme.outline, 40).pixmap(40, 40));
    emptyColumn->addWidget(touch, 0, Qt::AlignHCenter);
    selectedEmptyText_ =
        makeLabel(theme, QString(), theme.textTheme.bodyMedium, selectedEmpty_, Tone::muted);
    selectedEmptyText_->setObjectName(QStringLiteral("selectedOrderItemsEmpty"));
    selectedEmptyText_->setAlignment(Qt::AlignCenter);
    // The German hint is wider than the panel; on one line it widened the list past its view.
    selectedEmptyText_->setWordWrap(true);
    emptyColumn->addWidget(selectedEmptyText_);
    listColumn->addWidget(selectedEmpty_);
    // Takes up the spare height, so a few tiles stay at the top instead of spreading over the
    // list.
    listColumn->addStretch(1);
    listScroll->setWidget(listHost);
    return listScroll;
}

// These connections are made before subscribe creates barcodes_, which is why each handler checks
// it first.
void AddOrderItemsScreen::wireSearch() {
    connect(clearSearch_, &QAction::triggered, search_, &QLineEdit::clear);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clearSearch_->setVisible(!text.trimmed().isEmpty());
        if (barcodes_) barcodes_->textChanged(text);
    });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (barcodes_) barcodes_->entered();
    });
    // The barcode entry is asked first about a Tab press, since some scanners end a code with Tab;
    // if it takes the press, the focus stays in the search for the next code.
    keepTabWhen(search_, [this] { return barcodes_ && barcodes_->tabPressed(); });
    connect(scan_, &QToolButton::clicked, this, &AddOrderItemsScreen::openScanScreen);
}

void AddOrderItemsScreen::wireGrid() {
    connect(grid_, &CardGridView::cardClicked, this, &AddOrderItemsScreen::cardClicked);
    connect(grid_, &CardGridView::cardStepped, this, [this](const QModelIndex& index, int step) {
        if (!index.isValid()) return;
        // A copy, not a reference: the change that follows goes back into the model this product
        // came from.
        const ProductEntity product = model_->productAt(index.row());
        // A unit past the cap is refused with its warning, as from a scan.
        if (step > 0 || selection_.quantityOf(product.id) != 0) _changeQuantity(product, step);
    });
}

// Both buttons share one handler, and the submitting_ flag it checks is shared as well, so
// switching layout during a write cannot start a second one.
void AddOrderItemsScreen::wireSubmit() {
    connect(panelSubmit_, &QPushButton::clicked, this, &AddOrderItemsScreen::_submit);
    connect(barSubmit_, &QPushButton::clicked, this, &AddOrderItemsScreen::_submit);
}

void AddOrderItemsScreen::retranslate() {
    const AppLocalizations& t = textsFor(this);
    showTitle();
    search_->setPlaceholderText(t.searchNameSkuBarcode());
    scan_->setToolTip(t.scanBarcode());
    clearSearch_->setToolTip(t.clear());
    clearSearch_->setText(t.clear());
    noMatch_->setText(t.noProductsMatchSearch());
    panelTitle_->setText(t.currentOrder());
    selectedEmptyText_->setText(t.tapProductToAdd());
    subtotalLabel_->setText(t.subtotal());
    // The "all" chip, the item count and the submit labels hold translated text but are set by the
    // refresh methods, so a change of language has to run them too.
    refresh();
}

void AddOrderItemsScreen::subscribe() {
    using Categories = AsyncValue<std::vector<CategoryEntity>>;
    // Created before anything is listened to: the callbacks below and every refresh read it
    // without a null check.
    catalogue_ = new CatalogueModel(CatalogueRules::forOrderItems(), this);
    // A barcode, or Enter on a search with one match, adds a unit whether or not the cap
    // lets it: the cap's warning says why it did not.
    barcodes_ = new BarcodeEntry(
        catalogue_,
        {.text = [this] { return search_->text(); },
         .setText = [this](const QString& text) { search_->setText(text); }},
        {.barcode = [this](const ProductEntity& product) { _changeQuantity(product, +1); },
         .enter = [this](const ProductEntity& product) { _changeQuantity(product, +1); },
         .filter = [this] { refreshGrid(); }},
        this);
    // A change of the catalogue redraws the whole screen, unlike the updated signal below, which
    // names the rows that changed.
    connect(catalogue_, &CatalogueModel::changed, this, [this] { refresh(); });
    // The cards of the first page show while the whole list is read.
    readCatalogueFirstPage(container_, business_.id, catalogue_, {});
    // A sale elsewhere changes the stock of a few products: their cards (whose "+" follows
    // the stock) are painted again, the rest of the grid stays.
    connect(catalogue_, &CatalogueModel::updated, this, [this](const std::vector<int>& changed) {
        model_->updateProducts(catalogue_->shared(), changed);
        refresh();
    });
    const auto& products = productsForBusinessProvider(business_.id);
    const auto takeProducts = [this] {
        // A good list goes to the catalogue, whose signals then bring the redraw. Loading or an
        // error leaves the catalogue as it is and refreshes directly, so the right page shows. An
        // error counts even if an earlier value is still held.
        if (products_.hasValue() && !products_.hasError()) {
            catalogue_->setProducts(products_.value());
        } else {
            refresh();
        }
    };
    productsSubscription_ = listenInto(container_, products, products_, takeProducts);
    const auto& categories = categoriesForBusinessProvider(business_.id);
    auto take = [this](const Categories& value) {
        // Categories that are loading or failed count as none: the chip row hides, but the
        // products can still be searched and picked.
        catalogue_->setCategories(
            value.hasValue() && !value.hasError() ? value.value() : std::vector<CategoryEntity>{});
    };
    categoriesSubscription_ = container_.listen(
        categories, [take](const Categories*, const Categories& next) { take(next); });
    // The listener above takes the values still to come; the one already there is read once by
    // hand.
    take(container_.read(categories));
    // products_ may hold a list by now, so that is handed over as well rather than waiting for the
    // next change.
    if (products_.hasValue() && !products_.hasError()) catalogue_->setProducts(products_.value());
}

QWidget* AddOrderItemsScreen::currentBodyPage() const { return body_->currentWidget(); }

// The button of the layout in force; the other one exists too but is hidden.
BusyButton* AddOrderItemsScreen::submitButton() const { return wide_ ? panelSubmit_ : barSubmit_; }

QList<QString> AddOrderItemsScreen::shownNames() const {
    QList<QString> names;
    for (int row = 0; row < model_->rowCount(); ++row) names << model_->productAt(row).name;
    return names;
}

// The first page of cards is enough to show the grid before the full list has arrived. An error
// comes first, though: it hides the cards even if the catalogue still holds some.
bool AddOrderItemsScreen::showsProducts() const {
    if (products_.hasError()) return false;
    return products_.hasValue() || catalogue_->hasProducts();
}

// Chooses the page of the body, then redraws the content from the catalogue and the selection.
// While loading or after an error it returns early, so the parts of the content keep their last
// state until products can be shown.
void AddOrderItemsScreen::refresh() {
    if (!showsProducts()) {
        bottomBar_->setVisible(false);
        if (!products_.hasError()) {
            body_->setCurrentWidget(loading_);
            return;
        }
        const QString businessId = business_.id;
        // The retry drops the provider's failed result so that the products are read again; the
        // subscription then leads back here with the outcome.
        errorHost_->showError(
            container_.read(appThemeProvider), userFacingErrorText(products_.error()),
            [this, businessId] { container_.invalidate(productsForBusinessProvider(businessId)); },
            QStringLiteral("addItemsErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    // Noted before the page is switched: the keys typed during loading go to the search only when
    // the content first appears, not at each later refresh. They are handed over last, once the
    // grid they filter has been drawn.
    const bool appears = body_->currentWidget() != content_;
    body_->setCurrentWidget(content_);
    bottomBar_->setVisible(!wide_);
    refreshChips();
    refreshGrid();
    refreshPanel();
    refreshSubmit();
    if (appears) heldKeys_->handTo(search_);
}

void AddOrderItemsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Typing starts a search (or a scan) as soon as the page is open.
    QPointer<AddOrderItemsScreen> guard(this);
    // The focus waits for the next turn of the event loop, and by then the page may be hidden or
    // gone, hence the checks.
    QTimer::singleShot(0, this, [guard] {
        if (!guard || !guard->isVisible()) return;
        // While loading, the focus goes to the loading page, where heldKeys_ collects what is
        // typed. On the error page the search is the target but is not visible, so the focus stays
        // where it is.
        QWidget* target =
            guard->body_->currentWidget() == guard->loading_ ? guard->loading_ : guard->search_;
        if (target->isVisible()) target->setFocus(Qt::OtherFocusReason);
    });
}

void AddOrderItemsScreen::refreshChips() {
    const std::vector<CategoryEntity>& listed = catalogue_->shownCategories();
    const std::optional<QString> inForce = catalogue_->effectiveCategory();
    chipScroll_->setVisible(!listed.empty());
    // The chips stay while they show the same categories: the one chosen from the keyboard
    // keeps the focus.
    QStringList shape{textsFor(this).all()};
    // Each chip counts by id and name, so a renamed category rebuilds the row too. The "all" text
    // comes first in the list, which makes a change of language rebuild it as well.
    for (const CategoryEntity& category : listed)
        shape << category.id + QLatin1Char('|') + category.name;
    if (shape != chipShape_) {
        chipShape_ = shape;
        // A chip may be the sender of the click that got here.
        for (QPushButton* chip : chipButtons_) {
            chipFlow_->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
        chipButtons_.clear();
        // Tab goes from the search row along the chips to the cards.
        QWidget* before = scan_;
        auto addChip = [&](const QString& text, std::optional<QString> id) {
            auto* chip = new QPushButton(text, chipHost_);
            chip->setObjectName(QStringLiteral("addItemsChip"));
            chip->setCheckable(true);
            // The "all" chip carries an empty id, which the loop at the end reads back as no
            // category.
            chip->setProperty("categoryId", id ? *id : QString());
            setButtonVariant(chip, AppButtonVariant::chip);
            chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            pressOnEnter(chip);
            connect(chip, &QPushButton::clicked, this, [this, id] {
                catalogue_->selectCategory(id);
                refresh();
            });
            chipFlow_->addWidget(chip);
            QWidget::setTabOrder(before, chip);
            before = chip;
            chipButtons_ << chip;
        };
        // Without categories there would be nothing to choose between, so not even the "all" chip
        // is made.
        if (!listed.empty()) {
            addChip(textsFor(this).all(), std::nullopt);
            for (const CategoryEntity& category : listed) addChip(category.name, category.id);
        }
    }
    // Runs at each refresh, rebuilt or not, because a click flips a checkable chip by itself. The
    // catalogue has the last word: with category "c1" in force the chip of that id is checked and
    // "all" is not; with none in force only "all" is.
    for (QPushButton* chip : chipButtons_) {
        const QString id = chip->property("categoryId").toString();
        chip->setChecked(id.isEmpty() ? !inForce : inForce == id);
    }
}

void AddOrderItemsScreen::refreshGrid() {
    // The search text has to be set before the rows are asked for, since they are the result of
    // that search within the chosen category.
    catalogue_->setSearchText(search_->text());
    std::vector<int> rows = catalogue_->visibleRows();
    gridStack_->setCurrentWidget(rows.empty() ? static_cast<QWidget*>(noMatch_) : grid_);
    model_->setCurrency(business_.currency);
    model_->setCategories(catalogue_->categories());
    // The rows are indexes into the shared product list, so the two are replaced together. The
    // emptiness test above has to come first, as the rows are moved away here.
    model_->setRows(catalogue_->shared(), std::move(rows));
}

void AddOrderItemsScreen::cardClicked(const QModelIndex& index, const QPoint& inCell) {
    if (!index.isValid()) return;
    const ProductEntity product = model_->productAt(index.row());
    const QRect cell = grid_->visualRect(index);
    // The click comes relative to its cell and is turned back into the grid's coordinates: a cell
    // at (200, 100) clicked at (10, 20) gives (210, 120). The name and the quantity go along
    // because the delegate finds the parts for this very card.
    switch (delegate_->partAt(cell, cell.topLeft() + inCell, grid_->font(),
                              grid_->layoutDirection(), product.name,
                              selection_.quantityOf(product.id))) {
        case OrderMenuItemDelegate::Part::minus:
            if (selection_.quantityOf(product.id) != 0) _changeQuantity(product, -1);
            return;
        case OrderMenuItemDelegate::Part::plus:
        case OrderMenuItemDelegate::Part::card:
            // A tap on a card already at its cap does nothing and shows no warning, unlike a
            // barcode or a step from cardStepped, which goes on to _changeQuantity and is refused
            // there.
            if (selection_.canTakeOneMore(product)) _changeQuantity(product, +1);
            return;
    }
}

// Rebuilds the tiles from the selection and adds up the totals on the way, then sets the text of
// both submit buttons, whichever is shown, so a resize needs no redraw.
void AddOrderItemsScreen::refreshPanel() {
    const AppLocalizations& t = textsFor(this);
    for (QWidget* tile : selectedTiles_) delete tile;
    selectedTiles_.clear();
    const AppTheme theme = container_.read(appThemeProvider);
    int64_t units = 0;
    int64_t subtotalMinor = 0;
    QWidget* host = selectedEmpty_->parentWidget();
    // Tab goes from the cards along the picked dishes' steps to the panel's submit.
    QWidget* before = grid_;
    // Walking the catalogue rather than the picks keeps the tiles in the catalogue's order, so a
    // tile does not jump when its quantity changes.
    for (const ProductEntity& product : catalogue_->products()) {
        const int64_t quantity = selection_.quantityOf(product.id);
        if (quantity <= 0) continue;
        units += quantity;
        const CartLine line{product.id, product.name, product.price, quantity};
        // Summed in whole minor units, since adding doubles drifts: 0.10 and 0.20 become 10 + 20 =
        // 30 and show as 0.30, where the doubles would give slightly more than 0.3.
        subtotalMinor += line.lineTotalMinor();
        auto* tile = new QFrame(host);
        tile->setObjectName(QStringLiteral("selectedOrderItemTile"));
        markAsCard(tile);
        auto* tileRow = new QHBoxLayout(tile);
        tileRow->setContentsMargins(12, 8, 8, 8);
        auto* texts = new QVBoxLayout;
        auto* name = new ElidedLinesLabel(2, tile);
        name->setFont(theme.textTheme.titleSmall.font(name->font()));
        setTone(name, Tone::normal, theme);
        name->setObjectName(QStringLiteral("selectedOrderItemName"));
        name->setFullText(product.name);
        texts->addWidget(name);
        auto* total = makeLabel(theme, formatMoney(business_.currency, line.lineTotal()),
                                theme.textTheme.bodySmall, tile, Tone::muted);
        total->setObjectName(QStringLiteral("selectedOrderItemTotal"));
        alignByLayoutDirection(total);
        texts->addWidget(total);
        tileRow->addLayout(texts, 1);
        auto* minus =
            stepButton(theme.colorScheme, AppIcon::remove, "selectedOrderItemMinus", tile);
        auto* count = makeLabel(theme, QString::number(quantity), theme.textTheme.titleSmall, tile);
        count->setObjectName(QStringLiteral("selectedOrderItemQuantity"));
        auto* plus = stepButton(theme.colorScheme, AppIcon::add, "selectedOrderItemPlus", tile);
        // Only the plus can be switched off. The minus is possible on every tile, as a tile exists
        // only from quantity 1 up, and a step from 1 to 0 removes it.
        plus->setEnabled(selection_.canTakeOneMore(product));
        tileRow->addWidget(minus);
        tileRow->addWidget(count);
        tileRow->addWidget(plus);
        QWidget::setTabOrder(before, minus);
        QWidget::setTabOrder(minus, plus);
        before = plus;
        // The product is captured by value: the loop's reference points into the catalogue's list,
        // which may be replaced while the tile is still shown.
        connect(minus, &QToolButton::clicked, this,
                [this, product] { _changeQuantity(product, -1); });
        connect(plus, &QToolButton::clicked, this,
                [this, product] { _changeQuantity(product, +1); });
        selectedList_->addWidget(tile);
        selectedTiles_ << tile;
    }
    // With nothing picked this links the grid straight to the submit button.
    QWidget::setTabOrder(before, panelSubmit_);
    selectedEmpty_->setVisible(selectedTiles_.isEmpty());
    panelCount_->setText(selectedTiles_.isEmpty() ? t.noItemsYet() : t.itemsSelected(int(units)));
    subtotal_->setText(formatMoney(business_.currency, fromMinorUnits(subtotalMinor)));
    panelSubmit_->setIdle(
        t.addSelectedItems(int(units)),
        appIcon(AppIcon::soupKitchen, container_.read(appThemeProvider).colorScheme.onPrimary, 18));
    barSubmit_->setIdle(
        t.addSelectedItems(int(selection_.units())),
        appIcon(AppIcon::soupKitchen, container_.read(appThemeProvider).colorScheme.onPrimary, 18));
}

void AddOrderItemsScreen::refreshSubmit() {
    // Until the whole list is in, a pick cannot yet be priced against it.
    const bool enabled = selection_.units() > 0 && !submitting_ && products_.hasValue();
    // Both buttons follow the state, because a resize during a write can bring up the one that was
    // hidden.
    for (BusyButton* button : {panelSubmit_, barSubmit_}) {
        button->setBusy(submitting_);
        button->setEnabled(enabled);
    }
}

void AddOrderItemsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void AddOrderItemsScreen::showTitle() {
    // A Latin sale number in an Arabic title keeps its own order.
    page_->setTitle(
        textsFor(this).addItemsToOrder(isolateLeftToRight(layoutDirection(), sale_.saleNumber)));
}

void AddOrderItemsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The title isolates the sale number according to the layout direction, so it is built again
    // when the direction changes, even if the language does not.
    if (event->type() == QEvent::LayoutDirectionChange) showTitle();
}

void AddOrderItemsScreen::relayout() {
    // Measures the window and not this widget, so the breakpoints do not depend on how much of the
    // window the page is given.
    const int windowWidth = window()->width();
    wide_ = windowWidth >= kWideWindow;
    panel_->setVisible(wide_);
    divider_->setVisible(wide_);
    // From 1200 the panel is 360 wide, below that 320: a window of 1000 leaves the grid about 680.
    panel_->setFixedWidth(windowWidth >= 1200 ? 360 : 320);
    // The same condition as in refresh, so a resize during loading or on the error page does not
    // bring the bar up.
    bottomBar_->setVisible(!wide_ && showsProducts());
    // The outer margins less the half gap each cell keeps at its sides and the gap below it.
    const int side = (wide_ ? 20 : 16) - OrderMenuItemDelegate::kSpacing / 2;
    grid_->setMargins(QMargins(side, 4, side, 20 - OrderMenuItemDelegate::kSpacing));
    grid_->updateCells();
}

// The selection decides whether the step is possible, and the result decides what is redrawn. A
// change repaints the cards through the model and rebuilds the panel, without filtering the grid
// again; a refusal leaves the picks as they were and tells how many are in stock.
void AddOrderItemsScreen::_changeQuantity(const ProductEntity& product, int delta) {
    switch (selection_.change(product, delta)) {
        case OrderItemsSelection::Change::unchanged:
            return;
        case OrderItemsSelection::Change::refusedByStock:
            AppSnackBar::warning(this, container_,
                                 textsFor(this).maximumQuantityAvailableStock(product.stockQty));
            return;
        case OrderItemsSelection::Change::changed:
            model_->picksChanged();
            refreshPanel();
            refreshSubmit();
            return;
    }
}

void AddOrderItemsScreen::_submit() {
    // Repeats the conditions under which the button is enabled, so a click that still gets through
    // while a write runs, or before the full list is in, does nothing.
    if (selection_.isEmpty() || submitting_ || !products_.hasValue()) return;
    // The lines are made from the full product list and not from the first page the catalogue may
    // have shown. If that leaves no lines, nothing is written and the screen stays open.
    std::vector<CartLine> lines = selection_.lines(products_.value().toVector());
    if (lines.empty()) return;
    // Set before the write starts, so a second click ends at the check above and the items are not
    // added twice.
    submitting_ = true;
    refreshSubmit();
    std::optional<QString> userId;
    // Without a signed-in staff member the id stays empty and the items are still written.
    if (const auto staff = container_.read(authSessionProvider)) userId = staff->id;
    // Captures the locals by reference and moves the lines out, so it has to run before this
    // method returns, and only once.
    const QFuture<void> write = futureOf([&] {
        return container_.read(salesRepositoryProvider)
            ->addItemsToOpenOrder(business_.blockSaleWhenOutOfStock, business_.id, std::move(lines),
                                  sale_.id, userId);
    });
    // The screen can be closed while the write runs, so the callback checks this pointer before it
    // touches anything.
    QPointer<AddOrderItemsScreen> self(this);
    whenFinished(write, this, [self](QFuture<void> done) {
        if (!self) return;
        try {
            // The future is already finished, so this does not block; it is here to rethrow a
            // failed write's exception, which leads to the catch below.
            done.waitForFinished();
            AppSnackBar::success(self, self->container_, textsFor(self).itemsAddedToOrder());
            self->succeeded_ = true;
            self->submitting_ = false;
            // Emitted before close, so the opener has stored the result by the time its callback
            // for the closed page asks for it.
            emit self->finished(true);
            self->close();
            return;
        } catch (...) {
            // A failure keeps the screen open with the picks as they were, so the same order can
            // be sent again.
            AppSnackBar::error(
                self, self->container_,
                textsFor(self).unexpectedError(userFacingErrorText(std::current_exception())));
        }
        // Reached only after a failure, since success returns above; it makes the submit button
        // usable again.
        self->submitting_ = false;
        self->refreshSubmit();
    });
}

void AddOrderItemsScreen::openScanScreen() {
    // The camera page returns counts to merge on a device with a camera; this one has none,
    // and its page closes without a result.
    pushPage(this, new OrderItemsBarcodeScanScreen(container_.read(appThemeProvider)));
}

// A page with nothing but a title and a message that scanning needs a camera. It has no result to
// report.
OrderItemsBarcodeScanScreen::OrderItemsBarcodeScanScreen(const AppTheme& theme, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("orderItemsBarcodeScanScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* page = new ManagementPage(theme, this);
    root->addWidget(page);
    auto* message =
        makeCentredMessage(theme, QString(), page, QStringLiteral("orderItemsScanMessage"));
    message->setContentsMargins(24, 24, 24, 24);
    page->setBody(message);
    // Used for the first texts and again for each change of language; the message is created empty
    // and gets its text only here.
    const auto retranslate = [page, message, this] {
        const AppLocalizations& t = textsFor(this);
        page->setTitle(t.scanBarcode());
        message->setText(t.barcodeNeedsCameraDevice());
    };
    onLanguageChanged(this, retranslate);
    retranslate();
}

void openAddOrderItemsScreen(QWidget* from, ProviderContainer& container,
                             const BusinessEntity& business, const SaleEntity& sale,
                             std::function<void(bool)> onClosed) {
    auto* screen = new AddOrderItemsScreen(container, business, sale);
    // Starts as false, so leaving the page without a successful submit reports false. It is shared
    // by the two lambdas because this function has returned long before the page closes.
    auto result = std::make_shared<bool>(false);
    QObject::connect(screen, &AddOrderItemsScreen::finished, screen,
                     [result](bool ok) { *result = ok; });
    // The caller hears back once, when the page has closed, and may pass an empty function if it
    // does not need the result.
    pushPage(from, screen, [result, onClosed] {
        if (onClosed) onClosed(*result);
    });
}
