/*
 * Shows the products of the current business as a searchable, filterable grid, with editing,
 * availability, restocking and import/export. Provider values land in products_ and categories_,
 * go on to the catalogue model, which picks the visible rows, and from there to the grid's own
 * model. Whatever changes, showBody decides again between error, loading, empty and content, and
 * only content refreshes the chips and the grid. The constructor builds every widget first, mostly
 * without text; retranslate fills in the words. Callbacks that outlive their call copy the ids or
 * products they need, since the lists can be replaced meanwhile.
 */
#include "features/products/presentation/products_list_screen.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/future_of.h"
#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/utils/when_finished.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/products/domain/catalogue_model.h"
#include "features/products/domain/csv/product_stock_export.h"
#include "features/products/presentation/product_csv_actions.h"
#include "features/products/presentation/product_csv_menu.h"
#include "features/products/presentation/product_form_screen.h"
#include "features/products/presentation/product_list_grid.h"
#include "features/products/presentation/stock_pages.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/products/providers/products_stream_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_error_host.h"
#include "shared/app_error_panel.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/catalogue_icons.h"
#include "shared/category_icon.h"
#include "shared/circular_progress_indicator.h"
#include "shared/count_pill.h"
#include "shared/layout_breakpoints.h"
#include "shared/management_page.h"
#include "shared/menu_in_window.h"
#include "shared/pos_chip.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

constexpr int kChipBarHeight = 48;

// The title and line labels come back through the out-parameters with no text, for the caller to
// fill. `title` must point to a variable, while a null `line` leaves the second label out.
QWidget* centredMessage(const AppTheme& theme, QWidget* parent, const QString& name,
                        CatalogueIcon icon, bool tinted, QLabel** title, QLabel** line) {
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* mark = new QLabel(page);
    mark->setAlignment(Qt::AlignCenter);
    const int size = tinted ? 40 : 56;
    mark->setPixmap(catalogueIcon(icon, theme.colorScheme.primary, size).pixmap(size, size));
    // The 88 px box with a 44 px radius makes a full circle, and the 40 px icon centred in it
    // keeps 24 px free on each side.
    if (tinted) {
        mark->setFixedSize(88, 88);
        mark->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 44px;")
                .arg(withOpacity(theme.colorScheme.primary, 0.12).name(QColor::HexArgb)));
    }
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    *title = makeLabel(theme, QString(), theme.textTheme.titleLarge, page);
    (*title)->setFont(fontOf(theme.textTheme.titleLarge, true));
    (*title)->setAlignment(Qt::AlignCenter);
    layout->addWidget(*title);
    if (line) {
        *line = makeLabel(theme, QString(), theme.textTheme.bodyMedium, page, Tone::muted);
        (*line)->setAlignment(Qt::AlignCenter);
        (*line)->setWordWrap(true);
        layout->addWidget(*line);
    }
    // This stretch balances the one at the top, which holds the block in the vertical middle.
    layout->addStretch();
    return page;
}

}  // namespace

ProductsListScreen::ProductsListScreen(ProviderContainer& container, QWidget* parent,
                                       std::shared_ptr<ProductCsvActions> csvActions,
                                       ProductFormServices formServices,
                                       ProductStockScreens stockScreens)
    : ListPage(container, QStringLiteral("products"), parent),
      container_(container),
      csvActions_(csvActions ? std::move(csvActions) : defaultProductCsvActions(container)),
      formServices_(formServices.withDefaults()),
      stockScreens_(std::move(stockScreens)) {
    setObjectName(QStringLiteral("productsListScreen"));
    const AppLocalizations& t = textsFor(parent);
    const AppTheme theme = container_.read(appThemeProvider);
    restaurant_ = container_.read(appConfigProvider).isRestaurant();

    catalogueModel_ = new CatalogueModel(CatalogueRules::forProducts(), this);
    // Long lists are indexed in the background, so setProducts can return before the model holds
    // them. This signal brings the screen back to refreshBody, which would otherwise stay on its
    // loading state.
    connect(catalogueModel_, &CatalogueModel::changed, this, [this] { showBody(); });
    buildNoBusinessPage(t, theme);
    buildAppBar(t, theme);
    buildEmptyPage(t, theme);
    // Made before the toolbar, chip bar and grid builders run, because each of them uses it as the
    // parent of its widgets.
    catalogue_ = new QWidget(this);
    auto* catalogue = new QVBoxLayout(catalogue_);
    catalogue->setContentsMargins(0, 0, 0, 0);
    catalogue->setSpacing(0);
    buildToolbar(t, theme, catalogue);
    buildChipBar(catalogue);
    buildGrid(theme, catalogue);
    setContent(catalogue_);
    buildAddButton(t, theme.colorScheme);

    refreshOn(effectiveBusinessIdProvider);
    refreshOn(effectiveBusinessProvider);
    // The callbacks reach into widgets from all the builders above, so they are handed over last,
    // when those widgets exist.
    setFlow({
        [this] {
            // Besides answering the gate, this stores business_, which showBody checks and which
            // supplies the currency for the grid and the PDF export.
            business_ = container_.read(effectiveBusinessProvider);
            const std::optional<QString> id = container_.read(effectiveBusinessIdProvider);
            // The gate opens only when both the business and its id are there; an id whose
            // business has not been read yet still counts as no business.
            return business_ && id ? ListGate::open(*id) : ListGate::noBusiness();
        },
        [this](const AppLocalizations& t) { retranslate(t); },
        [this](const std::optional<QString>& id) { subscribeBusiness(id); },
        [this] { showBody(); },
    });
}

