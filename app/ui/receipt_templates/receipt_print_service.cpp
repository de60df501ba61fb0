#include "ui/receipt_templates/receipt_print_service.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/services/system_dialog_scope.h"
#include "ui/receipt_templates/receipt_pdf_document.h"

namespace {

// Paints the document at its size in points whatever the printer's resolution.
bool paintOn(QPrinter& printer, const ReceiptDocument& document) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double scale = printer.resolution() / 72.0;
    painter.scale(scale, scale);
    document.paint(painter);
    return painter.end();
}

}  // namespace

bool paintReceiptWithPrinterSettings(QPrinter& printer, const ReceiptDocument& document) {
    // The printable area of the printer's own paper, in points from its top-left corner.
    const QRectF page = printer.pageRect(QPrinter::Point);
    const QSizeF size = document.pageSize();
    if (page.isEmpty() || size.isEmpty()) return false;
    // A receipt wider than the paper is scaled down to its width, never up; a longer one goes
    // on as many pages as it needs.
    const double fit = std::min(1.0, page.width() / size.width());
    const double slice = page.height() / fit;
    const double toDevice = printer.resolution() / 72.0;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (double top = 0; top < size.height(); top += slice) {
        if (top > 0 && !printer.newPage()) return false;
        painter.save();
        painter.scale(toDevice * fit, toDevice * fit);
        painter.setClipRect(QRectF(0, 0, size.width(), slice));
        painter.translate(0, -top);
        document.paint(painter);
        painter.restore();
    }
    return painter.end();
}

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
    if (info.isNull()) return false;
    // The printer keeps its own paper, margins and other settings as set up on this machine.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    return paintReceiptWithPrinterSettings(printer, document);
}

void QtReceiptPrintService::printWithDialog(QWidget* parent, const QString& jobName,
                                            const ReceiptDocument& document) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    SystemDialogScope systemDialog;
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted) paintOn(printer, document);
}
