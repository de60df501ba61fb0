#pragma once

#include <memory>

#include "core/export/pdf_export_document.h"

class QWidget;

// Prints an export document through the system print dialog. The document is laid out on its
// own page set-up (its margins included) and painted only once the user confirms; cancelling
// prints nothing. Failures throw. Tests put a fake in place of the Qt dialog.
class DocumentPrintDialog {
public:
    virtual ~DocumentPrintDialog() = default;
    virtual void print(QWidget* parent, const PdfExportDocument& document) = 0;

    static DocumentPrintDialog& current();
    // A null dialog restores the system one.
    static void setCurrent(std::shared_ptr<DocumentPrintDialog> dialog);
};
