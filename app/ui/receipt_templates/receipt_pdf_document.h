#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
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

// The same receipt with the logo already read by readReceiptPdfLogo for this template (none:
// no logo), so that a print can read a large logo away from the screen's thread.
ReceiptDocument buildReceiptDocumentWithLogo(const ReceiptData& receipt,
                                             const std::optional<QImage>& logo,
                                             ReceiptTemplate receiptTemplate,
                                             ReceiptPageFormat pageFormat);

// The side in points of the square the template draws the logo in; 0 for minimal, which draws
// none.
double receiptPdfLogoSide(ReceiptTemplate receiptTemplate);

// The logo file the PDF receipt of this template draws, found through `assets`, so that only
// files in the app's asset folders are read; none for minimal, no logo or no such file.
std::optional<QString> receiptPdfLogoFile(const std::optional<QString>& logoPath,
                                          ReceiptTemplate receiptTemplate,
                                          const ReceiptAssetLocator& assets);

// The logo as the template draws it: none when the header guard refuses it (or for minimal),
// else decoded and fitted into its square at four pixels a point (a null picture for bytes
// that do not decode). Touches no widget; any thread.
std::optional<QImage> receiptPdfLogoPicture(const QByteArray& bytes,
                                            ReceiptTemplate receiptTemplate);
// The same for the bytes of `file`; none when it cannot be opened.
std::optional<QImage> readReceiptPdfLogo(const QString& file, ReceiptTemplate receiptTemplate);

// The PDF bytes of buildReceiptDocument.
QByteArray buildReceiptPdfFromReceiptData(
    const ReceiptData& receipt, const std::optional<QString>& logoPath,
    ReceiptTemplate receiptTemplate, ReceiptPageFormat pageFormat = ReceiptPageFormat::roll80(),
    const ReceiptAssetLocator& assets = ReceiptAssetLocator::standard());

// Replaces currency signs and typographic marks by plain text ("E£" -> "EGP ", "×" -> "x").
QString safePdfAmount(QString text);

// A time in local time and English month names, in a Qt pattern.
QString receiptPdfDate(const QDateTime& time, const QString& pattern);

// The styled body of the classic receipt; `logo` as receiptPdfLogoPicture gives it.
PdfNodes buildReceiptPdfWidgetsWithStyle(const ReceiptData& receipt,
                                         const std::optional<QImage>& logo);

// Helpers the templates share.
// The logo picture of receiptPdfLogoPicture in a square of `size` points.
PdfNodePtr pdfLogo(const QImage& picture, double size, double radius = 0);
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
