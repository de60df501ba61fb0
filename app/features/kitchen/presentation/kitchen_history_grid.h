#pragma once

#include <QAbstractScrollArea>
#include <vector>

#include "ui/theme/app_theme.h"

class KitchenHistoryCardDelegate;
class KitchenHistoryModel;

// The served orders painted as cards in the kitchen display's columns: one paint per card in
// sight and no widget per order, so a long history costs its rows' texts and nothing more.
// The cards keep their own heights, each at the top of its row; right to left the first card
// is at the right.
class KitchenHistoryGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit KitchenHistoryGrid(const AppTheme& theme, QWidget* parent = nullptr);

    KitchenHistoryModel* model() const { return model_; }
    KitchenHistoryCardDelegate* delegate() const { return delegate_; }
    void setCompactRows(bool compact);
    int columnCount() const { return columns_; }
    // Where the card of `row` is, in the viewport's coordinates.
    QRect cardRect(int row) const;

signals:
    // The cards are scrolled to their end: time for the next page.
    void scrolledToEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();

    KitchenHistoryModel* model_;
    KitchenHistoryCardDelegate* delegate_;
    std::vector<QRect> cards_;  // in the coordinates of the whole, unscrolled grid
    int columns_ = 1;
};
