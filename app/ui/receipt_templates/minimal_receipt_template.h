#pragma once

#include "ui/receipt_templates/receipt_pdf_document.h"

// Plain and left-aligned, no logo; boxes only for the balance and the refund.
ReceiptPdfTemplateLayout buildMinimalReceiptPdfTemplate(const ReceiptData& receipt);
