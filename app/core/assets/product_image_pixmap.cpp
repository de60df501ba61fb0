#include "core/assets/product_image_pixmap.h"

#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/assets/logo_image_guard.h"
#include "core/utils/local_asset_paths.h"

ProductImageSource productImageSource(const std::optional<QString>& stored) {
    const std::optional<QString> normalized = LocalAssetPaths::normalizeStoredPath(stored);
    if (!normalized) return {};
    if (LocalAssetPaths::isSyncAssetMarker(*normalized)) {
        return {ProductImageSource::Kind::remote, QString()};
    }
    // Only files inside the asset folders are shown; any other stored path reads as a file
    // that cannot be opened.
    std::optional<QString> resolved;
    try {
        resolved = LocalAssetPaths::resolveInsideAssetFolders(normalized);
    } catch (const std::exception&) {
        // No support folder on this platform: nothing to read from.
    }
    return {ProductImageSource::Kind::file, resolved.value_or(QString())};
}

namespace {

// The copies the cards and previews draw, in KiB: some hundreds of cards at the sizes a
// register shows them.
constexpr int kKeptPicturesKiB = 32 * 1024;

QCache<QString, QPixmap>& keptPictures() {
    static QCache<QString, QPixmap> kept(kKeptPicturesKiB);
    return kept;
}

}  // namespace

QPixmap productImagePixmap(const QString& absolutePath, QSize pixelSize) {
    if (absolutePath.isEmpty() || pixelSize.isEmpty()) return {};
    const QFileInfo info(absolutePath);
    if (!info.isFile()) return {};
    // A replaced file under the same name shows its new picture; each size is a copy of its
    // own.
    const QString key =
        absolutePath + QLatin1Char('@') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
        QLatin1Char('#') + QString::number(info.size()) + QLatin1Char('/') +
        QString::number(pixelSize.width()) + QLatin1Char('x') + QString::number(pixelSize.height());
    QCache<QString, QPixmap>& kept = keptPictures();
    if (const QPixmap* found = kept.object(key)) return *found;
    // A file that does not decode is kept as such too: it is not read again at each paint.
    auto* pixmap = new QPixmap(QPixmap::fromImage(readCoveringImage(absolutePath, pixelSize)));
    const QPixmap result = *pixmap;
    kept.insert(key, pixmap,
                std::max<qsizetype>(1, qsizetype(pixmap->width()) * pixmap->height() * 4 / 1024));
    return result;
}

QSize pixelsOfBox(QSizeF box, qreal ratio) {
    return QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)))
        .expandedTo(QSize(1, 1));
}

bool paintPictureCovering(QPainter& painter, const QRectF& box, const QString& absolutePath,
                          qreal radius) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = productImagePixmap(absolutePath, pixelsOfBox(box.size(), ratio));
    if (pixmap.isNull()) return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    drawPixmapCovering(painter, box, pixmap);
    painter.restore();
    return true;
}

void drawPixmapCovering(QPainter& painter, const QRectF& target, const QPixmap& pixmap) {
    if (pixmap.isNull()) return;
    const QSizeF source = pixmap.size();
    const qreal scale =
        std::max(target.width() / source.width(), target.height() / source.height());
    const QSizeF cut(target.width() / scale, target.height() / scale);
    const QRectF from((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2,
                      cut.width(), cut.height());
    painter.drawPixmap(target, pixmap, from);
}
