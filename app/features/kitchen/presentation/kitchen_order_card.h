#pragma once

#include <QFrame>
#include <QSet>
#include <functional>
#include <vector>

#include "features/restaurant/domain/kitchen_order_item.h"
#include "ui/theme/app_theme.h"

class BusyButton;
class KitchenStatusBadge;
class QLabel;
class QVBoxLayout;

// One order of the kitchen display: its header (table and staff chips, "#" and the sale
// number, the time) and one row per item with its quantity, name, status badge and, when the
// card has an action, the button that moves the item to its next status. Compact below 480
// wide: the chips go under the title.
class KitchenOrderCard : public QFrame {
    Q_OBJECT

public:
    using Action = std::function<void(const KitchenOrderItem&)>;

    explicit KitchenOrderCard(const AppTheme& theme, QWidget* parent = nullptr);

    // Rebuilds the card for the group; `action` empty: no buttons.
    void show(const std::vector<KitchenOrderItem>& group, const QSet<QString>& busy,
              const Action& action);
    using QFrame::show;

    bool isCompactHeader() const { return compact_; }
    QString titleText() const;
    QStringList chipTexts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    AppTheme theme_;
    std::vector<KitchenOrderItem> group_;
    QSet<QString> busy_;
    Action action_;
    bool compact_ = false;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QList<QLabel*> chips_;
};
