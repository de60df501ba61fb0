#include "support/ui/widget_pixels.h"

#include <QPixmap>
#include <QWidget>

QImage renderWidget(QWidget* widget) {
    QImage image = widget->grab().toImage();
    image.setDevicePixelRatio(1.0);
    return image;
}

QColor pixelAt(QWidget* widget, QPoint point) {
    const QImage image = renderWidget(widget);
    const qreal ratio = widget->devicePixelRatioF();
    return image.pixelColor(QPoint(qRound(point.x() * ratio), qRound(point.y() * ratio)));
}

QString hex(const QColor& color) { return color.name(QColor::HexRgb); }
