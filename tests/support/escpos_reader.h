#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads an ESC/POS stream back into printed lines with their alignment, weight and
// size, so tests can check what a printer would show rather than raw bytes.
struct EscPosSegment {
    int position = -1;  // absolute dot position set before the text, -1 when none
    QString text;
    char align = 'L';  // 'L', 'C' or 'R' as set when the segment started
    bool bold = false;
    int height = 1;
    int width = 1;
};

struct EscPosLine {
    enum class Kind { text, blank, image, barcode, cut };
    Kind kind = Kind::text;
    QList<EscPosSegment> segments;  // text lines: one per text or column
    int imageBytesPerRow = 0;
    int imageHeight = 0;
    QByteArray imageData;
    QByteArray barcodeData;
    int barcodeHeight = 0;
    int barcodeTextPosition = 0;
    char align = 'L';  // for images and barcodes

    QString text() const;         // all segments' text, concatenated
    QStringList columns() const;  // each segment's text
    const EscPosSegment& first() const { return segments.front(); }
};

struct EscPosDocument {
    QList<EscPosLine> lines;
    int initialiseCount = 0;
    int styleEndCount = 0;  // FS . commands seen

    // Index of the first text line whose text equals `text`, or -1.
    int find(const QString& text) const;
    QStringList texts()
        const;  // text of every line, "" for blanks, "<image>", "<barcode>", "<cut>"
};

// Throws std::runtime_error on a byte sequence it does not know.
EscPosDocument readEscPos(const QByteArray& bytes);
