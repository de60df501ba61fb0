#pragma once

#include "core/utils/receipt_templates/receipt_pdf_document.h"

// Plain and left-aligned, no logo; boxes only for the balance and the refund.
ReceiptPdfTemplateLayout buildMinimalReceiptPdfTemplate(const ReceiptData& receipt);