void ProductsListScreen::buildNoBusinessPage(const AppLocalizations&, const AppTheme& theme) {
    QLabel* title = nullptr;
    QLabel* line = nullptr;
    noBusinessPage_ = centredMessage(theme, this, QStringLiteral("productsNoBusiness"),
                                     CatalogueIcon::store, false, &title, &line);
    noBusinessTitle_ = title;
    noBusinessLine_ = line;
    setNoBusinessNotice(noBusinessPage_, ListNoticePlace::screen);
}

// "Products" over "Your products"; import/export, account, Restock.
void ProductsListScreen::buildAppBar(const AppLocalizations& t, const AppTheme& theme) {
    const AppColorScheme& c = theme.colorScheme;
    ManagementPage* bar = page();
    // A destination of its own: nothing to go back to.
    bar->backButton()->hide();
    buildRefreshButton(t, c, bar);
    buildImportExportMenu(t, c, bar);
    bar->addTrailing(new AppBarAccountSlot(bar));
    restock_ = new QPushButton(buttonLabel(t.restock()), bar);
    restock_->setObjectName(QStringLiteral("productsRestock"));
    setButtonVariant(restock_, AppButtonVariant::tonal);
    connect(restock_, &QPushButton::clicked, this,
            [this] { openStockAdjustmentScreen(this, container_, stockScreens_); });
    bar->addTrailing(restock_);
}

void ProductsListScreen::buildRefreshButton(const AppLocalizations&, const AppColorScheme& c,
                                            ManagementPage* bar) {
    // Pull to refresh, for a pointer and a keyboard: the button and F5 read both lists again.
    refreshButton_ = new QToolButton(bar);
    refreshButton_->setObjectName(QStringLiteral("productsRefreshButton"));
    refreshButton_->setAutoRaise(true);
    refreshButton_->setIcon(appIcon(AppIcon::refresh, c.onSurfaceVariant, 20));
    refreshButton_->setIconSize(QSize(20, 20));
    connect(refreshButton_, &QToolButton::clicked, this, &ProductsListScreen::reload);
    bar->addTrailing(refreshButton_);
    // A QShortcut works for the whole window by default, so the key reloads wherever the focus is
    // in it, the search field included.
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, &ProductsListScreen::reload);
}

