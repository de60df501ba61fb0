/*
 * Grabs a widget into an image and reads colours from it. pixelAt draws the whole widget anew
 * through renderWidget for its single pixel, while inkColumns scans an image already taken.
 */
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
    // The image is in device pixels: at ratio 2 the point (10, 5) is read at (20, 10).
    const qreal ratio = widget->devicePixelRatioF();
    return image.pixelColor(QPoint(qRound(point.x() * ratio), qRound(point.y() * ratio)));
}

QString hex(const QColor& color) { return color.name(QColor::HexRgb); }

std::pair<int, int> inkColumns(const QImage& image, const QColor& ink, int tolerance) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Strictly below: 20 off in each channel sums to 60 and misses at tolerance 60.
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                    std::abs(c.blue() - ink.blue()) <
                tolerance) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}
