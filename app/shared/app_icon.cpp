#include "shared/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "shared/glyph_canvas.h"

namespace {

QPainterPath exclamation(qreal cx, qreal top, qreal bottom, qreal dotY) {
    QPainterPath p;
    p.addRoundedRect(QRectF(cx - 1, top, 2, bottom - top), 1, 1);
    p.addEllipse(QPointF(cx, dotY), 1.2, 1.2);
    return p;
}

void paintGlyph(QPainter& p, AppIconKind kind, const QColor& color) {
    QPen stroke(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (kind) {
        case AppIconKind::checkCircleFilled: {
            QPainterPath circle;
            circle.addEllipse(QPointF(12, 12), 10, 10);
            QPainterPath check;
            check.moveTo(7.2, 12.4);
            check.lineTo(10.4, 15.6);
            check.lineTo(16.8, 9.2);
            QPainterPathStroker stroker;
            stroker.setWidth(2.2);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            p.fillPath(circle.subtracted(stroker.createStroke(check)), color);
            break;
        }
        case AppIconKind::errorOutline:
            p.setPen(stroke);
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.fillPath(exclamation(12, 6.8, 13.2, 16.6), color);
            break;
        case AppIconKind::infoOutline:
            p.setPen(stroke);
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.fillPath(exclamation(12, 10.8, 17.2, 7.4), color);
            break;
        case AppIconKind::warningTriangle: {
            QPainterPath tri;
            tri.moveTo(12, 2.5);
            tri.lineTo(22.5, 20.5);
            tri.lineTo(1.5, 20.5);
            tri.closeSubpath();
            p.fillPath(tri.subtracted(exclamation(12, 9, 14.6, 17.4)), color);
            break;
        }
        case AppIconKind::backspace: {
            p.setPen(stroke);
            QPainterPath cap;
            cap.moveTo(8, 5);
            cap.lineTo(21, 5);
            cap.lineTo(21, 19);
            cap.lineTo(8, 19);
            cap.lineTo(2, 12);
            cap.closeSubpath();
            p.drawPath(cap);
            p.drawLine(QPointF(11.5, 9), QPointF(17.5, 15));
            p.drawLine(QPointF(17.5, 9), QPointF(11.5, 15));
            break;
        }
        case AppIconKind::spaceBar:
            p.setPen(stroke);
            p.drawPolyline(
                QPolygonF({QPointF(4, 10), QPointF(4, 15), QPointF(20, 15), QPointF(20, 10)}));
            break;
    }
}

}  // namespace

void paintAppIcon(QPainter& painter, const QRectF& rect, AppIconKind kind, const QColor& color) {
    paintOnGlyphGrid(painter, rect, color, [&](QPainter& p) { paintGlyph(p, kind, color); });
}

QIcon appIcon(AppIconKind kind, int size, const QColor& color, qreal devicePixelRatio) {
    return paintedIcon(size, devicePixelRatio, [&](QPainter& painter, const QRectF& rect) {
        paintAppIcon(painter, rect, kind, color);
    });
}

AppIconWidget::AppIconWidget(AppIconKind kind, int size, QWidget* parent)
    : QWidget(parent), kind_(kind), color_(Qt::black) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppIconWidget::setColor(const QColor& color) {
    if (color_ == color) return;
    color_ = color;
    update();
}

void AppIconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAppIcon(painter, QRectF(rect()), kind_, color_);
}