void ProductsListScreen::buildImportExportMenu(const AppLocalizations& t, const AppColorScheme& c,
                                               ManagementPage* bar) {
    importExport_ = new QToolButton(bar);
    importExport_->setObjectName(QStringLiteral("productsImportExport"));
    importExport_->setAutoRaise(true);
    importExport_->setIcon(catalogueIcon(CatalogueIcon::share, c.onSurface, 22));
    importExport_->setIconSize(QSize(22, 22));
    // One click opens the menu at once; the button has no action of its own.
    importExport_->setPopupMode(QToolButton::InstantPopup);
    csvMenu_ = new QMenu(importExport_);
    csvMenu_->setObjectName(QStringLiteral("productsImportExportMenu"));
    struct Entry {
        CsvAction action;
        QString label;
        CatalogueIcon icon;
        const char* name;
    };
    // retranslate renames these entries by index, so its list of labels must keep this same order.
    const Entry entries[] = {
        {CsvAction::exportPdf, t.exportStockPdf(), CatalogueIcon::pdf, "csvExportPdf"},
        {CsvAction::exportCsv, t.exportCsv(), CatalogueIcon::table, "csvExportCsv"},
        {CsvAction::downloadTemplate, t.downloadTemplate(), CatalogueIcon::download,
         "csvDownloadTemplate"},
        {CsvAction::importCsv, t.importCsv(), CatalogueIcon::upload, "csvImportCsv"},
    };
    for (const Entry& entry : entries) {
        // The separator sets the two exports apart from the template and the import.
        if (entry.action == CsvAction::downloadTemplate) csvMenu_->addSeparator();
        QAction* action = csvMenu_->addAction(catalogueIcon(entry.icon, c.onSurface, 20),
                                              buttonLabel(entry.label));
        csvMenuEntries_.push_back(action);
        action->setObjectName(QString::fromLatin1(entry.name));
        if (entry.action == CsvAction::importCsv) disableWhileProductImportRuns(action, container_);
        // Copied because `entries` is a local array that is gone by the time a menu entry is
        // triggered.
        const CsvAction which = entry.action;
        connect(action, &QAction::triggered, this, [this, which] { runCsvAction(which); });
    }
    importExport_->setMenu(csvMenu_);
    keepMenuInsideWindow(csvMenu_, importExport_);
    bar->addTrailing(importExport_);
}

void ProductsListScreen::buildEmptyPage(const AppLocalizations&, const AppTheme& theme) {
    QLabel* title = nullptr;
    QLabel* line = nullptr;
    emptyPage_ = centredMessage(theme, this, QStringLiteral("productsEmpty"),
                                CatalogueIcon::inventory, true, &title, &line);
    emptyTitle_ = title;
    emptyLine_ = line;
    setEmpty(emptyPage_);
}

// The search field and the count pill (beside it from 600 px, else below).
void ProductsListScreen::buildToolbar(const AppLocalizations&, const AppTheme& theme,
                                      QVBoxLayout* catalogue) {
    const AppColorScheme& c = theme.colorScheme;
    toolbar_ = new QWidget(catalogue_);
    toolbar_->setObjectName(QStringLiteral("productsToolbar"));
    toolbarLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, toolbar_);
    toolbarLayout_->setSpacing(10);
    search_ = new QLineEdit(toolbar_);
    search_->setObjectName(QStringLiteral("productsSearchField"));
    search_->setMinimumHeight(44);
    search_->addAction(catalogueIcon(CatalogueIcon::search, c.onSurfaceVariant, 20),
                       QLineEdit::LeadingPosition);
    clearAction_ = search_->addAction(catalogueIcon(CatalogueIcon::close, c.onSurfaceVariant, 20),
                                      QLineEdit::TrailingPosition);
    clearAction_->setObjectName(QStringLiteral("productsSearchClear"));
    // Hidden at first because the field is empty; refreshGrid shows it as soon as there is text,
    // spaces included.
    clearAction_->setVisible(false);
    connect(clearAction_, &QAction::triggered, this, [this] { search_->clear(); });
    // Typing and the clear action both arrive through this signal, so the grid is filtered again
    // in one place.
    connect(search_, &QLineEdit::textChanged, this, [this] { refreshGrid(); });
    toolbarLayout_->addWidget(search_, 1);
    countPill_ = makeCountPill(theme, QStringLiteral("productsCount"), toolbar_);
    toolbarLayout_->addWidget(countPill_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    catalogue->addWidget(toolbar_);
}

