/*
 * Draws the catalogue icons from lines and simple shapes, so one description serves different
 * sizes and colours. A single switch picks the shapes in grid units, and paintOnGlyphGrid is given
 * the target rectangle, the colour and the drawing to run. The QIcon version goes through the same
 * painting function, so a shape changed in the switch changes in both. The cases set no pen or
 * brush of their own: line width and fill come from the painter they are handed.
 */
#include "features/products/presentation/catalogue_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "shared/glyph_canvas.h"
#include "shared/glyphs.h"

namespace {

// The head's two strokes start 5 units above the tip and 5 to each side of the shaft at x 12. With
// top 3 and bottom 15 they run from (7, 10) and (17, 10) to (12, 15).
void arrowDown(QPainter& p, qreal top, qreal bottom) {
    p.drawLine(QPointF(12, top), QPointF(12, bottom));
    p.drawLine(QPointF(7, bottom - 5), QPointF(12, bottom));
    p.drawLine(QPointF(17, bottom - 5), QPointF(12, bottom));
}

// Shapes on the shared 24 x 24 grid; the ones the shared glyph set has come from there.
void draw(QPainter& p, CatalogueIcon icon) {
    // There is no default case, so a new icon needs its own case here; without one it draws
    // nothing.
    switch (icon) {
        case CatalogueIcon::search:
            p.drawEllipse(QRectF(4, 4, 12, 12));
            // The circle has its centre at (10, 10) and radius 6, so its rim crosses the diagonal
            // at about 14.24. The handle starts just beyond that.
            p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
            break;
        case CatalogueIcon::close:
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        case CatalogueIcon::add:
            p.drawLine(QPointF(12, 5), QPointF(12, 19));
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            break;
        case CatalogueIcon::share:
            p.drawEllipse(QRectF(15, 3, 5, 5));
            p.drawEllipse(QRectF(4, 9.5, 5, 5));
            p.drawEllipse(QRectF(15, 16, 5, 5));
            // The links meet the right-hand circles on their rims: (15.5, 7) lies 2 across and 1.5
            // down from the centre (17.5, 5.5), which is the radius of 2.5. The second link
            // mirrors the first about y 12.
            p.drawLine(QPointF(8.5, 11), QPointF(15.5, 7));
            p.drawLine(QPointF(8.5, 13), QPointF(15.5, 17));
            break;
        case CatalogueIcon::more:
            // A point is drawn as a dot as wide as the pen, so the pen's width sets the size of
            // the three dots.
            for (qreal y : {5.0, 12.0, 19.0}) p.drawPoint(QPointF(12, y));
            break;
        case CatalogueIcon::inventory:
            p.drawRoundedRect(QRectF(3, 4, 18, 5), 1, 1);
            p.drawRoundedRect(QRectF(4, 9, 16, 11), 1, 1);
            p.drawLine(QPointF(10, 13), QPointF(14, 13));
            break;
        case CatalogueIcon::layers: {
            QPainterPath top;
            top.moveTo(12, 3);
            top.lineTo(21, 8);
            top.lineTo(12, 13);
            top.lineTo(3, 8);
            top.closeSubpath();
            p.drawPath(top);
            // The two lower sheets show only their front edges, as open lines. Each repeats the
            // top sheet's lower edge, moved down by 4 and then by 8.
            p.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(12, 17), QPointF(21, 12)}));
            p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(12, 21), QPointF(21, 16)}));
            break;
        }
        case CatalogueIcon::services:
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
            // 180 * 16 gives the upper half of the ellipse. Its top is at y 7, where the short
            // stem ends.
            p.drawArc(QRectF(5, 7, 14, 12), 0, 180 * 16);
            p.drawLine(QPointF(3, 19), QPointF(21, 19));
            p.drawLine(QPointF(12, 4), QPointF(12, 7));
            break;
        case CatalogueIcon::store:
            // paintGlyph takes a colour as an argument, so the current pen's colour is passed on
            // to match the icons drawn here. The rectangle covers the whole grid.
            paintGlyph(p, QRectF(0, 0, 24, 24), Glyph::storefront, p.pen().color());
            break;
        case CatalogueIcon::check:
            p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17), QPointF(19, 7)}));
            break;
        case CatalogueIcon::hidden:
            paintGlyph(p, QRectF(0, 0, 24, 24), Glyph::eyeOff, p.pen().color());
            break;
        case CatalogueIcon::edit:
            p.drawPolygon(QPolygonF(
                {QPointF(4, 20), QPointF(5, 15), QPointF(15, 5), QPointF(19, 9), QPointF(9, 19)}));
            p.drawLine(QPointF(13, 7), QPointF(17, 11));
            break;
        case CatalogueIcon::remove:
            p.drawLine(QPointF(4, 6), QPointF(20, 6));
            p.drawLine(QPointF(9, 6), QPointF(10, 3));
            p.drawLine(QPointF(15, 6), QPointF(14, 3));
            // The body is left open at the top because the lid line at y 6 already closes it.
            p.drawPolyline(
                QPolygonF({QPointF(6, 6), QPointF(7, 20), QPointF(17, 20), QPointF(18, 6)}));
            p.drawLine(QPointF(10, 10), QPointF(10, 16));
            p.drawLine(QPointF(14, 10), QPointF(14, 16));
            break;
        case CatalogueIcon::folder: {
            QPainterPath path;
            path.moveTo(3, 6);
            path.lineTo(9, 6);
            path.lineTo(11, 8);
            path.lineTo(21, 8);
            path.lineTo(21, 19);
            path.lineTo(3, 19);
            // Closing the path draws the left edge, from (3, 19) back up to (3, 6).
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case CatalogueIcon::category:
            p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(17, 11), QPointF(7, 11)}));
            p.drawEllipse(QRectF(14, 14, 7, 7));
            p.drawRect(QRectF(3, 14, 7, 7));
            break;
        // Both names share one picture; to tell them apart, split the cases.
        case CatalogueIcon::image:
        case CatalogueIcon::gallery:
            p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11), QPointF(14, 15),
                                      QPointF(16, 13), QPointF(19, 17)}));
            p.drawEllipse(QRectF(14.5, 7, 3, 3));
            break;
        case CatalogueIcon::camera:
            p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
            p.drawEllipse(QRectF(8.5, 10, 7, 7));
            // The three strokes form the hump on top of the body and start and end on its upper
            // edge at y 7.
            p.drawLine(QPointF(9, 7), QPointF(10, 4));
            p.drawLine(QPointF(10, 4), QPointF(14, 4));
            p.drawLine(QPointF(14, 4), QPointF(15, 7));
            break;
        case CatalogueIcon::scanner:
            p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 4), QPointF(7, 4)}));
            p.drawPolyline(QPolygonF({QPointF(17, 4), QPointF(21, 4), QPointF(21, 8)}));
            p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(3, 20), QPointF(7, 20)}));
            p.drawPolyline(QPolygonF({QPointF(17, 20), QPointF(21, 20), QPointF(21, 16)}));
            // The bars stand at uneven gaps of 3, 2 and 3 units, inside the four corner marks.
            for (qreal x : {8.0, 11.0, 13.0, 16.0}) p.drawLine(QPointF(x, 8), QPointF(x, 16));
            break;
        case CatalogueIcon::download:
            // The tip stops at y 15, which leaves 5 units above the tray's floor at y 20.
            arrowDown(p, 3, 15);
            p.drawPolyline(
                QPolygonF({QPointF(4, 16), QPointF(4, 20), QPointF(20, 20), QPointF(20, 16)}));
            break;
        case CatalogueIcon::upload:
            // The download arrow turned over: the tip is at y 3 and the head's strokes start 5
            // below it, at y 8. The tray has the same points in both icons, so change them
            // together.
            p.drawLine(QPointF(12, 15), QPointF(12, 3));
            p.drawLine(QPointF(7, 8), QPointF(12, 3));
            p.drawLine(QPointF(17, 8), QPointF(12, 3));
            p.drawPolyline(
                QPolygonF({QPointF(4, 16), QPointF(4, 20), QPointF(20, 20), QPointF(20, 16)}));
            break;
        case CatalogueIcon::pdf:
            p.drawPolygon(QPolygonF(
                {QPointF(6, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 21), QPointF(6, 21)}));
            p.drawLine(QPointF(9, 13), QPointF(16, 13));
            p.drawLine(QPointF(9, 17), QPointF(14, 17));
            break;
        case CatalogueIcon::table:
            p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            p.drawLine(QPointF(3, 9), QPointF(21, 9));
            // The header takes 5 units, from y 4 to 9, and this line splits the remaining 11 into
            // two rows of 5.5.
            p.drawLine(QPointF(3, 14.5), QPointF(21, 14.5));
            // The column line starts at y 9, under the header, so the header stays one cell.
            p.drawLine(QPointF(9, 9), QPointF(9, 20));
            break;
        case CatalogueIcon::filterOff:
            p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(20, 5), QPointF(14, 12),
                                     QPointF(14, 19), QPointF(10, 17), QPointF(10, 12)}));
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
            break;
        case CatalogueIcon::lock:
            paintGlyph(p, QRectF(0, 0, 24, 24), Glyph::lock, p.pen().color());
            break;
        case CatalogueIcon::back:
            paintGlyph(p, QRectF(0, 0, 24, 24), Glyph::arrowBack, p.pen().color());
            break;
    }
}

}  // namespace

void paintCatalogueIcon(QPainter& painter, const QRectF& rect, CatalogueIcon icon,
                        const QColor& color) {
    paintOnGlyphGrid(painter, rect, color, [&](QPainter& p) { draw(p, icon); });
}

QIcon catalogueIcon(CatalogueIcon icon, const QColor& color, int size) {
    // The icon and colour are captured by value, so the callback holds its own copies and needs
    // nothing from this call's stack.
    return paintedIcon(size, 2.0, [icon, color](QPainter& p, const QRectF& rect) {
        paintCatalogueIcon(p, rect, icon, color);
    });
}
