/*
 * Prints receipt documents through Qt, either straight to a named printer or after the system
 * print dialog. Both ways end in the same painting helper, which works in points, so a document
 * keeps its physical size on any device.
 */
#include "core/printing/receipt_print_service.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/theme/app_dialog_frame.h"
#include "core/utils/receipt_templates/receipt_pdf_document.h"

namespace {

// Paints the document at its size in points whatever the printer's resolution.
bool paintOn(QPrinter& printer, const ReceiptDocument& document) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // A point is 1/72 inch: at 600 dpi the scale is about 8.33, so 72 points cover 600 device
    // pixels, one inch.
    const double scale = printer.resolution() / 72.0;
    painter.scale(scale, scale);
    document.paint(painter);
    return painter.end();
}

}  // namespace

bool QtReceiptPrintService::canListPrinters() { return true; }

QList<InstalledPrinter> QtReceiptPrintService::listPrinters() {
    QList<InstalledPrinter> out;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        out.append({info.printerName(),
                    info.description().isEmpty() ? info.printerName() : info.description(),
                    info.makeAndModel(), info.location(), info.printerName() == defaultName,
                    info.state() != QPrinter::Error});
    return out;
}

bool QtReceiptPrintService::printDirect(const InstalledPrinter& target, const QString& jobName,
                                        const ReceiptDocument& document) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(target.url);
    // The printer is looked up again at print time, so one removed since it was listed gives false
    // instead of a job.
    if (info.isNull()) return false;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Puts the origin at the paper's corner rather than at the printable area; with the zero
    // margins below, document coordinates match the page.
    printer.setFullPage(true);
    // The page takes the document's own size in points, so a receipt is not laid out on the
    // printer's default paper.
    printer.setPageLayout(QPageLayout(QPageSize(document.pageSize(), QPageSize::Point),
                                      QPageLayout::Portrait, QMarginsF()));
    return paintOn(printer, document);
}

void QtReceiptPrintService::printWithDialog(QWidget* parent, const QString& jobName,
                                            const ReceiptDocument& document) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    SystemDialogScope systemDialog;
    QPrintDialog dialog(&printer, parent);
    // Here the page layout stays with the printer and the dialog, and cancelling paints nothing.
    if (dialog.exec() == QDialog::Accepted) paintOn(printer, document);
}
