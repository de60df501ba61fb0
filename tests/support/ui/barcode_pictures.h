#pragma once

#include <QImage>
#include <QString>

// Pictures of barcodes as a camera sees them, drawn by the barcode library's own writer, so
// the reading tests never depend on a camera: one code on a white 1280x720 frame.
enum class PictureCode { ean13, ean8, upcA, upcE, code128, code39, itf, qr };

// `code` drawn with modules of `modulePixels`, centred on a white frame of `frame` size.
QImage barcodeFrame(PictureCode code, const QString& text, int modulePixels = 4,
                    QSize frame = QSize(1280, 720));
// `picture` turned by `degrees` about its centre on white, at the same size.
QImage turned(const QImage& picture, double degrees);
// `picture` with grey noise of up to `amplitude` levels, from a fixed seed.
QImage withNoise(const QImage& picture, int amplitude, unsigned seed = 7);
