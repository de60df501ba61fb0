/*
 * Declares the register widget, which keeps the latest business, products, categories, feedback
 * preferences and cart as members, beside the subscriptions and the widgets that go with them. The
 * accessors hand out plain pointers to parts of the screen, while building, refreshing and cart
 * handling stay private. Checkout and the cart sheet can also be started from outside, through
 * startCheckout() and openCartSheet().
 */
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/config/user_preferences.h"
#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"
#include "features/sales/domain/cart/cart_state.h"

class AppErrorHost;
class BarcodeEntry;
class BarcodeFeedbackSounds;
class CatalogueModel;
class CartPanel;
class ElidedLabel;
class HeldKeys;
class PosChip;
class QVariantAnimation;
class OnScreenKeyboard;
class ProductGridModel;
class ProductGridView;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The register: the current business's products as a grid with a search field and category
// chips, taking products into the cart by tap, by a barcode reader typing into the search
// field, or by Enter; the cart beside the grid from 800 px wide, else in a sheet behind a
// floating button. Checkout runs the sale completion road, one at a time.
class PosScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kKeyboardSlideMilliseconds = 220;

    // The container is kept by reference, so it must outlive the screen. A caller may hand over a
    // feedback object, which the screen then owns; without one the argument arrives as null.
    explicit PosScreen(ProviderContainer& container, QWidget* parent = nullptr,
                       std::unique_ptr<BarcodeFeedbackSounds> feedback = nullptr);
    // Defined out of line because BarcodeFeedbackSounds is only forward-declared here. The
    // unique_ptr needs the full type at the point where it deletes it, so a destructor defaulted
    // in this header could fail to compile.
    ~PosScreen() override;

    // The checkout action of the cart panel (and of the cart sheet once it has closed).
    void startCheckout();
    bool isCheckoutRunning() const { return checkoutRunning_; }

    // The pointers behind these accessors start as nullptr, so a result can be used only once the
    // widget concerned has been built. Callers must not delete what they get.
    QLineEdit* searchField() const { return search_; }
    ProductGridView* productGrid() const { return grid_; }
    ProductGridModel* productModel() const { return model_; }
    CartPanel* sideCartPanel() const { return sideCart_; }
    QPushButton* floatingCartButton() const { return floatingCart_; }
    QToolButton* appBarCartButton() const { return appBarCart_; }
    QToolButton* scanButton() const { return scanButton_; }
    QToolButton* keyboardToggle() const { return keyboardToggle_; }
    OnScreenKeyboard* onScreenKeyboard() const { return keyboard_; }
    QWidget* chipRow() const { return chipRow_; }
    // The products, chips, chosen category and search the grid shows.
    CatalogueModel* catalogue() const { return catalogue_; }
    void openCartSheet();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Qt reports many kinds of change here, such as language, font or enabled state, so the
    // event's type decides whether there is anything to do.
    void changeEvent(QEvent* event) override;
    // Qt sends a show event again when a minimised window comes back, so work done here must stand
    // being repeated.
    void showEvent(QShowEvent* event) override;

private:
    void buildNoBusinessPage();
    QWidget* buildAppBar();
    void buildProductPane(QVBoxLayout* pane);
    void buildFloatingCart();
    void subscribe();
    // An empty optional is a valid argument, for the case that there is no business to subscribe
    // for.
    void subscribeBusiness(const std::optional<BusinessEntity>& business);
    void refreshAll();
    void refreshAppBar();
    void refreshBody();
    void refreshChips();
    void rebuildChips();
    void retranslate();
    void focusSearchField();
    bool focusStaysElsewhere() const;
    void refreshGrid();
    void refreshCartButtons();
    void relayoutForWidth();
    void placeFloatingButton();

    void tapProduct(const ProductEntity& product);
    void setKeyboardVisible(bool visible);
    void keyboardInsert(const QString& text);
    void keyboardBackspace();
    PosFeedbackPreferences feedbackPreferences() const;

    ProviderContainer& container_;
    std::unique_ptr<BarcodeFeedbackSounds> feedback_;
    std::optional<BusinessEntity> business_;
    // Starts as loading and not as an empty list, so a business without products can be told from
    // one whose products have not arrived. The categories and feedback preferences below start the
    // same way.
    AsyncValue<ProductList> products_ = AsyncValue<ProductList>::loading();
    AsyncValue<std::vector<CategoryEntity>> categories_ =
        AsyncValue<std::vector<CategoryEntity>>::loading();
    AsyncValue<PosFeedbackPreferences> feedbackPrefs_ =
        AsyncValue<PosFeedbackPreferences>::loading();
    CartState cart_;
    CatalogueModel* catalogue_ = nullptr;
    // Takes barcodes and Enter from the search field.
    BarcodeEntry* barcodes_ = nullptr;
    // The chips the row shows.
    std::vector<CategoryEntity> chipCategories_;
    // No value and an empty string are different states, and the optional's own comparison keeps
    // them apart.
    std::optional<QString> subscribedBusinessId_;
    bool keyboardVisible_ = false;
    // Must be cleared on each way out of a checkout, failure and cancelling included, or
    // isCheckoutRunning() keeps answering true.
    bool checkoutRunning_ = false;
    bool sideCartShown_ = false;

    // Members are destroyed in reverse order of declaration, so the subscriptions go before the
    // values above them. Moving them up would let a subscription outlive the value it feeds.
    ProviderSubscription bootstrapSubscription_;
    ProviderSubscription feedbackSubscription_;
    ProviderSubscription businessIdSubscription_;
    ProviderSubscription businessSubscription_;
    ProviderSubscription productsSubscription_;
    ProviderSubscription categoriesSubscription_;
    ProviderSubscription cartSubscription_;
    ProviderSubscription authSubscription_;

    // Widgets parented to the screen are deleted by the base class destructor, after the members
    // of this class are gone. A signal sent by a dying child must not reach code that reads these
    // members.
    QStackedWidget* pages_ = nullptr;
    QWidget* noBusinessPage_ = nullptr;
    QWidget* mainPage_ = nullptr;
    QLabel* noBusinessTitle_ = nullptr;
    QLabel* noBusinessLine_ = nullptr;
    ElidedLabel* titleLabel_ = nullptr;
    QLabel* captionLabel_ = nullptr;
    QToolButton* scanButton_ = nullptr;
    QToolButton* appBarCart_ = nullptr;
    QLabel* appBarBadge_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    HeldKeys* heldKeys_ = nullptr;
    AppErrorHost* errorHolder_ = nullptr;
    QWidget* content_ = nullptr;
    QHBoxLayout* contentLayout_ = nullptr;
    QWidget* productPane_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAction* searchIcon_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    QToolButton* keyboardToggle_ = nullptr;
    OnScreenKeyboard* keyboard_ = nullptr;
    QWidget* chipScroll_ = nullptr;
    QWidget* chipRow_ = nullptr;
    PosChip* allChip_ = nullptr;
    // Holds plain pointers that do not notice a deleted chip, so the entries must be dropped
    // together with the chips.
    std::vector<PosChip*> categoryChips_;
    QVariantAnimation* keyboardSlide_ = nullptr;
    QStackedWidget* gridStack_ = nullptr;
    ProductGridModel* model_ = nullptr;
    ProductGridView* grid_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QWidget* divider_ = nullptr;
    CartPanel* sideCart_ = nullptr;
    QPushButton* floatingCart_ = nullptr;
    QLabel* floatingBadge_ = nullptr;
};
