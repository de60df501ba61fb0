/*
 * Declares the screen on which a business's products are browsed, searched and acted on. State is
 * held in one place: the business, an async value each for products and categories, the ids being
 * updated and a catalogue model that outside code can also reach. Products and categories have a
 * subscription of their own, so one can be loading or failed while the other has data. CSV work,
 * the product form and the stock pages come in through the constructor as optional collaborators,
 * and the container is the only thing a caller must supply.
 */
#pragma once

#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"
#include "features/products/presentation/product_form_services.h"
#include "features/products/presentation/stock_pages.h"
#include "shared/list_page.h"

// Only pointers, references and a shared_ptr to these types appear below, so declaring them is
// enough here; code that calls into one must include its header.
class CatalogueModel;
class ManagementPage;
class AppLocalizations;
struct AppColorScheme;
struct AppTheme;
class ProductCsvActions;
class ProductListGridView;
class ProductListModel;
class PosChip;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The catalogue of the current business: a searchable grid of product cards with a
// category chip bar, a per-card availability switch, a card menu (edit, stock history),
// "Add product", "Restock" and the import/export menu. The lists are live: any change of
// products or categories, wherever it comes from, shows at once.
class ProductsListScreen : public ListPage {
    Q_OBJECT
public:
    enum class CsvAction { exportPdf, exportCsv, importCsv, downloadTemplate };

    // The container is kept by reference and must outlive the screen. The other arguments may be
    // left out: a default csvActions is a null pointer, and default stockScreens hold empty
    // factories, for which the stock page functions open placeholder pages.
    explicit ProductsListScreen(ProviderContainer& container, QWidget* parent = nullptr,
                                std::shared_ptr<ProductCsvActions> csvActions = {},
                                ProductFormServices formServices = {},
                                ProductStockScreens stockScreens = {});
    ~ProductsListScreen() override;

    // For tests and the shell.
    QLineEdit* searchField() const { return search_; }
    // These accessors hand out the live objects, not copies, so a change made through one acts on
    // the screen itself.
    ProductListGridView* grid() const { return grid_; }
    ProductListModel* model() const { return model_; }
    QToolButton* importExportButton() const { return importExport_; }
    QMenu* importExportMenu() const { return csvMenu_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* restockButton() const { return restock_; }
    QToolButton* refreshButton() const { return refreshButton_; }
    QWidget* chipRow() const { return chipRow_; }
    // The products, chips, chosen category and search the grid shows.
    CatalogueModel* catalogue() const { return catalogueModel_; }
    // A reference to the live set: copy it before comparing the ids from before and after an
    // update.
    const QSet<QString>& updatingIds() const { return updating_; }

    void runCsvAction(CsvAction action);
    void setAvailability(const ProductEntity& product, bool value);
    // An empty optional means the form is asked for without an existing product, which is not the
    // same as passing an empty id.
    void openProductForm(const std::optional<QString>& productId);
    // Reads the business's products and categories again (pull to refresh).
    void reload();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void subscribeBusiness(const std::optional<QString>& businessId);
    void buildNoBusinessPage(const AppLocalizations& t, const AppTheme& theme);
    void buildAppBar(const AppLocalizations& t, const AppTheme& theme);
    void buildRefreshButton(const AppLocalizations& t, const AppColorScheme& c,
                            ManagementPage* bar);
    void buildImportExportMenu(const AppLocalizations& t, const AppColorScheme& c,
                               ManagementPage* bar);
    void buildEmptyPage(const AppLocalizations& t, const AppTheme& theme);
    void buildToolbar(const AppLocalizations& t, const AppTheme& theme, QVBoxLayout* catalogue);
    void buildChipBar(QVBoxLayout* catalogue);
    void buildGrid(const AppTheme& theme, QVBoxLayout* catalogue);
    void buildAddButton(const AppLocalizations& t, const AppColorScheme& c);
    void showBody();
    void refreshBody();
    void refreshChips();
    void rebuildChips(const std::vector<CategoryEntity>& categories);
    void refreshGrid();
    void retranslate(const AppLocalizations& t);
    void relayout();
    void showCardMenu(const ProductEntity& product, const QPoint& globalPos);
    void showLoadError(const QString& message, std::function<void()> retry, const QString& name);

    ProviderContainer& container_;
    std::shared_ptr<ProductCsvActions> csvActions_;
    ProductFormServices formServices_;
    ProductStockScreens stockScreens_;

    // An empty optional stands for no business, so no special id string is needed for that case.
    std::optional<QString> businessId_;
    std::optional<BusinessEntity> business_;
    // The error the body shows: its message and panel name.
    std::optional<std::pair<QString, QString>> shownError_;
    // Both lists start as loading, not as empty data, so a catalogue that has not arrived yet can
    // be told from one with no products.
    AsyncValue<ProductList> products_ = AsyncValue<ProductList>::loading();
    AsyncValue<std::vector<CategoryEntity>> categories_ =
        AsyncValue<std::vector<CategoryEntity>>::loading();
    CatalogueModel* catalogueModel_;
    // Being a set, it holds an id once however often it is inserted, and one removal clears it:
    // two overlapping updates of the same product are not counted as two.
    QSet<QString> updating_;
    bool restaurant_ = false;

    // The pointers here without an initializer hold no usable value until the constructor assigns
    // them, so nothing may read them earlier; those set to nullptr can be tested before they are
    // built.
    QWidget* noBusinessPage_;
    QLabel* noBusinessTitle_ = nullptr;
    QLabel* noBusinessLine_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyLine_ = nullptr;
    // The import and export menu's entries, in the order they were added.
    std::vector<QAction*> csvMenuEntries_;
    QToolButton* refreshButton_;
    QToolButton* importExport_;
    QMenu* csvMenu_;
    QPushButton* restock_;
    QWidget* emptyPage_;
    QWidget* catalogue_;
    QWidget* toolbar_;
    QBoxLayout* toolbarLayout_;
    QLineEdit* search_;
    QAction* clearAction_;
    QLabel* countPill_;
    QScrollArea* chipScroll_;
    QWidget* chipRow_;
    PosChip* allChip_ = nullptr;
    std::vector<PosChip*> categoryChips_;
    std::vector<CategoryEntity> shownCategories_;
    QStackedWidget* gridStack_;
    ProductListModel* model_;
    ProductListGridView* grid_;
    QLabel* noMatchText_;
    QPushButton* addButton_;

    // Members are destroyed in reverse order of declaration, so the subscriptions go first,
    // categories and then products, while the lists, sets and optionals above still exist. Keep
    // them last: a field added below them would be gone before they are.
    ProviderSubscription productsSubscription_;
    ProviderSubscription categoriesSubscription_;
};
