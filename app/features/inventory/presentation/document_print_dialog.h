#pragma once

#include <memory>

#include "core/export/pdf_export_document.h"
#include "core/state/provider.h"

class QWidget;

// Prints an export document through the system print dialog. The document is laid out on its
// own page set-up (its margins included) and painted only once the user confirms; cancelling
// prints nothing. Failures throw.
class DocumentPrintDialog {
public:
    virtual ~DocumentPrintDialog() = default;
    virtual void print(QWidget* parent, const PdfExportDocument& document) = 0;
};

// The dialog the screens print through: the system's, unless a test overrides it with a fake.
extern const Provider<std::shared_ptr<DocumentPrintDialog>> documentPrintDialogProvider;
