#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"
#include "features/restaurant/presentation/order_items_selection.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "ui/theme/app_theme.h"

class AppErrorHost;
class BarcodeEntry;
class CatalogueModel;
class BusyButton;
class CardGridView;
class OrderMenuItemDelegate;
class ProductGridModel;
class QModelIndex;
class ElidedLinesLabel;
class FlowLayout;
class HeldKeys;
class ManagementPage;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// Adds products to an open order: a grid of the business's available products with search,
// barcode entry and category chips, the picked units in a side panel (from 900 wide) or a
// bottom bar, and one submit that sends them to the order, in the order they were picked.
class AddOrderItemsScreen : public QWidget {
    Q_OBJECT

public:
    AddOrderItemsScreen(ProviderContainer& container, BusinessEntity business, SaleEntity sale,
                        QWidget* parent = nullptr);

    // True once a submit has stored the items; the page then closes.
    bool succeeded() const { return succeeded_; }
    const OrderItemsSelection& selection() const { return selection_; }
    bool isSubmitting() const { return submitting_; }

    void _changeQuantity(const ProductEntity& product, int delta);
    void _submit();

    QLineEdit* searchField() const { return search_; }
    // The search's clear button, shown while the trimmed text is not empty.
    QAction* searchClearAction() const { return clearSearch_; }
    QToolButton* scanButton() const { return scan_; }
    QScrollArea* chipRow() const { return chipScroll_; }
    QList<QPushButton*> chips() const { return chipButtons_; }
    // The product grid, its model (the shown products) and the names it shows, in order.
    CardGridView* productGrid() const { return grid_; }
    ProductGridModel* productModel() const { return model_; }
    OrderMenuItemDelegate* cardDelegate() const { return delegate_; }
    QList<QString> shownNames() const;
    int gridColumns() const { return columns_; }
    QWidget* selectionPanel() const { return panel_; }
    QWidget* bottomBar() const { return bottomBar_; }
    BusyButton* submitButton() const;
    QLabel* panelCountText() const { return panelCount_; }
    QLabel* subtotalText() const { return subtotal_; }
    QLabel* noMatchText() const { return noMatch_; }
    QList<QWidget*> selectedTiles() const { return selectedTiles_; }
    QWidget* currentBodyPage() const;
    // The products, chips, chosen category and search the grid shows.
    CatalogueModel* catalogue() const { return catalogue_; }

signals:
    void finished(bool succeeded);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The page is built part by part, then each behaviour is wired, in this order.
    void buildPage(const AppTheme& theme);
    void buildContent(const AppTheme& theme);
    QWidget* buildSearchBar(const AppTheme& theme, QWidget* parent);
    QWidget* buildChipRow(QWidget* parent);
    QWidget* buildGrid(const AppTheme& theme, QWidget* parent);
    QWidget* buildBottomBar(const AppTheme& theme, QWidget* parent);
    QWidget* buildPanel(const AppTheme& theme, QWidget* parent);
    QWidget* buildSelectedList(const AppTheme& theme, QWidget* parent);
    void wireSearch();
    void wireGrid();
    void wireSubmit();
    void retranslate();
    void showTitle();
    void subscribe();
    // The products (or their first page) are in and did not fail.
    bool showsProducts() const;
    void refresh();
    void refreshChips();
    void refreshGrid();
    void cardClicked(const QModelIndex& index, const QPoint& inCell);
    void refreshPanel();
    void refreshSubmit();
    void relayout();
    void openScanScreen();

    ProviderContainer& container_;
    BusinessEntity business_;
    SaleEntity sale_;
    OrderItemsSelection selection_;
    CatalogueModel* catalogue_ = nullptr;
    BarcodeEntry* barcodes_ = nullptr;
    bool submitting_ = false;
    bool succeeded_ = false;
    bool wide_ = false;
    int columns_ = 2;
    AsyncValue<ProductList> products_ = AsyncValue<ProductList>::loading();

    ManagementPage* page_;
    QStackedWidget* body_;
    QWidget* loading_;
    HeldKeys* heldKeys_ = nullptr;
    AppErrorHost* errorHost_;
    QWidget* content_;
    QLineEdit* search_;
    QAction* clearSearch_ = nullptr;
    QToolButton* scan_;
    QScrollArea* chipScroll_;
    QWidget* chipHost_;
    FlowLayout* chipFlow_;
    QList<QPushButton*> chipButtons_;
    QStringList chipShape_;
    QStackedWidget* gridStack_;
    ProductGridModel* model_;
    CardGridView* grid_;
    OrderMenuItemDelegate* delegate_;
    QLabel* noMatch_;
    QWidget* divider_;
    QWidget* panel_;
    QLabel* panelTitle_;
    QLabel* panelCount_;
    QVBoxLayout* selectedList_;
    QWidget* selectedEmpty_;
    QLabel* selectedEmptyText_;
    QList<QWidget*> selectedTiles_;
    QLabel* subtotalLabel_;
    QLabel* subtotal_;
    BusyButton* panelSubmit_;
    QWidget* bottomBar_;
    BusyButton* barSubmit_;

    ProviderSubscription productsSubscription_;
    ProviderSubscription categoriesSubscription_;
};

// The camera scan page of the add-items screen. This desktop has no camera: it shows only
// its message and closes by its back button, with no result.
class OrderItemsBarcodeScanScreen : public QWidget {
    Q_OBJECT

public:
    explicit OrderItemsBarcodeScanScreen(const AppTheme& theme, QWidget* parent = nullptr);
};

// Opens the add-items screen over the window of `from` for the open order `sale`;
// `onClosed` runs once it has closed, with true after a successful submit (the caller then
// reloads the order) and false when it was left by its back button.
void openAddOrderItemsScreen(QWidget* from, ProviderContainer& container,
                             const BusinessEntity& business, const SaleEntity& sale,
                             std::function<void(bool)> onClosed = {});
