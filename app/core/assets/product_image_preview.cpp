/*
 * Shows a stored product image value as a picture with rounded corners, a cloud icon for an image
 * still on the server, or a broken frame icon when there is no picture to draw. The value is
 * resolved once, when it is set, into a state and a pixmap, and painting reads only these two, so
 * a new value has to come through the setter.
 */
#include "core/assets/product_image_preview.h"

#include <QPainter>
#include <QPainterPath>

#include "core/assets/product_image_pixmap.h"
#include "core/theme/apply_app_theme.h"
#include "shared/glyph_canvas.h"

ProductImagePreview::ProductImagePreview(const std::optional<QString>& storedValue, int height,
                                         QWidget* parent)
    : QWidget(parent), height_(height) {
    setObjectName(QStringLiteral("productImagePreview"));
    // Needs height_ already set, since the setter derives the widget's height from it.
    setStoredValue(storedValue);
}

void ProductImagePreview::setStoredValue(const std::optional<QString>& storedValue) {
    const ProductImageSource source = productImageSource(storedValue);
    // The none and remote cases assign no pixmap, so without this the previous picture would stay
    // in memory.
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
    // Without a value the widget collapses to no height; the width is left to the layout.
    setFixedHeight(shown_ == Shown::nothing ? 0 : height_);
    // Going from a picture to the cloud keeps the height, so no resize would trigger the repaint.
    update();
}

void ProductImagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const QColor iconColor = activeAppTheme().colorScheme.onSurfaceVariant;
    const qreal iconSize = 0.4 * height_;
    // Centred square: at height 120 in a 300 wide box, the side is 48 and the corner (126, 36).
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
            paintOnGlyphGrid(p, iconRect, iconColor, [](QPainter& g) {
                QPainterPath cloud;
                cloud.moveTo(7, 18);
                cloud.cubicTo(2, 18, 2, 11, 7, 11);
                cloud.cubicTo(8, 5, 17, 5, 17.5, 10);
                cloud.cubicTo(22, 10, 22, 18, 17, 18);
                cloud.closeSubpath();
                g.drawPath(cloud);
            });
            return;
        case Shown::broken:
            paintOnGlyphGrid(p, iconRect, iconColor, [](QPainter& g) {
                // The frame is open from 13 to 17 on the left and 11 to 16 on the right; the
                // zigzag ends inside these gaps.
                g.drawPolyline(
                    QPolygonF({QPointF(3, 13), QPointF(3, 4), QPointF(21, 4), QPointF(21, 11)}));
                g.drawPolyline(
                    QPolygonF({QPointF(21, 16), QPointF(21, 20), QPointF(3, 20), QPointF(3, 17)}));
                g.drawPolyline(QPolygonF({QPointF(3, 15), QPointF(8, 10), QPointF(12, 14),
                                          QPointF(16, 9), QPointF(21, 14)}));
            });
            return;
    }
}
