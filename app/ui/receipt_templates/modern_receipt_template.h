#pragma once

#include <QImage>
#include <optional>

#include "ui/receipt_templates/receipt_pdf_document.h"

// Edge to edge: dark header band, shaded item rows, outlined total, dark thank-you band.
ReceiptPdfTemplateLayout buildModernReceiptPdfTemplate(const ReceiptData& receipt,
                                                       const std::optional<QImage>& logo);

// Label at the left (#616161), bold value at the right (#212121 unless given).
PdfNodePtr modernSummaryRow(const QString& label, const QString& value, const PdfTextStyle& base,
                            std::optional<QColor> valueColor = std::nullopt);
