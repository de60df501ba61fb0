/*
 * Pairs the nodes of the shared styled body with this template's side margin.
 */
#include "ui/receipt_templates/classic_receipt_template.h"

ReceiptPdfTemplateLayout buildClassicReceiptPdfTemplate(const ReceiptData& receipt,
                                                        const std::optional<QImage>& logo) {
    return {12, buildReceiptPdfWidgetsWithStyle(receipt, logo)};
}
