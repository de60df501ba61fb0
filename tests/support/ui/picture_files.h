#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

// Pictures as they come from outside: plain ones of a colour, and ones whose header declares a
// size their pixels do not have.
namespace picture_files {

// Opaque unless the colour is not.
inline QByteArray png(int width, int height, QColor colour = Qt::red) {
    QImage image(width, height,
                 colour.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small PNG whose header declares width x height. With `headerOnly` the file ends after the
// header (some fifty bytes); else it keeps the 8 x 8 pixels it was made with.
inline QByteArray pngDeclaring(quint32 width, quint32 height, bool headerOnly = false) {
    QByteArray bytes = png(8, 8);
    // IHDR's width and height sit at bytes 16..23, its checksum at 29..32.
    const auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, width);
    put(20, height);
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, crc ^ 0xFFFFFFFFu);
    if (headerOnly) bytes = bytes.left(33) + QByteArray::fromHex("0000000049454e44ae426082");
    return bytes;
}

// A JPEG of width x height, as a camera writes one (a flat colour: small on disk, every pixel
// decoded all the same).
inline QByteArray jpeg(int width, int height, QColor colour = Qt::red) {
    QByteArray bytes;
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(colour);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
    }
    return bytes;
}

// A picture of a colour in `format` ("webp", "tiff", "bmp", ...) as Qt writes it; empty when no
// writer for it is installed.
inline QByteArray encoded(const char* format, int width, int height, QColor colour = Qt::red) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) return QByteArray();
    return bytes;
}

// A progressive JPEG of width x height, in colour or in grey, as phones and web pages write
// them: the decoder holds the whole picture while it reads it, whatever size it reads at.
inline QByteArray progressiveJpeg(int width, int height, bool grey = false,
                                  QColor colour = Qt::red) {
    QImage image(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image)) return QByteArray();
    return bytes;
}

// `jpeg` with the width and height in its frame header changed: a small file that declares a
// large picture. Empty when no frame header is found.
inline QByteArray jpegDeclaring(QByteArray jpeg, quint16 width, quint16 height) {
    for (int pos = 2; pos + 9 < jpeg.size();) {
        const quint8 marker = quint8(jpeg[pos + 1]);
        const int length = (quint8(jpeg[pos + 2]) << 8) | quint8(jpeg[pos + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            jpeg[pos + 5] = char(height >> 8);
            jpeg[pos + 6] = char(height & 0xFF);
            jpeg[pos + 7] = char(width >> 8);
            jpeg[pos + 8] = char(width & 0xFF);
            return jpeg;
        }
        pos += 2 + length;
    }
    return QByteArray();
}

// A small lossy WebP whose frame declares width x height (each at most 16383).
inline QByteArray webpDeclaring(quint16 width, quint16 height) {
    QByteArray bytes = encoded("webp", 8, 8);
    // "RIFF" size "WEBP" "VP8 " size, then the frame tag and start code; the 14-bit width and
    // height follow, little-endian.
    if (bytes.mid(12, 4) != "VP8 " || bytes.mid(23, 3) != QByteArray::fromHex("9d012a"))
        return QByteArray();
    bytes[26] = char(width & 0xFF);
    bytes[27] = char((width >> 8) & 0x3F);
    bytes[28] = char(height & 0xFF);
    bytes[29] = char((height >> 8) & 0x3F);
    return bytes;
}

// A small TIFF whose first directory declares width x height.
inline QByteArray tiffDeclaring(quint32 width, quint32 height) {
    QByteArray bytes = encoded("tiff", 8, 8);
    if (!bytes.startsWith("II*")) return QByteArray();
    const auto get = [&](int at, int size) {
        quint32 v = 0;
        for (int i = size - 1; i >= 0; --i) v = (v << 8) | quint8(bytes[at + i]);
        return v;
    };
    const auto put = [&](int at, int size, quint32 v) {
        for (int i = 0; i < size; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    const int directory = int(get(4, 4));
    const int entries = int(get(directory, 2));
    for (int e = 0; e < entries; ++e) {
        const int entry = directory + 2 + 12 * e;
        const quint32 tag = get(entry, 2);
        if (tag != 256 && tag != 257) continue;
        // A short or a long, held in the entry itself.
        put(entry + 2, 2, 4);
        put(entry + 4, 4, 1);
        put(entry + 8, 4, tag == 256 ? width : height);
    }
    return bytes;
}

// A vector picture that declares width x height and fills it red: a few hundred bytes that a
// drawing library would render at any size asked of it.
inline QByteArray svg(int width = 400, int height = 400) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "width=\"%1\" height=\"%2\"><rect width=\"%1\" height=\"%2\" "
               "fill=\"#ff0000\"/></svg>\n")
        .arg(width)
        .arg(height)
        .toUtf8();
}

inline bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace picture_files
