/*
 * Draws a barcode with ZXing's writer as a small grey image, one pixel per module across, and
 * scales it up onto a white frame. The other two functions take a finished picture and return a
 * tilted or noisy copy, leaving their input as it was, so the steps can be chained.
 */
#include "support/ui/barcode_pictures.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>
#include <QTransform>
#include <random>

namespace {

ZXing::BarcodeFormat formatOf(PictureCode code) {
    switch (code) {
        case PictureCode::ean13:
            return ZXing::BarcodeFormat::EAN13;
        case PictureCode::ean8:
            return ZXing::BarcodeFormat::EAN8;
        case PictureCode::upcA:
            return ZXing::BarcodeFormat::UPCA;
        case PictureCode::upcE:
            return ZXing::BarcodeFormat::UPCE;
        case PictureCode::code128:
            return ZXing::BarcodeFormat::Code128;
        case PictureCode::code39:
            return ZXing::BarcodeFormat::Code39;
        case PictureCode::itf:
            return ZXing::BarcodeFormat::ITF;
        case PictureCode::qr:
            return ZXing::BarcodeFormat::QRCode;
    }
    return ZXing::BarcodeFormat::QRCode;
}

}  // namespace

QImage barcodeFrame(PictureCode code, const QString& text, int modulePixels, QSize frame) {
    ZXing::MultiFormatWriter writer(formatOf(code));
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    // The writer adds no quiet zone; the white of the frame around the symbol has to serve as one,
    // so keep the frame larger than the symbol.
    writer.setMargin(0);
    const ZXing::BitMatrix bits = writer.encode(text.toStdString(), 0, 0);
    const bool linear = code != PictureCode::qr;
    const int barHeight = linear ? 60 : 1;
    // A linear code is the same at every height, so one row is enough and the drawing below
    // stretches it.
    QImage symbol(bits.width(), linear ? 1 : bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < symbol.height(); ++y) {
        uchar* row = symbol.scanLine(y);
        for (int x = 0; x < symbol.width(); ++x) row[x] = bits.get(x, linear ? 0 : y) ? 0 : 255;
    }
    // An EAN-13 is 95 modules wide: at 4 pixels each it is drawn 380 by 120, with its corner at
    // (450, 300) in a 1280x720 frame.
    const QSize drawn(symbol.width() * modulePixels,
                      linear ? barHeight * modulePixels / 2 : symbol.height() * modulePixels);
    QImage out(frame, QImage::Format_Grayscale8);
    out.fill(255);
    QPainter painter(&out);
    // Smoothing would blur the edges between bars into grey.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPoint at((frame.width() - drawn.width()) / 2, (frame.height() - drawn.height()) / 2);
    painter.drawImage(QRect(at, drawn), symbol);
    return out;
}

QImage turned(const QImage& picture, double degrees) {
    QImage out(picture.size(), QImage::Format_Grayscale8);
    out.fill(255);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The last call acts on the points first: the centre moves to the origin, the picture turns
    // there and moves back. Corners that swing outside the frame are lost.
    painter.translate(picture.width() / 2.0, picture.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-picture.width() / 2.0, -picture.height() / 2.0);
    painter.drawImage(0, 0, picture);
    return out;
}

QImage withNoise(const QImage& picture, int amplitude, unsigned seed) {
    QImage out = picture.convertToFormat(QImage::Format_Grayscale8);
    std::mt19937 random(seed);
    // Both ends are included. The sum is clamped below, so 250 + 10 stays white at 255 instead of
    // wrapping round to 4.
    std::uniform_int_distribution<int> delta(-amplitude, amplitude);
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x)
            row[x] = uchar(std::clamp(row[x] + delta(random), 0, 255));
    }
    return out;
}
