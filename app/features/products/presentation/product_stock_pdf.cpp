/*
 * Turns the product list into a landscape PDF description made of a title, a generated line, a
 * table and a summary; it only fills in the data and hands the document back. The totals are
 * worked out once, before anything else, and feed both the generated line and the summary, so the
 * two agree.
 */
#include "features/products/presentation/product_stock_pdf.h"

#include "core/csv/export_stamp.h"
#include "core/utils/money_format.h"
#include "l10n/app_localizations.h"

PdfExportDocument productStockPdf(const std::vector<ProductEntity>& products,
                                  const CategoryNames& categoryNames, const QString& currencyCode,
                                  const QDateTime& generatedAt, const AppLocalizations& t) {
    const ProductStockTotals totals = productStockTotals(products);
    PdfExportDocument doc;
    doc.page = PdfExportPage::landscape();
    doc.title = t.productStockExport();
    doc.generatedLine = QStringLiteral("Generated: ") + formatExportDate(generatedAt) +
                        QStringLiteral(" | Products: ") + QString::number(totals.products);
    // Headers and cells are tied only by position: a column added, dropped or moved here needs the
    // same change in the row below.
    doc.table.headers = {QStringLiteral("Product"),   QStringLiteral("SKU"),
                         QStringLiteral("Category"),  QStringLiteral("Price"),
                         QStringLiteral("Stock Qty"), QStringLiteral("Available")};
    doc.table.rows.reserve(qsizetype(products.size()));
    for (const ProductEntity& p : products) {
        // Free text and the formatted price pass through safePdfText; the plain number and the
        // yes/no word go in directly.
        doc.table.rows.append({
            safePdfText(p.name),
            safePdfText(productSkuText(p)),
            safePdfText(productCategoryText(p, categoryNames)),
            safePdfText(formatMoney(currencyCode, p.price)),
            QString::number(p.stockQty),
            p.isAvailable ? t.yes() : t.no(),
        });
    }
    doc.summary = {
        pdfSummaryRow(QStringLiteral("Total products"), QString::number(totals.products)),
        pdfSummaryRow(QStringLiteral("Total stock qty"), QString::number(totals.stockQty)),
        pdfSummaryRow(QStringLiteral("Available products"), QString::number(totals.available)),
    };
    return doc;
}
