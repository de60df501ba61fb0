#include "shared/product_image_tile.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <exception>

#include "core/utils/local_asset_paths.h"

namespace {

void paintCentredIcon(QPainter& painter, const QRectF& box, AppIcon icon, qreal size,
                      const QColor& color) {
    const QRectF rect(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    paintAppIcon(painter, rect, icon, color);
}

// The picture of an absolute file, from the cache when it was read before; null when the
// file is missing or not an image.
QPixmap pictureOf(const QString& file) {
    QPixmap image;
    if (QPixmapCache::find(file, &image)) return image;
    if (image.load(file)) QPixmapCache::insert(file, image);
    return image;
}

std::optional<QString> resolvedFile(const std::optional<QString>& stored) {
    try {
        return LocalAssetPaths::resolveToAbsolutePath(stored);
    } catch (const std::exception&) {
        // A platform without the folders: nothing to look in.
        return std::nullopt;
    }
}

}  // namespace

ProductImageShown paintProductImageTile(QPainter& painter, const QRectF& box,
                                        const std::optional<QString>& storedImage,
                                        AppIcon fallbackIcon, const QColor& iconColor) {
    const std::optional<QString> normalized = LocalAssetPaths::normalizeStoredPath(storedImage);
    if (!normalized) {
        paintCentredIcon(painter, box, fallbackIcon, 40, iconColor);
        return ProductImageShown::fallbackIcon;
    }
    if (LocalAssetPaths::isSyncAssetMarker(*normalized)) {
        paintCentredIcon(painter, box, AppIcon::cloudQueue, 36, iconColor);
        return ProductImageShown::remoteImage;
    }
    const std::optional<QString> file = resolvedFile(normalized);
    const QPixmap image = file ? pictureOf(*file) : QPixmap();
    if (image.isNull()) {
        paintCentredIcon(painter, box, fallbackIcon, 40, iconColor);
        return ProductImageShown::fallbackIcon;
    }
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(clip, Qt::IntersectClip);
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2.0,
                        box.center().y() - scaled.height() / 2.0, scaled.width(), scaled.height());
    painter.drawPixmap(target, image, QRectF(image.rect()));
    painter.restore();
    return ProductImageShown::picture;
}
