#include "ui/receipt_templates/classic_receipt_template.h"

ReceiptPdfTemplateLayout buildClassicReceiptPdfTemplate(
    const ReceiptData& receipt, const std::optional<QByteArray>& logoBytes) {
    return {12, buildReceiptPdfWidgetsWithStyle(receipt, logoBytes)};
}
