/*
 * Turns stock adjustment rows into CSV and PDF documents, with one pair of builders for the whole
 * business and one for a single product. Rows are written in the order given, and ids become names
 * through maps the caller supplies, so nothing here sorts or filters. The business pair replaces
 * unknown ids with a prefixed display form and ends in totals from summarizeStockHistory. The
 * product pair shares one cell builder and has no totals. In both CSV builders, text from people
 * passes the formula guard first and the quoting rule second.
 */
#include "features/inventory/presentation/stock_history_exports.h"

#include "core/csv/csv_cell.h"
#include "core/csv/export_stamp.h"
#include "core/utils/english_dates.h"
#include "core/utils/sale_id_display.h"
#include "features/inventory/domain/stock_history_filter.h"
#include "features/inventory/presentation/stock_adjustment_reason_localization.h"
#include "l10n/app_localizations.h"

namespace {

// In points: 2 / 2.54 * 72 = 56.69.
constexpr double kProductHistoryMargin = 56.69;  // 2 cm

// Uses constFind rather than value() so that a product stored with an empty name stays empty,
// while an id missing from the map gets the English fallback built from the id. The row can then
// still be traced to its product.
QString productName(const StockHistoryNames& names, const QString& productId) {
    const auto found = names.products.constFind(productId);
    if (found != names.products.constEnd()) return *found;
    return QStringLiteral("Product ") + formatSaleIdForDisplay(productId);
}

// Empty when the row has no staff member.
QString staffName(const StockHistoryNames& names, const StockAdjustmentEntity& row) {
    // This check must come before the dereferences below, because a row may carry no user id at
    // all.
    if (!row.userId) return {};
    const auto found = names.staff.constFind(*row.userId);
    if (found != names.staff.constEnd()) return *found;
    return QStringLiteral("Staff ") + formatSaleIdForDisplay(*row.userId);
}

// A missing note and one of nothing but spaces both come out empty, which lets the PDF show the
// same dash for either.
QString trimmedNote(const StockAdjustmentEntity& row) {
    return row.note ? row.note->trimmed() : QString();
}

// The product history's staff cell: the name, else the stored id, else empty.
QString productStaffCell(const QHash<QString, QString>& staffNames,
                         const StockAdjustmentEntity& row) {
    if (!row.userId) return {};
    // The id is its own default, so an unknown member appears as the raw id, without the "Staff "
    // prefix that the business history adds.
    return staffNames.value(*row.userId, *row.userId);
}

// Wraps every value, needed or not: 5" pipe becomes "5"" pipe" and an empty value becomes "". The
// inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
// doubled too.
QString quoted(const QString& value) {
    QString out = value;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Each cell is quoted before the join, so a comma inside a cell stays data and only the joining
// commas separate columns.
QString quotedLine(const QStringList& cells) {
    QStringList out;
    for (const QString& cell : cells) out << quoted(cell);
    return out.join(QLatin1Char(','));
}

// The order here must match the header lists of both product exports, and productStockHistoryCsv
// also reaches cells 2 to 4 by index. A column added or moved here has to be followed in all those
// places. The note is kept as stored, not trimmed as in the business history.
QStringList productRowCells(const StockAdjustmentEntity& row,
                            const QHash<QString, QString>& staffNames, const AppLocalizations& t) {
    return {stockHistoryRowDate(row.createdAt), QString::number(row.quantityDelta),
            localizedStockAdjustmentReason(t, row.reasonCode), productStaffCell(staffNames, row),
            row.note.value_or(QString())};
}

}  // namespace

QString stockHistoryRowDate(const QDateTime& createdAt) {
    return formatEnglishDate(createdAt, QStringLiteral("MMM d, yyyy HH:mm"));
}

QString stockHistoryCsvCell(const QString& value) { return csvCell(value); }

// The fixed words are written as they stand, and only values go through the cell rules. With no
// rows, the column header is followed directly by the blank line and the summary.
CsvDocument stockAdjustmentHistoryCsv(const QString& businessName,
                                      const std::vector<StockAdjustmentEntity>& rows,
                                      const StockHistoryNames& names, const AppLocalizations& t,
                                      const QDateTime& generatedAt) {
    // For values formatted here, such as dates and numbers. They skip the formula guard, so a
    // delta of -5 is written as -5 and can still be added up in a spreadsheet.
    const auto cell = [](const QString& v) { return stockHistoryCsvCell(v); };
    // Names and notes are people's text: a spreadsheet must not read them as formulas.
    const auto text = [](const QString& v) { return stockHistoryCsvCell(formulaSafeText(v)); };
    CsvDocument csv;
    csv.addLine(QStringLiteral("Stock adjustment history"));
    csv.addLine(QStringLiteral("Business,") + text(businessName));
    csv.addLine(QStringLiteral("Generated,") + cell(formatExportDate(generatedAt)));
    csv.addLine(QString());
    csv.addLine(QStringLiteral("Date,Product,Reason,Delta,Staff,Note"));
    for (const StockAdjustmentEntity& row : rows) {
        // The six cells follow the header line above. They are escaped one by one before the join,
        // so no further quoting may be applied to the finished line.
        csv.addLine(QStringList{cell(formatExportDate(row.createdAt)),
                                text(productName(names, row.productId)),
                                text(localizedStockAdjustmentReason(t, row.reasonCode)),
                                cell(QString::number(row.quantityDelta)),
                                text(staffName(names, row)), text(trimmedNote(row))}
                        .join(QLatin1Char(',')));
    }
    // Computed from the same rows as were just written, so the totals cover the exported list and
    // not some wider history.
    const StockHistorySummary s = summarizeStockHistory(rows);
    csv.addLine(QString());
    csv.addLine(QStringLiteral("Summary"));
    csv.addLine(QStringLiteral("Metric,Value"));
    // Written as plain numbers: a net of 7 appears as 7, while the PDF passes the same figure
    // through signedUnits.
    const std::pair<const char*, int64_t> figures[] = {{"Records", s.changes},
                                                       {"Stock in", s.added},
                                                       {"Stock out", s.removed},
                                                       {"Net units", s.net}};
    for (const auto& [label, value] : figures)
        csv.addLine(cell(QString::fromLatin1(label)) + QLatin1Char(',') +
                    cell(QString::number(value)));
    return csv;
}

// Carries the same columns, name fallbacks and totals as the CSV, but as display text: the title
// and the generated line come from the translations, and empty cells are filled.
PdfExportDocument stockAdjustmentHistoryPdf(const QString& businessName,
                                            const std::vector<StockAdjustmentEntity>& rows,
                                            const StockHistoryNames& names,
                                            const AppLocalizations& t,
                                            const QDateTime& generatedAt) {
    // Gives a row without staff or note a visible "-" in the table; the CSV leaves such cells
    // empty. It runs on the trimmed note, so a note of spaces gets the dash as well.
    const auto orDash = [](const QString& v) { return v.isEmpty() ? QStringLiteral("-") : v; };
    PdfExportDocument doc;
    doc.title = safePdfText(t.stockAdjustmentHistoryForBusiness(businessName));
    doc.generatedLine =
        safePdfText(t.generatedRecords(formatExportDate(generatedAt), qint64(rows.size())));
    doc.table.headers = {QStringLiteral("Date"),   QStringLiteral("Product"),
                         QStringLiteral("Reason"), QStringLiteral("Delta"),
                         QStringLiteral("Staff"),  QStringLiteral("Note")};
    for (const StockAdjustmentEntity& row : rows) {
        doc.table.rows.append({safePdfText(formatExportDate(row.createdAt)),
                               safePdfText(productName(names, row.productId)),
                               safePdfText(localizedStockAdjustmentReason(t, row.reasonCode)),
                               signedUnits(row.quantityDelta),
                               safePdfText(orDash(staffName(names, row))),
                               safePdfText(orDash(trimmedNote(row)))});
    }
    const StockHistorySummary s = summarizeStockHistory(rows);
    doc.summary = {pdfSummaryRow(QStringLiteral("Records"), QString::number(s.changes)),
                   pdfSummaryRow(QStringLiteral("Stock in"), QString::number(s.added)),
                   pdfSummaryRow(QStringLiteral("Stock out"), QString::number(s.removed)),
                   pdfSummaryRow(QStringLiteral("Net units"), signedUnits(s.net))};
    doc.summaryTextSize = 10;
    return doc;
}

// The parameter productName hides the helper function of that name, so inside this function the
// word means the given text and no lookup takes place.
CsvDocument productStockHistoryCsv(const QString& productName,
                                   const std::vector<StockAdjustmentEntity>& rows,
                                   const QHash<QString, QString>& staffNames,
                                   const AppLocalizations& t) {
    CsvDocument csv;
    csv.addLine(quotedLine({QStringLiteral("Product"), formulaSafeText(productName)}));
    csv.addLine(
        quotedLine({QStringLiteral("Date"), QStringLiteral("Delta"), QStringLiteral("Reason"),
                    QStringLiteral("Staff"), QStringLiteral("Note")}));
    for (const StockAdjustmentEntity& row : rows) {
        // Indexes follow productRowCells: 0 is the date and 1 the delta, both formatted by this
        // code and left alone; 2, 3 and 4 are reason, staff and note. The guard is needed although
        // every cell gets quoted, since a spreadsheet removes the quotes before it looks for a
        // formula.
        QStringList cells = productRowCells(row, staffNames, t);
        // A reason code that came by sync is shown as it came: a peer's text too.
        cells[2] = formulaSafeText(cells[2]);
        cells[3] = formulaSafeText(cells[3]);
        cells[4] = formulaSafeText(cells[4]);
        csv.addLine(quotedLine(cells));
    }
    return csv;
}

// Uses the same cells as the product CSV without the formula guard, which has no purpose on a
// page. A missing staff member or note stays an empty cell here, not a dash.
PdfExportDocument productStockHistoryPdf(const QString& productName,
                                         const std::vector<StockAdjustmentEntity>& rows,
                                         const QHash<QString, QString>& staffNames,
                                         const AppLocalizations& t, const QDateTime& generatedAt) {
    PdfExportDocument doc;
    doc.page.margins = QMarginsF(kProductHistoryMargin, kProductHistoryMargin,
                                 kProductHistoryMargin, kProductHistoryMargin);
    doc.title = t.stockHistoryForProduct(productName);
    doc.generatedLine = t.generatedRecords(formatExportDate(generatedAt), qint64(rows.size()));
    doc.table.headers = {QStringLiteral("Date"), QStringLiteral("Delta"), QStringLiteral("Reason"),
                         QStringLiteral("Staff"), QStringLiteral("Note")};
    for (const StockAdjustmentEntity& row : rows)
        doc.table.rows.append(productRowCells(row, staffNames, t));
    return doc;
}

// An id of a/b 7 gives stock_history_ab7_. The ranges are spelled out so that only ASCII letters
// and digits pass; an accented letter is dropped. Since characters are dropped and not replaced,
// a/b and ab share one prefix, and an id with nothing to keep gives stock_history__.
QString productStockHistoryFilePrefix(const QString& productId) {
    QString safe;
    for (QChar c : productId) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (kept) safe += c;
    }
    return QStringLiteral("stock_history_") + safe + QLatin1Char('_');
}
