#pragma once

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/export/pdf_layout.h"

// What an export PDF shows, before any layout. Every export PDF has the same blocks, top to
// bottom, flowing over as many pages as they need:
//
//   title           18 pt bold
//   (gap 4)
//   generated line  10 pt, grey #616161: the generated-at time and a count, one line
//   (gap 10)
//   table           thin borders around every cell, cell margin 6 left and right, 4 top and
//                   bottom; header cells 9 pt bold white on #455A64, body cells 8 pt; the
//                   header row is repeated at the top of every page the table continues on
//   (gap 10)
//   summary box     280 wide at the right edge, margin 10, border #BDBDBD, radius 4; its rows
//                   4 apart, label 9 pt at the left, value 9 pt bold at the right
//
// Text uses the app's PDF font; the four currency signs that font may lack are folded to
// their codes by safePdfText(), which writers apply to the cells that can hold names or money.
//
//   PdfExportDocument doc;
//   doc.title = t.productStockExport();
//   doc.generatedLine = "Generated: " + formatExportDate(now) + " | Products: 3";
//   doc.table.headers = {"Product", "Price"};
//   doc.table.rows.append({safePdfText(name), safePdfText(formatMoney(currency, price))});
//   doc.summary.append(pdfSummaryRow("Total products", "3"));
//   QByteArray pdf = renderPdfExport(doc);

// Page set-up: A4 in the given orientation with margins in points.
struct PdfExportPage {
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    QMarginsF margins{20, 20, 20, 20};

    // Lists: A4 landscape, 20 pt margins.
    static PdfExportPage landscape() { return {}; }
    // The business reports: A4 portrait, 20 pt margins.
    static PdfExportPage portrait() { return {QPageLayout::Portrait, {20, 20, 20, 20}}; }

    // 841.89 x 595.28 points in landscape, the other way round in portrait.
    QSizeF size() const;
};

struct PdfExportTable {
    QStringList headers;
    QList<QStringList> rows;  // each as long as the headers
};

struct PdfSummaryRow {
    QString label;
    QString value;
    // Both texts in this style instead of the standard label and value styles.
    std::optional<PdfTextStyle> style{};
    // A grey (#9E9E9E) divider 14 high stands between this row and the one before it, in
    // place of the usual gap.
    bool dividerBefore = false;
};

// A further table below the main one, under a bold heading: 14 below the table before it,
// the heading, then 6 below it the table in the same style.
struct PdfExportSection {
    QString heading;
    PdfExportTable table;
};

struct PdfExportDocument {
    QString title;
    QString generatedLine;
    PdfExportTable table;  // no table without headers
    QList<PdfExportSection> sections;
    QList<PdfSummaryRow> summary;  // no box when empty
    PdfExportPage page;
    double summaryTextSize = 9;  // of both the labels and the values
};

// "₦" → "NGN ", "€" → "EUR ", "£" → "GBP ", "¥" → "JPY ", in this order; nothing else changes.
QString safePdfText(QString text);

// One summary row; both texts go through safePdfText().
PdfSummaryRow pdfSummaryRow(const QString& label, const QString& value);
// The same in one style for label and value alike.
PdfSummaryRow pdfSummaryRow(const QString& label, const QString& value, const PdfTextStyle& style);

// The document as PDF bytes (title in the file's metadata). Safe to call off the main thread.
QByteArray renderPdfExport(const PdfExportDocument& document);

// The same, told after each page how many of how many pages are painted; when it answers
// false, painting stops and there are no bytes.
using PdfRenderProgress = std::function<bool(qsizetype pagesDone, qsizetype pages)>;
std::optional<QByteArray> renderPdfExport(const PdfExportDocument& document,
                                          const PdfRenderProgress& progress);
