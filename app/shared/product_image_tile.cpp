#include "shared/product_image_tile.h"

#include <QPainter>
#include <QPainterPath>

#include "core/assets/product_image_pixmap.h"

namespace {

void paintCentredIcon(QPainter& painter, const QRectF& box, AppIcon icon, qreal size,
                      const QColor& color) {
    const QRectF rect(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    paintAppIcon(painter, rect, icon, color);
}

ProductImageShown shownFor(const ProductImageSource& source, QPixmap* pixmap) {
    switch (source.kind) {
        case ProductImageSource::Kind::none:
            return ProductImageShown::fallbackIcon;
        case ProductImageSource::Kind::remote:
            return ProductImageShown::remoteImage;
        case ProductImageSource::Kind::file:
            *pixmap = productImagePixmap(source.absolutePath);
            return pixmap->isNull() ? ProductImageShown::fallbackIcon : ProductImageShown::picture;
    }
    return ProductImageShown::fallbackIcon;
}

}  // namespace

ProductImageShown paintProductImageTile(QPainter& painter, const QRectF& box,
                                        const std::optional<QString>& storedValue,
                                        AppIcon placeholderIcon, const QColor& iconColor) {
    QPixmap pixmap;
    const ProductImageShown shown = shownFor(productImageSource(storedValue), &pixmap);
    switch (shown) {
        case ProductImageShown::fallbackIcon:
            paintCentredIcon(painter, box, placeholderIcon, 40, iconColor);
            return shown;
        case ProductImageShown::remoteImage:
            paintCentredIcon(painter, box, AppIcon::cloudQueue, 36, iconColor);
            return shown;
        case ProductImageShown::picture: {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(box, 12, 12);
            painter.setClipPath(clip);
            drawPixmapCovering(painter, box, pixmap);
            painter.restore();
            return shown;
        }
    }
    return shown;
}

ProductImageTile::ProductImageTile(const std::optional<QString>& storedValue,
                                   AppIcon placeholderIcon, const QColor& iconColor,
                                   QWidget* parent)
    : QWidget(parent),
      storedValue_(storedValue),
      placeholderIcon_(placeholderIcon),
      iconColor_(iconColor) {
    setObjectName(QStringLiteral("productImageTile"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProductImageTile::setStoredValue(const std::optional<QString>& storedValue) {
    storedValue_ = storedValue;
    update();
}

void ProductImageTile::setPlaceholderIcon(AppIcon icon) {
    if (placeholderIcon_ == icon) return;
    placeholderIcon_ = icon;
    update();
}

ProductImageTile::Shown ProductImageTile::shown() const {
    QPixmap pixmap;
    return shownFor(productImageSource(storedValue_), &pixmap);
}

void ProductImageTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintProductImageTile(painter, QRectF(rect()), storedValue_, placeholderIcon_, iconColor_);
}
