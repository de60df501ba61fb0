/*
 * Decodes and encodes pictures in memory and works out the sizes they are scaled to. Decoding asks
 * the reader for a reduced size up front, so the picture is not first handed over at full size,
 * and leaves the memory limit to readWithinMemory.
 */
#include "core/assets/image_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

#include "core/assets/logo_image_guard.h"

QImage decodeImageBytes(const QByteArray& bytes, bool applyOrientation, int longest,
                        QSize* declared) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    // A vector picture is not drawn at all; a raster one is read only when its decode fits in
    // memory (a progressive JPEG holds its whole picture while it is read).
    QImageReader reader(&input);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(applyOrientation);
    if (!isKeptPictureFormat(reader.format())) return QImage();
    const QSize size = reader.size();
    if (declared) *declared = size;
    // The size is the stored one, before any turn by the orientation. As both sides share one
    // limit, the result fits either way up.
    if (longest > 0 && size.isValid() && (size.width() > longest || size.height() > longest))
        reader.setScaledSize(QSize(scaledSideWithin(size.width(), size.height(), longest),
                                   scaledSideWithin(size.height(), size.width(), longest)));
    // The whole input serves as the head, so a JPEG's frame is found however much metadata
    // precedes it.
    return readWithinMemory(reader, bytes);
}

QByteArray encodeImageBytes(const QImage& image, ImageEncoding encoding, int quality,
                            QString* failure) {
    const bool png = encoding == ImageEncoding::png;
    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, png ? "png" : "jpeg");
    if (!png) writer.setQuality(quality);
    if (!writer.write(png ? image : image.convertToFormat(QImage::Format_RGB32))) {
        if (failure) *failure = writer.errorString();
        return QByteArray();
    }
    return out;
}

QImage scaledLongerSide(const QImage& image, int side) {
    return image.width() < image.height() ? image.scaledToHeight(side, Qt::SmoothTransformation)
                                          : image.scaledToWidth(side, Qt::SmoothTransformation);
}

int scaledSideWithin(int side, int otherSide, int longest) {
    if (side <= longest && otherSide <= longest) return side;
    if (side >= otherSide) return longest;
    // For 4000 x 3000 within 1024 the height becomes 3000 * 1024 / 4000 = 768. For 5000 x 2 it
    // would round to 0, hence the minimum of 1.
    return std::max(1, int(std::lround(double(side) * longest / double(otherSide))));
}

QImage shrunkByAStep(const QImage& image) {
    const int longer = std::max(image.width(), image.height());
    // 1024 becomes 870. Lengths of 3 and less round back to themselves, so a loop over this needs
    // its own stop. The image must not be empty, or the clamp's bounds would cross.
    return scaledLongerSide(image, std::clamp(int(std::lround(longer * 0.85)), 1, longer));
}
