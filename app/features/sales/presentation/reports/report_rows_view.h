#pragma once

#include <QIcon>
#include <QListView>
#include <QString>
#include <vector>

#include "ui/theme/app_theme.h"

class QStandardItemModel;

// One row of a report list: a leading icon tile, a title with an amount in the accent colour
// (and a "refunded" badge), and two detail lines. Refunded rows take the error colour, a
// 4 px accent strip and a tinted background. In a grid the cards are 118 high, 12 apart.
struct ReportRow {
    QString key;  // what a tap hands back (the sale id)
    QString title;
    QString amount;
    QString detail;
    QString tags;
    bool refunded = false;
};

// The rows of a report, painted by one delegate so long lists cost one widget. Updated in
// place: setRows() keeps the scroll position.
class ReportRowsView : public QListView {
    Q_OBJECT

public:
    enum Role {
        titleRole = Qt::UserRole + 1,
        amountRole,
        detailRole,
        tagsRole,
        refundedRole,
        keyRole
    };

    explicit ReportRowsView(const AppTheme& theme, QWidget* parent = nullptr);

    void setRows(const std::vector<ReportRow>& rows);
    // The icon of ordinary rows and the badge text of refunded ones.
    void setLook(const QIcon& icon, const QIcon& refundedIcon, const QString& badge);
    int rowCount() const;
    QString rowText(int row, Role role) const;
    // Taps come back as the row's key; false when the view has no tap.
    void setTappable(bool tappable) { tappable_ = tappable; }
    // Beside the filter pane the rows become a grid of two columns once the view is
    // kGridWidth wide; above it they stay one column.
    static constexpr int kGridWidth = 820;
    void setGridAllowed(bool allowed);
    int columns() const { return columns_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void rowTapped(const QString& key);

private:
    void placeCells();

    QStandardItemModel* model_;
    bool tappable_ = true;
    bool gridAllowed_ = false;
    int columns_ = 1;
};
