#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "features/dashboard/domain/reports/report_bundle.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "ui/theme/app_theme.h"

class LazyRowList;
class QLabel;
class ReportBarTrack;

// The rows of the report cards. A card whose rows grow with the shop (every low-stock product,
// every product that moved) shows them through a lazy list: one tile per row in sight, bound
// again as the page scrolls, so a shop of thousands builds a screenful.

// A text of the reports, from the start side of the page by its layout direction.
QLabel* reportText(const AppTheme& theme, const QString& value, const AppTextStyle& style,
                   QWidget* parent, Tone tone = Tone::normal, bool bold = false);
QLabel* reportIcon(AppIcon which, const QColor& color, int size, QWidget* parent);
// A rounded outlined tile of the cards' rows.
void styleAsOutlinedTile(const AppTheme& theme, QFrame* tile);

// A bar row: the label, a track filled to a fraction, then the detail and a trailing figure.
class ReportBarTile : public QWidget {
public:
    ReportBarTile(const AppTheme& theme, QWidget* parent);
    void set(const QString& label, const QString& detail, const QString& trailing, double fraction);

private:
    QLabel* label_;
    ReportBarTrack* track_;
    QLabel* detail_;
    QLabel* trailing_;
};

// An outlined row: an icon, a bold title over a muted detail, and a bold figure at the end.
class ReportIconTile : public QFrame {
protected:
    struct Names {
        const char* title;
        const char* detail;
        const char* trailing;
    };
    ReportIconTile(const AppTheme& theme, AppIcon icon, const QColor& iconColor, Names names,
                   Tone trailingTone, QWidget* parent);
    QLabel* title_;
    QLabel* detail_;
    QLabel* trailing_;
};

// A payment method's total: its name over its count of payments, the amount at the end.
class ReportPaymentTile : public ReportIconTile {
public:
    ReportPaymentTile(const AppTheme& theme, QWidget* parent);
    void set(const PaymentMethodRow& row, const QString& currency);
};

// Chips of a label and a value, in lines that wrap: the label and ": " small and muted, the
// value bold. Painted and measured by their fonts alone, so a list that measures a row for
// each shape of its figures measures quickly.
class ReportChipRow : public QWidget {
public:
    struct Chip {
        QString label;
        QString value;
        bool highlighted = false;
    };
    ReportChipRow(const AppTheme& theme, QWidget* parent);
    void setChips(std::vector<Chip> chips);
    // Each chip as it reads: "label: value".
    QStringList texts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    QFont valueFont() const;
    int chipWidth(const Chip& chip) const;
    int lineHeight() const;
    // Each chip's place, lines filled from the start side; returns the height.
    int arrange(int width, std::vector<QRect>* places) const;

    AppTheme theme_;
    std::vector<Chip> chips_;
};

// A product's stock movement: its name over a chip per reason and the closing stock.
class ReportMovementTile : public QFrame {
public:
    ReportMovementTile(const AppTheme& theme, QWidget* parent);
    void set(const InventoryMovementRow& row);
    // Rows whose figures are as long take as many lines of chips: one height for them all.
    static QString shapeOf(const InventoryMovementRow& row);

private:
    QLabel* name_;
    ReportChipRow* chips_;
};

// A low-stock product: a warning, the name over its stock and minimum, the shortfall at the end.
class ReportLowStockTile : public ReportIconTile {
public:
    ReportLowStockTile(const AppTheme& theme, QWidget* parent);
    void set(const LowStockRow& row);
};

// `count` rows, `spacing` apart, as tiles made by `make` and bound to a row by `bind`; rows of
// one `shape` share a height (one shape for all without it).
LazyRowList* lazyReportRows(int count, std::function<QWidget*(QWidget*)> make,
                            std::function<void(QWidget*, int)> bind,
                            std::function<QString(int)> shape, int spacing, QWidget* parent);

template <class Tile, class Row, class Bind>
LazyRowList* lazyReportRows(const AppTheme& theme, const std::vector<Row>& rows, int spacing,
                            QWidget* parent, Bind bind,
                            std::function<QString(const Row&)> shape = {}) {
    auto kept = std::make_shared<const std::vector<Row>>(rows);
    std::function<QString(int)> shapeOfRow;
    if (shape) {
        // Each row's shape once: the list asks again at every width it is given.
        auto shapes = std::make_shared<std::vector<QString>>();
        shapes->reserve(kept->size());
        for (const Row& row : *kept) shapes->push_back(shape(row));
        shapeOfRow = [shapes](int row) { return (*shapes)[size_t(row)]; };
    }
    return lazyReportRows(
        int(kept->size()), [theme](QWidget* host) -> QWidget* { return new Tile(theme, host); },
        [kept, bind](QWidget* tile, int row) {
            bind(static_cast<Tile*>(tile), (*kept)[size_t(row)]);
        },
        std::move(shapeOfRow), spacing, parent);
}
