#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QLabel;

class AppLocalizations;
struct AppTheme;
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
// payments and the thank-you line. Captions come from the catalogue; names and amounts sit at
// the start and end of their lines in the layout direction.
class SaleReceiptPreviewCard : public QWidget {
public:
    // `assets` finds the business logo.
    SaleReceiptPreviewCard(const AppTheme& theme, const ReceiptData& receipt,
                           const AppLocalizations& texts, const ReceiptAssetLocator& assets,
                           QWidget* parent = nullptr);

    // Shows every caption in the language of `texts`.
    void retranslate(const AppLocalizations& texts);

private:
    using Caption = std::function<QString(const AppLocalizations&)>;
    QLabel* caption(QLabel* label, Caption text);

    std::vector<std::pair<QLabel*, Caption>> captions_;
};

// The local date and time as the preview shows it: "MMM d, y · HH:mm" in English.
QString receiptPreviewTime(const QDateTime& time);
