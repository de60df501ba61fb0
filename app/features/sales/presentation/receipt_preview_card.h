#pragma once

#include <QColor>
#include <QWidget>

class AppLocalizations;
class ReceiptAssetLocator;
struct ReceiptData;

// A dashed rule across the full width, 1.5 high: dashes 5 long every 9.
class DashedDivider : public QWidget {
public:
    explicit DashedDivider(QColor color, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {40, 2}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

// The on-screen receipt: business header, sale number and time, items, totals, balance,
// payments and the thank-you line. Captions come from the catalogue.
class SaleReceiptPreviewCard : public QWidget {
public:
    // `assets` finds the business logo.
    SaleReceiptPreviewCard(const ReceiptData& receipt, const AppLocalizations& texts,
                           const ReceiptAssetLocator& assets, QWidget* parent = nullptr);
};

// The local date and time as the preview shows it: "MMM d, y · HH:mm" in English.
QString receiptPreviewTime(const QDateTime& time);
