#pragma once

#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>

// What a stored product image value shows as.
struct ProductImageSource {
    enum class Kind { none, remote, file };
    Kind kind = Kind::none;
    QString absolutePath;  // for a file
};

// Resolves a stored value: none, a "sync_asset:" marker (the file is still on the server),
// or the absolute file to read, found inside the asset folders; empty when there is no such
// file (missing, or outside the asset folders).
ProductImageSource productImageSource(const std::optional<QString>& stored);

// The picture of a file as a box of `pixelSize` device pixels shows it: decoded once, through
// the size guard, straight at that size (covering it, cut around the centre) and kept, so a
// card repaints from a copy of its own size, never from the whole picture. Null when the file
// cannot be read or decoded, or its size is refused. Main thread only.
QPixmap productImagePixmap(const QString& absolutePath, QSize pixelSize);

// The device pixels a box of `box` logical pixels covers at the pixel ratio `ratio`, at
// least 1 x 1: the size a picture is read and kept at for it.
QSize pixelsOfBox(QSizeF box, qreal ratio);

// Draws `pixmap` scaled to cover `target`, cropped to it.
class QPainter;
class QRectF;
void drawPixmapCovering(QPainter& painter, const QRectF& target, const QPixmap& pixmap);

// The picture of the file covering `box` of the painter, clipped to rounded corners of
// `radius`; false, with nothing drawn, when there is no picture to show.
bool paintPictureCovering(QPainter& painter, const QRectF& box, const QString& absolutePath,
                          qreal radius);
