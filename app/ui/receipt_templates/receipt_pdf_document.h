#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPainter>
#include <QString>
#include <optional>

#include "core/config/printer_settings.h"
#include "core/export/pdf_layout.h"
#include "core/printing/receipt_asset_locator.h"

struct ReceiptData;

// What a template returns: its left and right page margin and its elements, top to bottom.
struct ReceiptPdfTemplateLayout {
    double horizontalMargin = 0;
    PdfNodes elements;
};

// Roll paper of unbounded height; the page is as tall as its content.
struct ReceiptPageFormat {
    double width = 0;  // points
    static ReceiptPageFormat roll57() { return {161.5748031496063}; }
    static ReceiptPageFormat roll80() { return {226.7716535433071}; }
};

inline constexpr double kReceiptPageVerticalMargin = 12;

// One receipt laid out on one page: painted into a PDF or straight onto a printer.
class ReceiptDocument {
public:
    ReceiptDocument(ReceiptPdfTemplateLayout layout, ReceiptPageFormat format);
    QSizeF pageSize() const;  // points
    // Paints the page with (0, 0) at its top-left corner, in points.
    void paint(QPainter& painter) const;
    QByteArray toPdf(const QString& title = QString()) const;
    const ReceiptPdfTemplateLayout& layout() const { return layout_; }

private:
    ReceiptPdfTemplateLayout layout_;
    ReceiptPageFormat format_;
    std::shared_ptr<PdfColumn> column_;
    double contentHeight_ = 0;
};

// The receipt in the chosen template; minimal never gets the logo. The logo path is
// resolved again through `assets`, so only files in the app's asset folders are read.
ReceiptDocument buildReceiptDocument(
    const ReceiptData& receipt, const std::optional<QString>& logoPath,
    ReceiptTemplate receiptTemplate, ReceiptPageFormat pageFormat = ReceiptPageFormat::roll80(),
    const ReceiptAssetLocator& assets = ReceiptAssetLocator::standard());

// The PDF bytes of buildReceiptDocument.
QByteArray buildReceiptPdfFromReceiptData(
    const ReceiptData& receipt, const std::optional<QString>& logoPath,
    ReceiptTemplate receiptTemplate, ReceiptPageFormat pageFormat = ReceiptPageFormat::roll80(),
    const ReceiptAssetLocator& assets = ReceiptAssetLocator::standard());

// Replaces currency signs and typographic marks by plain text ("E£" -> "EGP ", "×" -> "x").
QString safePdfAmount(QString text);

// A time in local time and English month names, in a Qt pattern.
QString receiptPdfDate(const QDateTime& time, const QString& pattern);

// The styled body of the classic receipt.
PdfNodes buildReceiptPdfWidgetsWithStyle(const ReceiptData& receipt,
                                         const std::optional<QByteArray>& logoBytes);

// Helpers the templates share.
PdfNodePtr pdfLogo(const QByteArray& bytes, double size, double radius = 0);
// The address split at line feeds, each non-blank part trimmed and folded.
QStringList receiptAddressLines(const ReceiptData& receipt);
bool receiptHasPayments(const ReceiptData& receipt);
// The refund notice ("REFUNDED - <time in datePattern>") in a red-rimmed box; the templates
// differ only in its measures.
struct RefundBannerMeasures {
    double borderWidth;
    double radius;
    double padding;
    double fontSize;
};
PdfNodePtr receiptRefundBanner(const ReceiptData& receipt, const QDateTime& refundedAt,
                               const QString& datePattern, RefundBannerMeasures measures);