void ProductsListScreen::buildChipBar(QVBoxLayout* catalogue) {
    chipScroll_ = new QScrollArea(catalogue_);
    chipScroll_->setObjectName(QStringLiteral("productsChipScroll"));
    chipScroll_->setFrameShape(QFrame::NoFrame);
    // The chips are the stops, not the row that scrolls them.
    chipScroll_->setFocusPolicy(Qt::NoFocus);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the row grow to the width of the area when the chips are few; it scrolls only when they
    // need more than that.
    chipScroll_->setWidgetResizable(true);
    chipScroll_->setFixedHeight(kChipBarHeight);
    // Chips wider than the window scroll: the scroll bar then goes below the 48 px row
    // instead of into it, so no chip is cut at the bottom.
    connect(chipScroll_->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) {
                // A maximum of 0 means that everything fits and the height stays 48. With a
                // maximum above 0 and a scroll bar 14 px high, for example, the area becomes 62 px
                // and the row keeps its 48.
                chipScroll_->setFixedHeight(
                    kChipBarHeight +
                    (max > 0 ? chipScroll_->horizontalScrollBar()->sizeHint().height() : 0));
            });
    chipRow_ = new QWidget(chipScroll_);
    chipRow_->setObjectName(QStringLiteral("productsChipRow"));
    auto* chips = new QHBoxLayout(chipRow_);
    // The 6 px above and below leave 36 of the 48 px for a chip. relayout replaces the side
    // margins later and must repeat these two.
    chips->setContentsMargins(0, 6, 0, 6);
    chips->setSpacing(8);
    chipScroll_->setWidget(chipRow_);
    catalogue->addWidget(chipScroll_);
}

void ProductsListScreen::buildGrid(const AppTheme& theme, QVBoxLayout* catalogue) {
    gridStack_ = new QStackedWidget(catalogue_);
    model_ = new ProductListModel(this);
    ProductListGridView::Callbacks callbacks;
    callbacks.tap = [this](const ProductEntity& p) { openProductForm(p.id); };
    callbacks.availability = [this](const ProductEntity& p, bool value) {
        setAvailability(p, value);
    };
    callbacks.menu = [this](const ProductEntity& p, const QPoint& at) { showCardMenu(p, at); };
    grid_ = new ProductListGridView(theme, model_, std::move(callbacks), gridStack_);
    // The grid has to be added first: refreshGrid reaches the no-match page as index 1.
    gridStack_->addWidget(grid_);
    // Only one label is wanted here, so no second line is asked for; the two calls below take the
    // heading look off it again.
    QWidget* noMatch = centredMessage(theme, gridStack_, QStringLiteral("productsNoMatch"),
                                      CatalogueIcon::filterOff, false, &noMatchText_, nullptr);
    noMatchText_->setFont(fontOf(theme.textTheme.bodyLarge));
    setTone(noMatchText_, Tone::muted, theme);
    gridStack_->addWidget(noMatch);
    catalogue->addWidget(gridStack_, 1);
}

void ProductsListScreen::buildAddButton(const AppLocalizations&, const AppColorScheme& c) {
    // The page owns this button and places it; here it only gets its icon, name and click.
    addButton_ = page()->floatingButton();
    addButton_->setIcon(catalogueIcon(CatalogueIcon::add, c.onPrimary, 22));
    addButton_->setObjectName(QStringLiteral("productsAddButton"));
    // An empty id opens the form without a product, while a tap on a card passes that product's
    // id.
    connect(addButton_, &QPushButton::clicked, this, [this] { openProductForm(std::nullopt); });
}

ProductsListScreen::~ProductsListScreen() = default;

