#pragma once

#include <QPixmap>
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

// The picture of a file, cached by path; null when it cannot be read or decoded.
QPixmap productImagePixmap(const QString& absolutePath);

// Draws `pixmap` scaled to cover `target`, cropped to it.
class QPainter;
class QRectF;
void drawPixmapCovering(QPainter& painter, const QRectF& target, const QPixmap& pixmap);
