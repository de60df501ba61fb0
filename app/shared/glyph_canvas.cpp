/*
 * Sets up painters for drawn icons: one scales a 24-unit grid onto any rectangle, the other
 * supplies a transparent pixmap to paint on.
 */
#include "shared/glyph_canvas.h"

#include <QPainter>
#include <QPixmap>

void paintOnGlyphGrid(QPainter& painter, const QRectF& rect, const QColor& color,
                      const std::function<void(QPainter&)>& draw) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // The pen scales too: on a 48 px square its 2 units become 4 px.
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    painter.restore();
}

QIcon paintedIcon(int size, qreal ratio,
                  const std::function<void(QPainter&, const QRectF&)>& paint) {
    // A size of 24 at ratio 2 gives 48 x 48 real pixels.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, size, size));
    painter.end();
    return QIcon(pixmap);
}
