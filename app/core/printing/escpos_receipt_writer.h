#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

#include "core/config/printer_settings.h"
#include "core/printing/receipt_asset_locator.h"

struct ReceiptData;

// The byte stream of a thermal receipt: header with optional logo, items, totals,
// payments, refund line, CODE128 barcode of the sale number, footer and full cut.
// `classic` and `modern` give the same bytes; `minimal` drops the logo, the large
// name and every blank separator line. The logo path is the business's stored one.
QByteArray buildReceiptEscPosBytes(
    const ReceiptData& receipt, const std::optional<QString>& logoPath, PrinterPaperSize paper,
    ReceiptTemplate receiptTemplate,
    const ReceiptAssetLocator& assets = ReceiptAssetLocator::standard());

// The box the thermal logo is fitted into, its proportions kept: the paper's logo width, 240
// dots (58 mm) or 400 dots (80 mm), and at most as tall as that width, so that no logo makes
// the receipt longer than a square of it.
QSize escPosLogoBox(PrinterPaperSize paper);