// The lists are indexed by the catalogue model, off this thread when they are long, so an
// import that changes the products many times never holds the screen.
void ProductsListScreen::subscribeBusiness(const std::optional<QString>& keyed) {
    // A repeated call with the same id does nothing, which keeps the subscriptions, the loaded
    // values and the chosen category. A changed id, or none, clears them all.
    if (keyed != businessId_) {
        businessId_ = keyed;
        // Forgotten with the old business, so that an error with the same words for the new one is
        // shown again with a retry for the right id.
        shownError_.reset();
        // The old subscriptions go first, before the fields return to loading, so the state of the
        // new business starts from nothing.
        productsSubscription_ = {};
        categoriesSubscription_ = {};
        products_ = AsyncValue<ProductList>::loading();
        categories_ = AsyncValue<std::vector<CategoryEntity>>::loading();
        catalogueModel_->reset();
        if (keyed) {
            // Passes on only a value without an error. While the products are loading for the
            // first time or have failed, the model keeps what it had.
            const auto takeProducts = [this] {
                if (products_.hasValue() && !products_.hasError())
                    catalogueModel_->setProducts(products_.value());
            };
            // Unlike the products, categories without a usable value are handed over as an empty
            // list, so the model does not go on with outdated ones.
            const auto takeCategories = [this] {
                catalogueModel_->setCategories(categories_.hasValue() && !categories_.hasError()
                                                   ? categories_.value()
                                                   : std::vector<CategoryEntity>());
            };
            const auto& products = productsForBusinessProvider(*keyed);
            // Listening starts before the current value is read, so a change between the two steps
            // is not missed.
            productsSubscription_ = container_.listen(
                products, [this, takeProducts](const AsyncValue<ProductList>*,
                                               const AsyncValue<ProductList>& next) {
                    products_ = next;
                    takeProducts();
                    showBody();
                });
            products_ = container_.read(products);
            const auto& categories = categoriesForBusinessProvider(*keyed);
            categoriesSubscription_ = container_.listen(
                categories,
                [this, takeCategories](const AsyncValue<std::vector<CategoryEntity>>*,
                                       const AsyncValue<std::vector<CategoryEntity>>& next) {
                    categories_ = next;
                    takeCategories();
                    showBody();
                });
            categories_ = container_.read(categories);
            // The values just read went straight into the fields, past the listeners, so they are
            // passed to the model here. Without these calls, data that was already loaded would
            // not reach it until the next change.
            takeCategories();
            takeProducts();
        }
    }
}

// Nothing is cleared here: the new values arrive through the listeners, and an old value the
// provider still offers while loading stays on screen.
void ProductsListScreen::reload() {
    if (!businessId_) return;
    container_.invalidate(productsForBusinessProvider(*businessId_));
    container_.invalidate(categoriesForBusinessProvider(*businessId_));
}

void ProductsListScreen::showBody() {
    // refreshBody dereferences businessId_ without a check of its own, so it must be entered only
    // past this line.
    if (!businessId_ || !business_) return;
    refreshBody();
    relayout();
}

// The panel stays while it tells the same, so its Retry keeps the focus across a refresh.
void ProductsListScreen::showLoadError(const QString& message, std::function<void()> retry,
                                       const QString& name) {
    const std::pair<QString, QString> shown{message, name};
    // Both the words and the name must match, and the panel must still be on show: the same error
    // after a spell of content is shown anew. Keeping the panel also keeps its earlier retry,
    // which still fits because it is bound to the business id and subscribeBusiness clears
    // shownError_ when that changes.
    if (shownError_ == shown && mode() == QLatin1String("error")) return;
    shownError_ = shown;
    showError(message, std::move(retry), name);
}

void ProductsListScreen::refreshBody() {
    const AppLocalizations& t = textsFor(this);
    // A copy for the retry callbacks, which run long after this method has returned.
    const QString id = *businessId_;
    // The order of the checks decides what is seen: products come before categories, and an error
    // before loading. An error that is being retried counts as loading, so it falls through to the
    // old value if there is one, else to the loading state.
    if (products_.hasError() && !products_.isLoading()) {
        showLoadError(
            t.couldNotLoadProducts(userFacingErrorText(products_.error())),
            [this, id] { container_.invalidate(productsForBusinessProvider(id)); },
            QStringLiteral("productsLoadError"));
        return;
    }
    if (!products_.hasValue()) {
        showLoading();
        return;
    }
    // Failed categories replace the whole catalogue with an error even when the products have
    // loaded, and the retry then reads only the categories again.
    if (categories_.hasError() && !categories_.isLoading()) {
        showLoadError(
            t.couldNotLoadCategories(userFacingErrorText(categories_.error())),
            [this, id] { container_.invalidate(categoriesForBusinessProvider(id)); },
            QStringLiteral("categoriesLoadError"));
        return;
    }
    if (!categories_.hasValue()) {
        showLoading();
        return;
    }
    // Emptiness is judged by the provider's value and not by the model, so an empty catalogue is
    // shown without waiting for an index.
    if (products_.value().empty()) {
        showEmpty();
        return;
    }
    // The products have arrived but the model has not taken them in yet; its changed signal leads
    // back here.
    if (!catalogueModel_->hasProducts()) {
        showLoading();
        return;
    }
    showContent();
    refreshChips();
    refreshGrid();
}

