/*
 * Paints a product image over a box, either with a caller's painter or through a small widget that
 * uses the same function. The stored value is sorted again at each paint and each shown() call, so
 * the widget keeps no state of the picture itself. Painting returns what it drew, while shown()
 * works out its answer without drawing.
 */
#include "shared/product_image_tile.h"

#include <QPainter>

#include "core/assets/product_image_pixmap.h"

namespace {

void paintCentredIcon(QPainter& painter, const QRectF& box, AppIcon icon, qreal size,
                      const QColor& color) {
    // A size of 40 in a 100 x 80 box at the origin gives a square whose top left corner is (30,
    // 20).
    const QRectF rect(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    paintAppIcon(painter, rect, icon, color);
}

}  // namespace

// Having no image and having a file that yields no picture both break out of the switch, and so
// share the placeholder at the end.
ProductImageShown paintProductImageTile(QPainter& painter, const QRectF& box,
                                        const std::optional<QString>& storedValue,
                                        AppIcon placeholderIcon, const QColor& iconColor) {
    const ProductImageSource source = productImageSource(storedValue);
    switch (source.kind) {
        case ProductImageSource::Kind::none:
            break;
        case ProductImageSource::Kind::remote:
            paintCentredIcon(painter, box, AppIcon::cloudQueue, 36, iconColor);
            return ProductImageShown::remoteImage;
        case ProductImageSource::Kind::file:
            // The painter's device is passed as the widget to repaint after the read. When the
            // painter draws on something other than a widget, such as a pixmap, the cast gives
            // null.
            switch (paintPictureCovering(painter, box, source.absolutePath, 12,
                                         dynamic_cast<QWidget*>(painter.device()))) {
                case PicturePainted::picture:
                    return ProductImageShown::picture;
                case PicturePainted::pending:
                    // Looks the same as the fallback; only the returned value tells the two apart.
                    paintCentredIcon(painter, box, placeholderIcon, 40, iconColor);
                    return ProductImageShown::loading;
                case PicturePainted::none:
                    break;
            }
            break;
    }
    paintCentredIcon(painter, box, placeholderIcon, 40, iconColor);
    return ProductImageShown::fallbackIcon;
}

ProductImageTile::ProductImageTile(const std::optional<QString>& storedValue,
                                   AppIcon placeholderIcon, const QColor& iconColor,
                                   QWidget* parent)
    : QWidget(parent),
      storedValue_(storedValue),
      placeholderIcon_(placeholderIcon),
      iconColor_(iconColor) {
    setObjectName(QStringLiteral("productImageTile"));
    // Mouse events go to whatever lies beneath the tile, so a clickable parent still gets them.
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
    const ProductImageSource source = productImageSource(storedValue_);
    switch (source.kind) {
        case ProductImageSource::Kind::none:
            return Shown::fallbackIcon;
        case ProductImageSource::Kind::remote:
            return Shown::remoteImage;
        case ProductImageSource::Kind::file: {
            // At the size the tile paints, so the cut made here is the one it draws.
            const KeptPicture kept = productImagePixmap(
                source.absolutePath, pixelsOfBox(QSizeF(size()), devicePixelRatioF()),
                const_cast<ProductImageTile*>(this));
            // A finished read without a picture counts as the fallback icon, which matches what
            // painting returns; the tile has no broken state of its own.
            if (!kept.ready) return Shown::loading;
            return kept.pixmap.isNull() ? Shown::fallbackIcon : Shown::picture;
        }
    }
    return Shown::fallbackIcon;
}

void ProductImageTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintProductImageTile(painter, QRectF(rect()), storedValue_, placeholderIcon_, iconColor_);
}
