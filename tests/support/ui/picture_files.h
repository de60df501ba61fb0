#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

// Pictures as they come from outside: plain ones of a colour, and PNGs whose header declares
// a size their pixels do not have.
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