void ProductsListScreen::refreshChips() {
    const std::vector<CategoryEntity> categories = catalogueModel_->shownCategories();
    const auto sameChips = [](const std::vector<CategoryEntity>& a,
                              const std::vector<CategoryEntity>& b) {
        // With both ends given, lists of different length compare as unequal. Only the id, name
        // and icon count, so a category that changes in another field keeps its chip.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const CategoryEntity& x, const CategoryEntity& y) {
                              return x.id == y.id && x.name == y.name && x.iconName == y.iconName;
                          });
    };
    // The chips stay while the categories they show stay, so a new selection can fade in.
    const bool rebuild = !sameChips(categories, shownCategories_) || allChip_ == nullptr;
    // With no categories there is nothing to choose between, so the whole bar goes, the \"All\"
    // chip included.
    chipScroll_->setVisible(!categories.empty());
    if (rebuild) rebuildChips(categories);
    // rebuildChips leaves this null when there are no categories.
    if (allChip_ == nullptr) return;
    const std::optional<QString> effective = catalogueModel_->effectiveCategory();
    allChip_->setLabel(textsFor(this).all());
    // No effective category means that \"All\" is the selected one. Chips made a moment ago get
    // false as the second argument, as they have no earlier look to fade from.
    allChip_->setSelected(!effective, !rebuild);
    // Chip i belongs to category i: rebuildChips fills both lists in the same order, and neither
    // may be changed alone. Without an effective category the comparison is false for each of
    // them.
    for (size_t i = 0; i < categoryChips_.size(); ++i)
        categoryChips_[i]->setSelected(effective == shownCategories_[i].id, !rebuild);
}

void ProductsListScreen::rebuildChips(const std::vector<CategoryEntity>& categories) {
    QLayout* layout = chipRow_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The stretch at the end of the row is an item without a widget.
        if (item->widget()) {
            // A chip may be the sender of the click that got here.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting it leaves the chip itself alone,
        // which goes later through deleteLater.
        delete item;
    }
    // The old chips live on until the event loop deletes them, so the pointers to them are dropped
    // now.
    categoryChips_.clear();
    allChip_ = nullptr;
    shownCategories_ = categories;
    if (categories.empty()) return;
    const AppTheme theme = container_.read(appThemeProvider);
    // Tab goes from the search field along the chips.
    QWidget* before = search_;
    // `before` is captured by reference and moves along with each chip, giving the Tab order
    // search, \"All\", first category, second category and so on. The click handler holds its own
    // copy of the id because it outlives this method.
    auto addChip = [&](PosChip* chip, std::optional<QString> id) {
        chip->setObjectName(QStringLiteral("productsChip"));
        // The \"All\" chip carries an empty string here, while its click handler passes no id at
        // all.
        chip->setProperty("categoryId", id ? *id : QString());
        connect(chip, &QAbstractButton::clicked, this, [this, id] {
            catalogueModel_->selectCategory(id);
            refreshChips();
            refreshGrid();
        });
        static_cast<QHBoxLayout*>(layout)->addWidget(chip);
        QWidget::setTabOrder(before, chip);
        before = chip;
        // A widget created under a parent that is already visible starts out hidden, so it is
        // shown explicitly.
        chip->show();
    };
    allChip_ = new PosChip(theme, textsFor(this).all(), std::nullopt, chipRow_);
    addChip(allChip_, std::nullopt);
    for (const CategoryEntity& category : categories) {
        auto* chip =
            new PosChip(theme, category.name, categoryAppIcon(category.iconName), chipRow_);
        categoryChips_.push_back(chip);
        addChip(chip, category.id);
    }
    static_cast<QHBoxLayout*>(layout)->addStretch();
}

