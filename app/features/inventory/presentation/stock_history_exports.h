#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <vector>

#include "core/csv/csv_document.h"
#include "core/export/pdf_export_document.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"

class AppLocalizations;

// What the two stock histories write into their files. Reasons follow the app's language;
// column titles, summary labels and fixed words are English in every language.

// Names by id as the screens hold them: products of the business, its active staff.
struct StockHistoryNames {
    QHash<QString, QString> products;
    QHash<QString, QString> staff;
};

// A row's date as the product history shows and writes it: "Dec 16, 2026 07:20".
QString stockHistoryRowDate(const QDateTime& createdAt);

// The business history's cell rule: double quotes doubled, and a cell holding a comma, a
// double quote, a line feed or a carriage return wrapped in double quotes.
QString stockHistoryCsvCell(const QString& value);

// The business history as CSV: a title block, the rows (newest first as given) and a summary.
CsvDocument stockAdjustmentHistoryCsv(const QString& businessName,
                                      const std::vector<StockAdjustmentEntity>& rows,
                                      const StockHistoryNames& names, const AppLocalizations& t,
                                      const QDateTime& generatedAt);

// The business history as an export PDF (A4 landscape, the standard blocks, 10 pt summary).
PdfExportDocument stockAdjustmentHistoryPdf(const QString& businessName,
                                            const std::vector<StockAdjustmentEntity>& rows,
                                            const StockHistoryNames& names,
                                            const AppLocalizations& t,
                                            const QDateTime& generatedAt);

// One product's history as CSV, every cell quoted: the product line, the header, the rows.
CsvDocument productStockHistoryCsv(const QString& productName,
                                   const std::vector<StockAdjustmentEntity>& rows,
                                   const QHash<QString, QString>& staffNames,
                                   const AppLocalizations& t);

// One product's history for the print dialog: A4 landscape with 2 cm margins, no summary.
PdfExportDocument productStockHistoryPdf(const QString& productName,
                                         const std::vector<StockAdjustmentEntity>& rows,
                                         const QHash<QString, QString>& staffNames,
                                         const AppLocalizations& t, const QDateTime& generatedAt);

// "stock_history_<product id>_": the id keeps only letters, digits, ".", "_" and "-", so a
// stored id can never steer the file's name or folder.
QString productStockHistoryFilePrefix(const QString& productId);
