#pragma once

#include <QFrame>
#include <QSet>
#include <functional>
#include <map>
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
// wide: the chips go under the title. The rows turn compact when the window is narrower than
// 600. An update that changes nothing the card shows leaves its widgets as they are.
// A card may be given its order long before it is looked at: its widgets are made on
// build(), and until then it only keeps the height they are expected to take.
class KitchenOrderCard : public QFrame {
    Q_OBJECT

public:
    using Action = std::function<void(const KitchenOrderItem&)>;

    explicit KitchenOrderCard(const AppTheme& theme, QWidget* parent = nullptr);

    // Shows the group; `action` empty: no buttons. Rebuilt only when what it shows changes,
    // and only once built.
    void show(const std::vector<KitchenOrderItem>& group, const QSet<QString>& busy,
              const Action& action, bool compactRows);
    using QFrame::show;

    // Makes the card's widgets, if not made yet.
    void build();
    bool isBuilt() const { return content_ != nullptr; }
    // The height the card takes at `width`: its widgets' once built, else the expected one.
    int heightAt(int width) const;

    bool isCompactHeader() const { return compact_; }
    bool hasCompactRows() const { return compactRows_; }
    QString titleText() const;
    QStringList chipTexts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void showChange();
    int expectedHeight() const;

    AppTheme theme_;
    std::vector<KitchenOrderItem> group_;
    QSet<QString> busy_;
    Action action_;
    bool compact_ = false;
    bool compactRows_ = false;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QList<QLabel*> chips_;
    std::vector<QWidget*> rows_;              // the item rows of the content on screen
    std::map<QString, BusyButton*> buttons_;  // their buttons, by item id
};
