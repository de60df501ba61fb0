#pragma once

#include <QSet>
#include <QWidget>
#include <map>
#include <vector>

#include "core/state/async_value.h"
#include "features/kitchen/presentation/kitchen_order_card.h"

class AppErrorHost;
class KitchenHistoryGrid;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

// One tab of the kitchen display: a progress ring while loading, the error panel with
// Retry, the empty state, or the orders as cards in columns by the view's width. The queue's
// cards are widgets, as many as the orders still being prepared: they are kept per sale
// across updates and only a card whose order changed is rebuilt, so the scroll position
// survives a refresh and a status press redraws one card. A queue card's widgets are made
// when it comes within a screen of sight: a long queue opens at the cost of its first
// screens. The history's cards, which grow
// with every order served, are painted from a model instead.
class KitchenItemsView : public QWidget {
    Q_OBJECT

public:
    enum class Cards { widgets, painted };

    KitchenItemsView(const AppTheme& theme, QString emptyText, std::function<void()> retry,
                     Cards cards = Cards::widgets, QWidget* parent = nullptr);

    void setItems(const AsyncValue<std::vector<KitchenOrderItem>>& items, const QSet<QString>& busy,
                  const KitchenOrderCard::Action& action, bool compactRows);
    // Called when the cards are scrolled to their end, to ask for the next page.
    void setOnScrolledToEnd(std::function<void()> more) { more_ = std::move(more); }
    void setEmptyText(const QString& text);

    // The widget cards in their order on screen; none when the cards are painted.
    QList<KitchenOrderCard*> cards() const;
    // The painted cards; null when the cards are widgets.
    KitchenHistoryGrid* paintedCards() const { return painted_; }
    int columnCount() const { return columns_; }
    QWidget* currentPage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void buildCardsInSight();
    int viewWidth() const;

    AppTheme theme_;
    std::function<void()> retry_;
    std::function<void()> more_;
    QStackedWidget* pages_;
    QWidget* loading_;
    AppErrorHost* errorHost_;
    QWidget* empty_;
    QLabel* emptyText_;
    KitchenHistoryGrid* painted_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    std::vector<QString> placed_;  // the card order the grid holds
    std::vector<QString> order_;
    std::map<QString, KitchenOrderCard*> cards_;
    int columns_ = 1;
};
