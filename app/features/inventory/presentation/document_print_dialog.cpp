/*
 * Prints an export document on A4 through the system's print dialog. The printer is set up first,
 * the dialog lets the user adjust it, and only after acceptance are the pages laid out and painted
 * one by one. The provider at the end hands this out behind the DocumentPrintDialog interface.
 */
#include "features/inventory/presentation/document_print_dialog.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "core/errors/app_exception.h"
#include "core/export/pdf_export_layout.h"
#include "core/services/system_dialog_scope.h"

namespace {

class SystemPrintDialog : public DocumentPrintDialog {
public:
    void print(QWidget* parent, const PdfExportDocument& document) override {
        QPrinter printer(QPrinter::HighResolution);
        // The layout places everything inside the document's own margins, so the printer
        // gets the whole sheet.
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), document.page.orientation,
                                          QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        printer.setDocName(document.title);
        SystemDialogScope systemDialog;
        QPrintDialog dialog(&printer, parent);
        // Returns before any layout or painting, so cancelling costs nothing and starts no print
        // job.
        if (dialog.exec() != QDialog::Accepted) return;
        const PdfExportLayout layout = layoutPdfExport(document);
        QPainter painter;
        if (!painter.begin(&printer))
            throw PlainException(QStringLiteral("The printer could not be started"));
        // The layout is in points, 72 to the inch, while the painter works in device dots: at 1200
        // dpi the scale is about 16.67. It is read after the dialog because the user may have
        // picked a printer with another resolution.
        const double scale = printer.resolution() / 72.0;
        painter.scale(scale, scale);
        for (qsizetype i = 0; i < layout.pages.size(); ++i) {
            // begin() has already opened the first page, so a new one is asked for only from the
            // second on; asking earlier would print a blank sheet.
            if (i > 0 && !printer.newPage())
                throw PlainException(QStringLiteral("The printer refused a new page"));
            paintPdfExportPage(painter, layout.pages[i]);
        }
        painter.end();
    }
};

}  // namespace

const Provider<std::shared_ptr<DocumentPrintDialog>> documentPrintDialogProvider(
    QStringLiteral("documentPrintDialogProvider"),
    [](Ref&) -> std::shared_ptr<DocumentPrintDialog> {
        return std::make_shared<SystemPrintDialog>();
    });
