#pragma once

#include <QImage>
#include <optional>

#include "ui/receipt_templates/receipt_pdf_document.h"

// The default look: the styled body with 12 points of page margin.
ReceiptPdfTemplateLayout buildClassicReceiptPdfTemplate(const ReceiptData& receipt,
                                                        const std::optional<QImage>& logo);
