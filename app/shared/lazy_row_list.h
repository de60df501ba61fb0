#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollBar;

// The rows of a list that can grow without bound, for a LazyRowList: a copy of the rows and
// the key of each (which the view uses to keep a row's widget across updates).
template <class T>
class RowsModel : public QAbstractListModel {
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;
    using Key = std::function<QString(const T&)>;

    explicit RowsModel(Key key, QObject* parent = nullptr)
        : QAbstractListModel(parent), key_(std::move(key)) {}

    void setRows(std::vector<T> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<T>& rows() const { return rows_; }
    const T& at(int row) const { return rows_[size_t(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(rows_.size())) return {};
        if (role == kKeyRole || role == Qt::DisplayRole) return key_(rows_[size_t(index.row())]);
        return {};
    }

private:
    Key key_;
    std::vector<T> rows_;
};

// A view over a list model that makes widgets only for the rows the enclosing scroll area
// shows (and a few more), in a grid of `columns`; a row scrolled away hands its widget to
// the next row that comes into sight. It sits in a page that scrolls as a whole: it is as
// tall as all its rows, and follows the scroll bar of the nearest scroll area around it.
// Row heights come from binding a hidden prototype to the row (kept per shape, so rows of
// one shape are measured once), or are fixed.
class LazyRowList : public QWidget {
    Q_OBJECT

public:
    using Make = std::function<QWidget*(QWidget* parent)>;
    using Bind = std::function<void(QWidget* widget, int row)>;
    using Shape = std::function<QString(int row)>;

    explicit LazyRowList(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    void setRowWidgets(Make make, Bind bind);
    // Rows of the same shape have the same height; without a shape each row is measured.
    void setShape(Shape shape);
    void setColumns(int columns);
    void setSpacing(int horizontal, int vertical);
    // A height for every row (-1: measured).
    void setRowHeight(int height);
    int columns() const { return columns_; }

    // The widgets made now, in row order (the rows in sight).
    QList<QWidget*> rowWidgets() const;
    template <class W>
    QList<W*> rowWidgetsAs() const {
        QList<W*> out;
        for (QWidget* widget : rowWidgets())
            if (auto* typed = dynamic_cast<W*>(widget)) out << typed;
        return out;
    }
    // The widget of the row with that key, while it is in sight.
    QWidget* widgetFor(const QString& key) const;
    // Brings the row into sight (and so makes its widget).
    void scrollToRow(int row);
    int madeWidgets() const { return int(shown_.size() + spare_.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();
    void placeRows();
    int measure(int row, int width);
    QRect sight() const;
    void followScrollArea();

    QPointer<QAbstractItemModel> model_;
    Make make_;
    Bind bind_;
    Shape shape_;
    int columns_ = 1;
    int hSpacing_ = 10;
    int vSpacing_ = 10;
    int fixedHeight_ = -1;
    int laidOutWidth_ = -1;
    QWidget* prototype_ = nullptr;
    QHash<QString, int> shapeHeights_;
    // Top and height of each line of the grid.
    std::vector<int> lineTops_;
    std::vector<int> lineHeights_;
    QHash<QString, QWidget*> shown_;
    QList<QWidget*> spare_;
    QPointer<QScrollBar> followed_;
    bool placing_ = false;
};
