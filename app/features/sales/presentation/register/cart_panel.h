#pragma once

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"
#include "features/sales/domain/cart/cart_state.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class CartLineTile;

// The register's cart: a tile per line with - and + and remove, the subtotal, discount,
// service charge and tax, the total, a clear button and the checkout button. The same panel
// sits beside the grid on wide windows and in the cart sheet on narrow ones. Every change
// goes through the cart's notifier; the panel keeps no cart data of its own.
class CartPanel : public QFrame {
    Q_OBJECT
public:
    CartPanel(ProviderContainer& container, BusinessEntity business,
              std::function<void()> onCheckout, QWidget* parent = nullptr);
    ~CartPanel() override;

    void setBusiness(BusinessEntity business);
    // Checkout is allowed: lines, and with sales blocked out of stock a loaded product list
    // holding every line's product with enough stock.
    bool checkoutAllowed() const;

    QPushButton* checkoutButton() const { return checkoutButton_; }
    QScrollArea* lineList() const { return scroll_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void indexProducts();
    void refresh();
    void refreshLines();
    void refreshSummary();
    void refreshDiscountRows();
    const ProductEntity* productFor(const QString& productId) const;
    void onIncrement(const QString& productId);
    void scheduleScrollToEnd();

    ProviderContainer& container_;
    BusinessEntity business_;
    std::function<void()> onCheckout_;
    CartState cart_;
    AsyncValue<ProductList> products_ = AsyncValue<ProductList>::loading();
    // Where each product id stands in products_, and the list it was made for.
    QHash<QString, qsizetype> productIndex_;
    std::optional<ProductList> indexed_;
    ProviderSubscription cartSubscription_;
    ProviderSubscription productsSubscription_;
    std::optional<QString> subscribedBusinessId_;
    size_t linesSeen_ = 0;
    bool touchLayout_ = false;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QWidget* emptyHint_ = nullptr;
    QLabel* tapHint_ = nullptr;
    QLabel* adjustHint_ = nullptr;
    QLabel* subtotalLabel_ = nullptr;
    QLabel* discountLabel_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* linesLayout_ = nullptr;
    std::vector<CartLineTile*> tiles_;
    QLabel* subtotalValue_ = nullptr;
    QWidget* discountRow_ = nullptr;
    QLabel* discountValue_ = nullptr;
    QPushButton* discountEdit_ = nullptr;
    QWidget* serviceRow_ = nullptr;
    QLabel* serviceLabel_ = nullptr;
    QLabel* serviceValue_ = nullptr;
    QWidget* taxRow_ = nullptr;
    QLabel* taxLabel_ = nullptr;
    QLabel* taxValue_ = nullptr;
    QLabel* totalValue_ = nullptr;
    QPushButton* checkoutButton_ = nullptr;
};
