#pragma once

// The export module: every CSV file and PDF document the app hands to the user follows the
// conventions kept here, so a new export only says what its rows are.
//
// CSV (QtCore only, in the data library: core/csv/)
//   csv_cell.h      csvCell() quoting; formulaSafeText() / withoutFormulaGuard(); CsvField for
//                   people's text (guarded) versus the app's own values (as they are)
//   csv_document.h  CsvDocument: lines and rows in memory, UTF-8 without BOM, "\n" after each
//   csv_reader.h    decodeCsvFile() (strict UTF-8, BOM dropped) and parseCsv() for imports
//   export_stamp.h  file names prefix + "yyyyMMdd_HHmmss" + extension, the in-file date
//                   pattern "yyyy-MM-dd HH:mm"; "now" is the clock of the caller's container
//
// PDF (app library)
//   pdf_export_document.h  PdfExportDocument (title, generated line, table, summary rows) on A4
//                          with orientation and margins as parameters; safePdfText(),
//                          pdfSummaryRow(), renderPdfExport()
//   pdf_export_layout.h    the placed pages behind the PDF, for tests and page breaks
//
// Sharing (app library, in shared/ since it shows notices; include it on its own)
//   shared/export_share.h  exportCsvFile() and exportPdfFile(): compose, skip a closed screen,
//                   stamp with the container's clock, hand to the container's ShareService, and
//                   turn failures into the standard notices (ExportFailureNotices::csv / ::pdf, or
//                   an export's own)
//
// A typical list export:
//
//   exportCsvFile(screen, container, {[&] {
//                              CsvDocument csv;
//                              csv.addLine("id,name,amount");
//                              for (const Row& r : rows)
//                                  csv.addRow({CsvField::plain(r.id), CsvField::text(r.name),
//                                              CsvField::plain(r.amount)});
//                              return csv;
//                          },
//                          "sales_export_", t.sales() + " · " + t.export_(), {}});
//
//   exportPdfFile(screen, container, {[&](const QDateTime& generatedAt) {
//                              PdfExportDocument doc;   // PdfExportPage::portrait() for reports
//                              doc.title = ...;
//                              doc.generatedLine = "Generated: " + formatExportDate(generatedAt);
//                              ...
//                              return doc;
//                          },
//                          "sales_export_", {}});

#include "core/csv/csv_cell.h"
#include "core/csv/csv_document.h"
#include "core/csv/csv_reader.h"
#include "core/csv/export_stamp.h"
#include "core/export/pdf_export_document.h"
