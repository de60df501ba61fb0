#include "shared/product_image_preview.h"

#include <QPainter>
#include <QPainterPath>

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
    pixmap_ = QPixmap();
    switch (source.kind) {
        case ProductImageSource::Kind::none:
            shown_ = Shown::nothing;
            break;
        case ProductImageSource::Kind::remote:
            shown_ = Shown::remote;
            break;
        case ProductImageSource::Kind::file:
            pixmap_ = productImagePixmap(source.absolutePath);
            shown_ = pixmap_.isNull() ? Shown::broken : Shown::picture;
            break;
    }
    setFixedHeight(shown_ == Shown::nothing ? 0 : height_);
    update();
}

void ProductImagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const QColor iconColor = iconColor_;
    const qreal iconSize = 0.4 * height_;
    const QRectF iconRect(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2,
                          iconSize, iconSize);
    switch (shown_) {
        case Shown::nothing:
            return;
        case Shown::picture: {
            QPainterPath clip;
            clip.addRoundedRect(box, 12, 12);
            p.setClipPath(clip);
            drawPixmapCovering(p, box, pixmap_);
            return;
        }
        case Shown::remote:
            paintAppIcon(p, iconRect, AppIcon::cloudQueue, iconColor);
            return;
        case Shown::broken:
            paintAppIcon(p, iconRect, AppIcon::brokenImage, iconColor);
            return;
    }
}
