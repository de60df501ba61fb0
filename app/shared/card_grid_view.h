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
// Tab reaches the grid (a click leaves the focus where it was, in the search field where a
// reader types); with the focus it rings its current card, moves it with the arrow keys (as
// the cards run: mirrored right to left), Home and End, and steps the card's units up with
// Enter or + and down with - or Delete.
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
    // Where the card sits in its cell and how round its corners are, for the focus ring.
    void setCardShape(const QMarginsF& inCell, qreal radius);
    void setModel(QAbstractItemModel* model) override;

signals:
    // A click released on the card it was pressed on, at `inCell` from its cell's top left.
    void cardClicked(const QModelIndex& index, const QPoint& inCell);
    // A key asked the current card for one unit more (+1) or one fewer (-1).
    void cardStepped(const QModelIndex& index, int step);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void makeCurrent(int row);

    CellRule rule_;
    QPersistentModelIndex pressed_;
    QMarginsF cardInCell_;
    qreal cardRadius_ = 12;
    // The current card's row while the model resets, to keep it after.
    int keptRow_ = -1;
};
