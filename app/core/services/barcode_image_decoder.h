#pragma once

#include <QList>
#include <QString>

class QImage;

// One barcode read from a picture: its text and the name of its symbology ("EAN-13", "QRCode").
struct DecodedBarcode {
    QString text;
    QString format;
};

// The barcode found in `image` (the reader reports one code per picture); none for a picture
// without one. Reads the symbologies a shop's goods and the app's own receipts carry (EAN and
// UPC, Code 128, Code 39 and 93, Codabar, ITF, QR and Data Matrix), turned or mirrored.
// Safe to call from any thread.
QList<DecodedBarcode> decodeBarcodes(const QImage& image);
