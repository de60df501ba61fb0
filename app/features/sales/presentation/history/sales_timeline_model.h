#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <map>
#include <vector>

#include "features/sales/domain/history/sales_history_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/apply_app_theme.h"

// The history timeline as a list model: one row per sale or expense, newest first. Rows
// carry their display texts, made once when the rows are set, so painting reads no entity.
class SalesTimelineModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        titleRole = Qt::UserRole + 1,
        amountRole,
        dateRole,
        tagsRole,    // QStringList
        kindRole,    // "sale", "refunded" or "expense"
        statusRole,  // the SalePaymentStatus of an unsettled credit sale, else none
        saleIdRole,
    };

    explicit SalesTimelineModel(QObject* parent = nullptr);

    struct Row {
        QString title;
        QString amount;
        QString date;
        QStringList tags;
        // False for an expense whose only tag is its note.
        bool firstTagIsMethod = true;
        QString kind;
        std::optional<SalePaymentStatus> status;
        QString badge;  // the refunded or status chip text
        QString saleId;
        std::optional<ExpenseEntity> expense;
    };
    void setRows(std::vector<Row> rows);
    const Row& row(int index) const { return rows_[size_t(index)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Row> rows_;
};

// Where the parts of one card go. In a right-to-left layout the card is mirrored: the strip,
// the kind icon and the start of the texts on the right, the amount, badge and chevron
// (pointing left, onwards) on the left.
struct SalesTimelineCardGeometry {
    QRect card;
    QRect strip;
    QRect kindIcon;
    QRect chevron;  // none for an expense, which opens no page
    bool chevronMirrored = false;
    QRect badge;  // none without a badge
    QRect amount;
    QRect title;
    QRect dateIcon;
    QRect date;
    std::vector<QRect> tags;  // the tags that fit, in order
    std::vector<QString> tagTexts;
};

// Paints one timeline row as a card: the coloured strip, the title and amount, the badge,
// the date and the tags.
class SalesTimelineDelegate : public QStyledItemDelegate {
public:
    explicit SalesTimelineDelegate(const AppTheme& theme, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), theme_(theme) {}
    void setGap(int gap) { gap_ = gap; }
    // One cell per column of the view's width; two columns keep the gap between them.
    void setCells(int width, int columns) {
        cellWidth_ = width;
        columns_ = columns;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The card of `row` in the cell at `cell`, laid out in `direction`.
    SalesTimelineCardGeometry cardGeometry(const SalesTimelineModel::Row& row, const QRect& cell,
                                           Qt::LayoutDirection direction) const;

private:
    // Painted in the theme on show: a switch of the theme reaches the cards at their next paint.
    mutable AppTheme theme_;
    mutable AppBrightness madeIn_ = appliedThemeBrightness();
    int gap_ = 10;
    int cellWidth_ = 400;
    int columns_ = 1;
};
