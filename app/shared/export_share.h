#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <chrono>
#include <functional>

#include "core/csv/csv_document.h"
#include "core/export/pdf_export_document.h"

class AppLocalizations;
class ProviderContainer;
class QWidget;

// The last step of every export: the file goes to the share service (core/services/
// share_service.h) named prefix + stamp + extension, and a failure becomes one notice on the
// screen that asked for the export. Nothing here writes data or changes the screen; an export
// can be repeated at once. When the screen is closed (destroyed or unmounted) before the file
// is handed over, nothing is shared and no notice is shown.

// The notices for the three kinds of failure.
struct ExportFailureNotices {
    // Warning: the share service is missing (ServiceMissingError).
    QString serviceMissing;
    // Error: the share service failed (PlatformServiceError); gets its message, else its code.
    std::function<QString(const QString&)> platformError;
    // Error: anything else; gets the error's display text.
    std::function<QString(const QString&)> otherError;

    // "File sharing is not ready. Fully stop the app and run again.", couldNotExportCsv.
    static ExportFailureNotices csv(const AppLocalizations& t);
    // "PDF sharing is not ready. Fully stop the app and run again.", couldNotExportPdf.
    static ExportFailureNotices pdf(const AppLocalizations& t);
};

struct CsvExportRequest {
    // Builds the whole file from data the screen already holds; may throw.
    std::function<CsvDocument()> compose;
    QString filePrefix;  // "products_export_"
    QString subject;     // usually the writer's title + " · " + export_
    // The CSV notices of `screen`'s language when not given.
    std::function<ExportFailureNotices(const AppLocalizations&)> notices;
};

// Composes, checks that the screen is still shown, encodes (UTF-8, no byte-order mark),
// stamps the file name with the container's clock and shares it as "text/csv" through the
// container's print environment. The future finishes when the share step has returned or the
// notice is shown; it never holds an error.
QFuture<void> exportCsvFile(QWidget* screen, ProviderContainer& container,
                            CsvExportRequest request);

struct PdfExportRequest {
    // Builds the document; gets the generated-at time (the clock's, before rendering).
    std::function<PdfExportDocument(const QDateTime& generatedAt)> compose;
    QString filePrefix;  // "product_stock_"
    // The PDF notices of `screen`'s language when not given.
    std::function<ExportFailureNotices(const AppLocalizations&)> notices;
    // A rendering still running after this long shows its progress, with a Cancel.
    std::chrono::milliseconds progressAfter{500};
};

// Composes on the calling thread, renders on a worker thread so the window stays responsive,
// then, if the screen is still shown, stamps the file name with the clock (read after
// rendering) and shares it as "application/pdf" with the document title as subject. A long
// rendering shows its pages' progress in a window-modal dialog ("Export PDF", "Cancel");
// a cancel stops the rendering, and nothing is shared or noticed. The future finishes as
// exportCsvFile's does.
QFuture<void> exportPdfFile(QWidget* screen, ProviderContainer& container,
                            PdfExportRequest request);
