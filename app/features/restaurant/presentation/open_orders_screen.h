#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/restaurant/domain/open_order_summary.h"
#include "features/restaurant/providers/open_orders_providers.h"
#include "shared/keyed_widget_list.h"
#include "shared/list_page.h"
#include "ui/theme/app_theme.h"

class KitchenStatusBadge;
class QLabel;

class ElidedLabel;

// One open order of the list, a tap card: its table, sale number, time, total and kitchen
// status; a tap, Enter or Space opens it.
class OpenOrderRow : public TapCard {
    Q_OBJECT

public:
    explicit OpenOrderRow(const AppTheme& theme, QWidget* parent = nullptr);

    // Opens the order, as a tap does.
    void click();

    void showOrder(const OpenOrderSummary& order, const QString& currency);
    const QString& saleId() const { return saleId_; }
    QString tableText() const;
    QString saleNumberText() const;
    QString timeText() const;
    QString totalText() const;
    // The kitchen badge's label; empty while the order holds no item.
    QString kitchenStatusText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString saleId_;
    ElidedLabel* table_;
    QLabel* number_;
    QLabel* time_;
    QLabel* total_;
    KitchenStatusBadge* status_;
};

// The business's open orders, newest first, followed live, on the list kit's page. Each opens
// the sale detail, where items are added and the order is paid and closed.
class OpenOrdersScreen : public ListPage {
    Q_OBJECT

public:
    // Opens the detail of the sale over the window of `from`.
    using OpenDetail = std::function<void(QWidget* from, const QString& saleId)>;

    OpenOrdersScreen(ProviderContainer& container, OpenDetail openDetail,
                     QWidget* parent = nullptr);

    // The rows in the order shown.
    std::vector<OpenOrderRow*> rows() const;
    QWidget* currentPage() const;

private:
    void showOrders();

    ProviderContainer& container_;
    OpenDetail openDetail_;
    ListFeed<OpenOrdersFamily> orders_{openOrdersProvider};
    std::vector<QString> order_;

    QLabel* empty_;
    std::unique_ptr<KeyedWidgetList<OpenOrderRow>> rows_;
};
