#pragma once

#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>

class QObject;
class QPainter;
class QRectF;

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

// The longer side of the copy kept of each picture file: what the largest card or preview
// draws. Every box is cut from that copy, so a new card size decodes nothing.
inline constexpr int kKeptPictureSide = 512;

// A picture as a box asks for it.
struct KeptPicture {
    // False while the file's copy is still being read on a worker thread.
    bool ready = true;
    // Null when there is no picture to show (missing, unreadable, refused, not a raster
    // picture).
    QPixmap pixmap;
};

// The picture of a file as a box of `pixelSize` device pixels shows it: cut from the file's
// kept copy (covering the box, around the centre, never enlarged). The file is decoded once,
// through the size guard, on a worker thread, never on the calling one: until its copy is
// ready the answer is not ready, and `waiting` (a widget) gets update() once it is. Main thread
// only.
KeptPicture productImagePixmap(const QString& absolutePath, QSize pixelSize,
                               QObject* waiting = nullptr);

// The picture of a file fitted whole inside a box of `pixelSize` device pixels, its proportions
// kept, never enlarged: for a logo, which is never cropped. Cut from the same kept copy, read
// the same way, as productImagePixmap. Main thread only.
KeptPicture fittedPicturePixmap(const QString& absolutePath, QSize pixelSize,
                                QObject* waiting = nullptr);

// The device pixels a box of `box` logical pixels covers at the pixel ratio `ratio`, at
// least 1 x 1: the size a picture is cut and kept at for it.
QSize pixelsOfBox(QSizeF box, qreal ratio);

// Draws `pixmap` scaled to cover `target`, cropped to it.
void drawPixmapCovering(QPainter& painter, const QRectF& target, const QPixmap& pixmap);

enum class PicturePainted { picture, pending, none };

// The picture of the file covering `box` of the painter, clipped to rounded corners of
// `radius`; nothing is drawn while its copy is being read (pending, `waiting` repainted once
// it is) or when there is no picture to show (none).
PicturePainted paintPictureCovering(QPainter& painter, const QRectF& box,
                                    const QString& absolutePath, qreal radius,
                                    QObject* waiting = nullptr);
