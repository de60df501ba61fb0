/*
 * Renders an export document to PDF bytes in memory. The document is first laid out into placed
 * pages, then each page is painted through a writer at 72 units to the inch, so that layout points
 * and device units coincide, and last the page boxes in the finished bytes are patched to the
 * exact size. Progress is reported after each page and can stop the run. Currency signs are folded
 * only where a caller or pdfSummaryRow() asks for it, not while rendering.
 */
#include "core/export/pdf_export_document.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <cmath>

#include "core/export/pdf_export_layout.h"

namespace {

// A4 in points, unrounded: QPageSize's own point size is rounded to whole points.
constexpr double kA4Short = 595.28;
constexpr double kA4Long = 841.89;

// The writer rounds the page box to whole points; put the exact A4 figures back.
QByteArray withExactMediaBox(QByteArray pdf, QSizeF size) {
    const auto number = [](double v) { return QByteArray::number(v, 'f', 6); };
    const QByteArray written = "/MediaBox [0 0 " + number(std::round(size.width())) + ' ' +
                               number(std::round(size.height())) + ']';
    const QByteArray exact =
        "/MediaBox [0 0 " + number(size.width()) + ' ' + number(size.height()) + ']';
    // A replacement of equal length keeps the byte offsets in the file's cross-reference table
    // right. Six decimals make both forms equally long: 842.000000 and 841.890000.
    if (written.size() != exact.size()) return pdf;
    for (qsizetype at = pdf.indexOf(written); at >= 0; at = pdf.indexOf(written, at + 1))
        pdf.replace(at, written.size(), exact);
    return pdf;
}

}  // namespace

QSizeF PdfExportPage::size() const {
    return orientation == QPageLayout::Landscape ? QSizeF(kA4Long, kA4Short)
                                                 : QSizeF(kA4Short, kA4Long);
}

QString safePdfText(QString text) {
    text.replace(QStringLiteral("₦"), QStringLiteral("NGN "));
    text.replace(QStringLiteral("€"), QStringLiteral("EUR "));
    text.replace(QStringLiteral("£"), QStringLiteral("GBP "));
    text.replace(QStringLiteral("¥"), QStringLiteral("JPY "));
    return text;
}

PdfSummaryRow pdfSummaryRow(const QString& label, const QString& value) {
    return {safePdfText(label), safePdfText(value)};
}

PdfSummaryRow pdfSummaryRow(const QString& label, const QString& value, const PdfTextStyle& style) {
    PdfSummaryRow row = pdfSummaryRow(label, value);
    row.style = style;
    return row;
}

QByteArray renderPdfExport(const PdfExportDocument& document) {
    // This callback never stops the run, so the optional holds bytes.
    return *renderPdfExport(document, [](qsizetype, qsizetype) { return true; });
}

std::optional<QByteArray> renderPdfExport(const PdfExportDocument& document,
                                          const PdfRenderProgress& progress) {
    const PdfExportLayout layout = layoutPdfExport(document);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // Painter and writer must be gone, at the end of this block, before the bytes are used:
        // ending the painter writes the file's tail.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Tallymar"));
        writer.setTitle(document.title);
        writer.setPageSize(
            QPageSize(layout.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
        // The layout's coordinates already include the margins.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        for (qsizetype i = 0; i < layout.pages.size(); ++i) {
            if (i > 0) writer.newPage();
            paintPdfExportPage(painter, layout.pages[i]);
            if (!progress(i + 1, layout.pages.size())) return std::nullopt;
        }
    }
    return withExactMediaBox(bytes, layout.pageSize);
}
