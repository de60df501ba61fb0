#pragma once

#include <QByteArray>
#include <QImage>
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

// The same bytes with the logo already read by readEscPosLogo (none: no logo), so that a
// print can read a large logo away from the screen's thread.
QByteArray buildReceiptEscPosBytesWithLogo(const ReceiptData& receipt,
                                           const std::optional<QImage>& logo,
                                           PrinterPaperSize paper, ReceiptTemplate receiptTemplate);

// The logo file a thermal receipt of this template prints, found through `assets`; none for
// `minimal`, for no logo and for a reference that leads to no readable file.
std::optional<QString> escPosLogoFile(const std::optional<QString>& logoPath,
                                      ReceiptTemplate receiptTemplate,
                                      const ReceiptAssetLocator& assets);

// The logo in `file` as the roll prints it: decoded through the size guard, on white, its plain
// border trimmed, box-resized into escPosLogoBox and greyed for the printer's dithering. None
// when it cannot be read, is refused or is all border. Touches no widget; any thread.
std::optional<QImage> readEscPosLogo(const QString& file, PrinterPaperSize paper);

// The box the thermal logo is fitted into, its proportions kept: the paper's logo width, 240
// dots (58 mm) or 400 dots (80 mm), and at most as tall as that width, so that no logo makes
// the receipt longer than a square of it.
QSize escPosLogoBox(PrinterPaperSize paper);
