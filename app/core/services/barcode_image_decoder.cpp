#include "core/services/barcode_image_decoder.h"

#include <ZXing/ReadBarcode.h>

#include <QImage>

namespace {

constexpr auto kShopFormats =
    ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA |
    ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::Code39 |
    ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::Codabar | ZXing::BarcodeFormat::ITF |
    ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix;

}  // namespace

QList<DecodedBarcode> decodeBarcodes(const QImage& image) {
    if (image.isNull()) return {};
    // The reader works on luminance; one conversion here keeps every camera format readable.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(kShopFormats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // One code per frame: the page takes the first usable code anyway, and the reader's
    // many-codes mode trips an assertion of this library version on some linear codes.
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return {};
    return {{QString::fromStdString(result.text()),
             QString::fromLatin1(ZXing::ToString(result.format()))}};
}
