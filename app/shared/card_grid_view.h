#pragma once

#include <QListView>
#include <functional>

// Makes `view` a wrapped grid of uniform cells that scrolls by pixel, shows no frame, selection
// or horizontal scroll bar, and tells its delegate where the pointer hovers: the layout every
// grid of product cards shares.
void layOutAsCardGrid(QListView& view);

// A grid of cards painted by a delegate over a list model: only the cards in sight are
// painted, whatever the number of rows. Every cell has the size the rule gives for the width
// the cells share; a click reports where in its cell it fell.
class CardGridView : public QListView {
    Q_OBJECT
public:
    // The size of every cell, from the width the cells of a row share.
    using CellRule = std::function<QSize(int width)>;

    explicit CardGridView(QWidget* parent = nullptr);
    void setCellRule(CellRule rule);
    // Room around the cells, inside the view.
    void setMargins(const QMargins& margins);
    // Sizes the cells again for the view's current width.
    void updateCells();
    // The cells of one row in the current width.
    int cellsPerRow() const;

signals:
    // A click released on the card it was pressed on, at `inCell` from its cell's top left.
    void cardClicked(const QModelIndex& index, const QPoint& inCell);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CellRule rule_;
    QPersistentModelIndex pressed_;
};
