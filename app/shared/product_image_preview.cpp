#include "shared/product_image_preview.h"

#include <QPainter>

#include "core/assets/product_image_pixmap.h"
#include "shared/app_icon.h"

ProductImagePreview::ProductImagePreview(const AppColorScheme& colors,
                                         const std::optional<QString>& storedValue, int height,
                                         QWidget* parent)
    : QWidget(parent), iconColor_(colors.onSurfaceVariant), height_(height) {
    setObjectName(QStringLiteral("productImagePreview"));
    setStoredValue(storedValue);
}

void ProductImagePreview::setStoredValue(const std::optional<QString>& storedValue) {
    const ProductImageSource source = productImageSource(storedValue);
    file_.clear();
    switch (source.kind) {
        case ProductImageSource::Kind::none:
            shown_ = Shown::nothing;
            break;
        case ProductImageSource::Kind::remote:
            shown_ = Shown::remote;
            break;
        case ProductImageSource::Kind::file:
            file_ = source.absolutePath;
            shown_ =
                productImagePixmap(file_, pixelSize()).isNull() ? Shown::broken : Shown::picture;
            break;
    }
    setFixedHeight(shown_ == Shown::nothing ? 0 : height_);
    update();
}

QSize ProductImagePreview::pixelSize() const {
    return pixelsOfBox(QSizeF(width(), height_), devicePixelRatioF());
}

void ProductImagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const qreal iconSize = 0.4 * height_;
    const QRectF iconRect(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2,
                          iconSize, iconSize);
    switch (shown_) {
        case Shown::nothing:
            return;
        case Shown::picture:
            // Read once at this size and kept; a file that turned unreadable shows as broken.
            if (paintPictureCovering(p, box, file_, 12)) return;
            shown_ = Shown::broken;
            [[fallthrough]];
        case Shown::broken:
            paintAppIcon(p, iconRect, AppIcon::brokenImage, iconColor_);
            return;
        case Shown::remote:
            paintAppIcon(p, iconRect, AppIcon::cloudQueue, iconColor_);
            return;
    }
}