void ProductsListScreen::refreshGrid() {
    // The language change and the search field call this directly, past the checks in refreshBody,
    // so it can run before a business or its lists are there.
    if (!businessId_ || !products_.hasValue() || !categories_.hasValue()) return;
    const AppLocalizations& t = textsFor(this);
    // The search text must be set before the rows are asked for, since they are the result of it.
    catalogueModel_->setSearchText(search_->text());
    std::vector<int> rows = catalogueModel_->visibleRows();
    model_->setCurrency(business_ ? business_->currency : QString());
    model_->setRestaurant(restaurant_);
    model_->setCategories(categories_.value());
    model_->setUpdating(updating_);
    // Counted before the rows are moved into the model below, after which their size can no longer
    // be relied on.
    const int count = int(rows.size());
    // The rows are positions in the shared list, so both must be taken from the catalogue model
    // together; rows from one list and products from another would show wrong cards or reach past
    // the end.
    model_->setRows(catalogueModel_->shared(), std::move(rows));
    clearAction_->setVisible(!search_->text().isEmpty());
    countPill_->setText(t.itemCountLabel(count));
    if (count > 0) {
        gridStack_->setCurrentWidget(grid_);
        grid_->updateGridForWidth();
        return;
    }
    // Index 1 is the no-match page, which buildGrid adds after the grid.
    gridStack_->setCurrentIndex(1);
    // A search of spaces alone counts as no search, so the category is named as the reason. The
    // clear action above tests the untrimmed text and still offers to remove those spaces.
    noMatchText_->setText(search_->text().trimmed().isEmpty() ? t.noProductsInThisCategory()
                                                              : t.noProductsMatchSearch());
}

// Every text of the page's own, in the app's language now: made at the start and again on
// each change of the language.
void ProductsListScreen::retranslate(const AppLocalizations& t) {
    noBusinessTitle_->setText(t.noBusinessSelected());
    noBusinessLine_->setText(t.selectABusinessFromTheDashboardToManageProducts());
    page()->setTitle(t.products());
    page()->setSubtitle(t.catalogAvailability());
    refreshButton_->setToolTip(t.refresh());
    refreshButton_->setAccessibleName(t.refresh());
    importExport_->setToolTip(t.importExport());
    importExport_->setAccessibleName(t.importExport());
    const QString labels[] = {t.exportStockPdf(), t.exportCsv(), t.downloadTemplate(),
                              t.importCsv()};
    // Bound by both lengths, so an entry without a label keeps its old text. The labels follow the
    // order of the entries in buildImportExportMenu.
    for (size_t i = 0; i < csvMenuEntries_.size() && i < std::size(labels); ++i) {
        csvMenuEntries_[i]->setText(buttonLabel(labels[i]));
    }
    emptyTitle_->setText(t.noProductsYet());
    emptyLine_->setText(t.addYourFirstProductToStartSellingOnThe());
    // The restaurant hint is put together from two texts: \"Search\" and \"Restaurant items\"
    // would give \"Search restaurant items\".
    const QString hint = restaurant_ ? t.search() + QLatin1Char(' ') + t.restaurantItems().toLower()
                                     : t.searchNameSkuBarcode();
    search_->setPlaceholderText(hint);
    search_->setAccessibleName(hint);
    clearAction_->setToolTip(t.clear());
    addButton_->setText(buttonLabel(t.addProduct()));
    restock_->setText(buttonLabel(t.restock()));
    // The item count and the no-match text depend on the data as well as on the language, so they
    // are renewed there.
    refreshGrid();
}

void ProductsListScreen::relayout() {
    const AppLocalizations& t = textsFor(this);
    const AppColorScheme c = container_.read(appThemeProvider).colorScheme;
    const int w = width();
    const QMargins pad = screenPadding(w);
    // At exactly 600 px the count pill is still beside the search field; at 599 it moves below.
    toolbarLayout_->setDirection(w >= 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    toolbarLayout_->setContentsMargins(pad.left(), pad.top(), pad.right(), 8);
    // The layout takes all four margins at once, so the 6 px from buildChipBar are given again.
    chipRow_->layout()->setContentsMargins(pad.left(), 6, pad.right(), 6);
    grid_->setPageMargins(pad.left(), pad.right());
    // Uses the same 600 px limit as the toolbar; below it the button keeps its words and gives up
    // the icon.
    if (w >= 600) {
        restock_->setIcon(catalogueIcon(CatalogueIcon::inventory, c.onSecondaryContainer, 20));
    } else {
        restock_->setIcon(QIcon());
    }
    restock_->setText(buttonLabel(t.restock()));
}

void ProductsListScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    relayout();
}

void ProductsListScreen::runCsvAction(CsvAction action) {
    // Taken from the loaded list and not from the grid, so the search does not reach it. Without a
    // value it is empty, and an export then ends in the warning below.
    const std::vector<ProductEntity> products =
        products_.hasValue() ? products_.value().toVector() : std::vector<ProductEntity>();
    // Names by category id for the export. While the categories are not loaded it stays empty and
    // the action still runs.
    QHash<QString, QString> names;
    if (categories_.hasValue()) {
        for (const CategoryEntity& category : categories_.value()) {
            names.insert(category.id, category.name);
        }
    }
    try {
        switch (action) {
            case CsvAction::exportPdf:
            case CsvAction::exportCsv: {
                // The grid's category (all when it is gone); the search text does not narrow
                // an export.
                const std::vector<ProductEntity> list =
                    productsForExport(products, names, catalogueModel_->selectedCategory());
                if (list.empty()) {
                    AppSnackBar::warning(this, container_, textsFor(this).noProductsToExport());
                    return;
                }
                if (action == CsvAction::exportPdf) {
                    csvActions_->exportStockPdf(this, list, names,
                                                business_ ? business_->currency : QString());
                } else {
                    csvActions_->exportStockCsv(this, list, names);
                }
                return;
            }
            case CsvAction::importCsv:
                // An import needs a business to write to and does nothing without one. It gets the
                // full product list, not the one narrowed by category.
                if (businessId_) csvActions_->importCsv(this, *businessId_, products);
                return;
            case CsvAction::downloadTemplate:
                csvActions_->shareTemplate(this);
                return;
        }
    } catch (...) {
        // An exception must not leave a slot called by Qt's event loop, so it stops here and is
        // recorded. Only what is thrown during the call itself is caught.
        CrashLogger::recordError(std::current_exception(), QString(),
                                 QStringLiteral("products list"));
    }
}

void ProductsListScreen::setAvailability(const ProductEntity& product, bool value) {
    // One write at a time for a product: a second press on its pill is ignored until the first has
    // finished, while other products stay free.
    if (updating_.contains(product.id)) return;
    updating_.insert(product.id);
    // Tells the grid before the write begins, so the progress mark does not wait for the result.
    model_->setUpdating(updating_);
    // A changed copy goes to the repository and the shown list stays as it is. The new state
    // appears when the products subscription delivers it, so after a failed write the pill still
    // tells the old one.
    ProductEntity next = product;
    next.isAvailable = value;
    next.updatedAt = container_.read(clockProvider)->now();
    const QString id = product.id;
    const QFuture<void> write =
        futureOf([&] { return container_.read(productRepositoryProvider)->update(next); });
    // The write can outlast the screen, so the callback checks this pointer before it touches a
    // member.
    QPointer<ProductsListScreen> guard(this);
    whenFinished(write, this, [guard, id](QFuture<void> done) {
        if (!guard) return;
        try {
            // The future is already finished, so this does not block; it is called because it
            // throws again the exception of a failed write.
            done.waitForFinished();
        } catch (...) {
            AppSnackBar::error(
                guard, guard->container_,
                textsFor(guard).updateFailed(userFacingErrorText(std::current_exception())));
        }
        // Reached after success and failure alike, since the catch block does not return;
        // otherwise a failed write would lock the product's pill.
        guard->updating_.remove(id);
        guard->model_->setUpdating(guard->updating_);
    });
}

void ProductsListScreen::openProductForm(const std::optional<QString>& productId) {
    // The form is opened for a business, so without one the add button and the cards do nothing.
    if (!businessId_) return;
    openProductFormScreen(this, container_, *businessId_, productId, formServices_);
}

void ProductsListScreen::showCardMenu(const ProductEntity& product, const QPoint& globalPos) {
    const AppLocalizations& t = textsFor(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("productCardMenu"));
    // A new menu is made for each opening and deletes itself when it closes, so they do not pile
    // up under the screen.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(buttonLabel(t.edit()));
    edit->setObjectName(QStringLiteral("productCardEdit"));
    // The product is a reference into the shown list, which may be replaced while the menu is
    // open. The id is therefore copied here, and the history action below copies the whole
    // product.
    const QString id = product.id;
    connect(edit, &QAction::triggered, this, [this, id] { openProductForm(id); });
    if (ProductListModel::hasStockHistory(product)) {
        QAction* history = menu->addAction(buttonLabel(t.stockHistory()));
        history->setObjectName(QStringLiteral("productCardHistory"));
        connect(history, &QAction::triggered, this, [this, product] {
            openProductStockHistoryScreen(this, container_, stockScreens_, product);
        });
    }
    // popup returns at once and does not wait for a choice, so the actions above run after this
    // method has ended.
    menu->popup(globalPos);
}
