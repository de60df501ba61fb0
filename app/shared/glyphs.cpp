/*
 * Draws the app's icons from vector paths instead of image files. partsOf describes a glyph on the
 * 24-unit grid as three paths, and paintGlyph strokes or fills them depending on the form asked
 * for. glyphIcon and GlyphWidget both go through paintGlyph, one into a pixmap and one straight
 * onto the screen, so a glyph looks alike in both. A new glyph needs its case in partsOf and no
 * painting code of its own.
 */
#include "shared/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "shared/glyph_canvas.h"

namespace {

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

// Takes the centre and the radii, not a box: (12, 12, 10, 10) spans 2 to 22, and the 2-unit stroke
// reaches from 1 to 23.
QPainterPath ellipse(qreal cx, qreal cy, qreal rx, qreal ry) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), rx, ry);
    return p;
}

// The path stays open unless the last point repeats the first. Stroking then leaves that side
// undrawn, while filling closes it by itself.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath p;
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            p.moveTo(point);
        else
            p.lineTo(point);
        first = false;
    }
    return p;
}

// Outline parts are stroked; solid parts are filled in every form; shape parts are filled
// only in the filled form.
struct GlyphParts {
    // In the filled form this is filled and stroked in the glyph's colour; otherwise it is only
    // stroked.
    QPainterPath shape;
    // Takes the contrasting colour when the glyph is filled over a shape, and the glyph's own
    // colour otherwise.
    QPainterPath outline;
    QPainterPath solid;
};

GlyphParts partsOf(Glyph glyph) {
    GlyphParts g;
    switch (glyph) {
        case Glyph::posTerminal:
            g.shape = roundedRect(5, 2, 14, 20, 2);
            g.outline.addRect(8, 5, 8, 5);
            // Nine dots, spaced 3.5 across and 2.8 down, from (8.5, 13.5) to (15.5, 19.1), which
            // keeps them inside the body that ends at y 22.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    g.solid.addEllipse(QPointF(8.5 + col * 3.5, 13.5 + row * 2.8), 0.9, 0.9);
            break;
        case Glyph::storageBox:
            g.shape = roundedRect(3, 8, 18, 13, 1.5);
            g.outline = roundedRect(2, 3, 20, 5, 1);
            // addPath starts a separate piece, so no line joins it to the lid.
            g.outline.addPath(polyline({{9, 12}, {15, 12}}));
            break;
        case Glyph::longReceipt:
            g.shape = polyline({{5, 2},
                                {19, 2},
                                {19, 22},
                                {16.5, 20},
                                {14, 22},
                                {12, 20},
                                {10, 22},
                                {7.5, 20},
                                {5, 22},
                                {5, 2}});
            g.outline.addPath(polyline({{8, 7}, {16, 7}}));
            g.outline.addPath(polyline({{8, 11}, {16, 11}}));
            g.outline.addPath(polyline({{8, 15}, {13, 15}}));
            break;
        case Glyph::dashboardTiles:
            // Two columns of tiles, 2 units apart. The left one is 10 then 6 high and the right
            // one 6 then 10, so both run from y 3 to 21.
            g.shape = roundedRect(3, 3, 8, 10, 1);
            g.shape.addPath(roundedRect(13, 3, 8, 6, 1));
            g.shape.addPath(roundedRect(3, 15, 8, 6, 1));
            g.shape.addPath(roundedRect(13, 11, 8, 10, 1));
            break;
        case Glyph::soupPot:
            g.shape = polyline({{4, 10}, {20, 10}, {19, 19}, {5, 19}, {4, 10}});
            // The rim runs 2 units past the body on each side.
            g.outline.addPath(polyline({{2, 10}, {22, 10}}));
            g.outline.addPath(polyline({{9, 3}, {9, 7}}));
            g.outline.addPath(polyline({{12, 3}, {12, 7}}));
            g.outline.addPath(polyline({{15, 3}, {15, 7}}));
            break;
        case Glyph::storefront:
            // Left open at the top, where the roof drawn next covers the gap down to y 9; a fill
            // closes it along y 11.
            g.shape = polyline({{4, 11}, {4, 21}, {20, 21}, {20, 11}});
            g.outline.addPath(
                polyline({{3, 7}, {5, 3}, {19, 3}, {21, 7}, {21, 9}, {3, 9}, {3, 7}}));
            g.outline.addRect(10, 15, 4, 6);
            break;
        case Glyph::accountCircle:
            g.shape = ellipse(12, 12, 10, 10);
            g.outline.addPath(ellipse(12, 9.5, 3.5, 3.5));
            g.outline.addPath(polyline({{6, 18.5}, {9, 15.5}, {15, 15.5}, {18, 18.5}}));
            break;
        case Glyph::manageAccounts:
            g.shape = ellipse(9, 8, 4, 4);
            g.outline.addPath(polyline({{2, 20}, {2, 17}, {5, 14}, {12, 14}}));
            g.outline.addPath(ellipse(18, 17, 3, 3));
            g.solid.addEllipse(QPointF(18, 17), 1, 1);
            break;
        case Glyph::logout:
            // There is no shape here, so the filled and the plain form look the same.
            g.outline = polyline({{10, 3}, {4, 3}, {4, 21}, {10, 21}});
            g.outline.addPath(polyline({{9, 12}, {21, 12}}));
            g.outline.addPath(polyline({{17, 8}, {21, 12}, {17, 16}}));
            break;
        case Glyph::moreHorizontal:
            // Solid parts alone: the dots are filled in both forms.
            g.solid = ellipse(5, 12, 2, 2);
            g.solid.addPath(ellipse(12, 12, 2, 2));
            g.solid.addPath(ellipse(19, 12, 2, 2));
            break;
        case Glyph::checkCircle:
            g.shape = ellipse(12, 12, 10, 10);
            g.outline.addPath(polyline({{7, 12.5}, {10.5, 16}, {17, 9}}));
            break;
        case Glyph::chevronForward:
            g.outline = polyline({{9, 5}, {16, 12}, {9, 19}});
            break;
        case Glyph::arrowBack:
            // The mirror image of arrowForward about x 12. Nothing here turns an arrow for
            // right-to-left layouts, so the caller picks the one that fits.
            g.outline = polyline({{20, 12}, {4, 12}});
            g.outline.addPath(polyline({{11, 5}, {4, 12}, {11, 19}}));
            break;
        case Glyph::arrowForward:
            g.outline = polyline({{4, 12}, {20, 12}});
            g.outline.addPath(polyline({{13, 5}, {20, 12}, {13, 19}}));
            break;
        case Glyph::wavingHand:
            g.shape = roundedRect(6, 9, 11, 12, 5);
            g.outline.addPath(polyline({{8, 10}, {8, 3}}));
            g.outline.addPath(polyline({{11, 9}, {11, 2}}));
            g.outline.addPath(polyline({{14, 9}, {14, 3}}));
            g.outline.addPath(polyline({{17, 12}, {20, 8}}));
            break;
        case Glyph::contactPhone:
            g.shape = roundedRect(2, 4, 20, 16, 2);
            g.outline.addPath(ellipse(8, 10, 2.5, 2.5));
            g.outline.addPath(polyline({{4.5, 17}, {11.5, 17}}));
            g.outline.addPath(polyline({{14, 9}, {19, 9}}));
            g.outline.addPath(polyline({{14, 13}, {19, 13}}));
            break;
        case Glyph::adminBadge:
            // The same points as in the shield case; a change to one outline has to be made in
            // both to keep them alike.
            g.shape = polyline({{12, 2}, {20, 5}, {20, 11}, {12, 22}, {4, 11}, {4, 5}, {12, 2}});
            g.outline.addPath(ellipse(12, 9.5, 2.5, 2.5));
            g.outline.addPath(polyline({{8, 16}, {12, 13.5}, {16, 16}}));
            break;
        case Glyph::wifiOff:
            g.outline = QPainterPath();
            // Angles count anticlockwise from three o'clock, so 40 plus a sweep of 100 ends at
            // 140, an arch centred on the top. arcMoveTo goes to the start without drawing a line
            // to it.
            g.outline.arcMoveTo(QRectF(2, 6, 20, 16), 40);
            g.outline.arcTo(QRectF(2, 6, 20, 16), 40, 100);
            g.outline.arcMoveTo(QRectF(6, 10, 12, 10), 40);
            g.outline.arcTo(QRectF(6, 10, 12, 10), 40, 100);
            g.solid.addEllipse(QPointF(12, 18), 1.5, 1.5);
            g.outline.addPath(polyline({{3, 3}, {21, 21}}));
            break;
        case Glyph::receipt:
            g.shape = polyline(
                {{5, 3}, {19, 3}, {19, 21}, {15.5, 19}, {12, 21}, {8.5, 19}, {5, 21}, {5, 3}});
            g.outline.addPath(polyline({{8, 8}, {16, 8}}));
            g.outline.addPath(polyline({{8, 12}, {16, 12}}));
            break;
        case Glyph::info:
            g.shape = ellipse(12, 12, 10, 10);
            g.outline.addPath(polyline({{12, 11}, {12, 17}}));
            g.solid.addEllipse(QPointF(12, 7.5), 1.2, 1.2);
            break;
        case Glyph::shield:
            g.shape = polyline({{12, 2}, {20, 5}, {20, 11}, {12, 22}, {4, 11}, {4, 5}, {12, 2}});
            g.outline.addPath(polyline({{8.5, 12}, {11, 14.5}, {15.5, 9.5}}));
            break;
        case Glyph::eye:
            g.outline.moveTo(2, 12);
            // A curve reaches only halfway to its control point: with ends at y 12 and the control
            // at y 2, the upper lid peaks at y 7, and the lower one mirrors it at y 17.
            g.outline.quadTo(12, 2, 22, 12);
            g.outline.quadTo(12, 22, 2, 12);
            g.outline.addPath(ellipse(12, 12, 3, 3));
            break;
        case Glyph::eyeOff:
            g.outline.moveTo(2, 12);
            g.outline.quadTo(12, 2, 22, 12);
            g.outline.quadTo(12, 22, 2, 12);
            g.outline.addPath(ellipse(12, 12, 3, 3));
            // The paths above are those of the eye case; this stroke across them is the only
            // difference.
            g.outline.addPath(polyline({{4, 4}, {20, 20}}));
            break;
        case Glyph::lock:
            g.shape = roundedRect(5, 10, 14, 11, 2);
            g.outline.addPath(polyline({{8, 10}, {8, 7}}));
            g.outline.arcMoveTo(QRectF(8, 3, 8, 8), 180);
            // The negative sweep runs clockwise over the top, from (8, 7) to (16, 7) with its peak
            // at y 3, and so meets the two straight sides of the shackle.
            g.outline.arcTo(QRectF(8, 3, 8, 8), 180, -180);
            g.outline.addPath(polyline({{16, 7}, {16, 10}}));
            break;
        case Glyph::person:
            g.shape = ellipse(12, 8, 4, 4);
            // Pieces of one shape must not overlap, since a path fills by the odd-even rule and
            // the shared area would become a hole. The head ends at y 12 and the body starts at y
            // 15.
            g.shape.addPath(roundedRect(4, 15, 16, 6, 3));
            break;
        case Glyph::phone:
            g.shape = roundedRect(7, 2, 10, 20, 2);
            g.outline.addPath(polyline({{10.5, 18.5}, {13.5, 18.5}}));
            break;
        case Glyph::location:
            g.shape.moveTo(12, 22);
            g.shape.cubicTo(4, 13, 4, 9, 5, 7);
            // The arc lies on a circle of radius 7 around (12, 9), the centre of the inner ring
            // too. It starts low on the left at 200 degrees and runs clockwise over the top to -20
            // degrees; arcTo joins the current point to its start with a straight line.
            g.shape.arcTo(QRectF(5, 2, 14, 14), 200, -220);
            g.shape.cubicTo(20, 9, 20, 13, 12, 22);
            g.outline.addPath(ellipse(12, 9, 2.5, 2.5));
            break;
        case Glyph::money:
            g.shape = roundedRect(2, 6, 20, 12, 2);
            g.outline.addPath(ellipse(12, 12, 3, 3));
            break;
        case Glyph::devices:
            g.shape = roundedRect(2, 5, 13, 10, 1);
            g.outline.addPath(polyline({{2, 19}, {15, 19}}));
            g.outline.addPath(roundedRect(17, 8, 5, 12, 1));
            break;
        case Glyph::key:
            g.shape = ellipse(7, 12, 4.5, 4.5);
            // Starts at x 11.5, the right edge of the ring (7 + 4.5), so the shaft touches it
            // without entering.
            g.outline.addPath(polyline({{11.5, 12}, {22, 12}, {22, 16}}));
            g.outline.addPath(polyline({{18, 12}, {18, 15}}));
            break;
        case Glyph::backspace:
            g.shape = polyline({{8, 5}, {21, 5}, {21, 19}, {8, 19}, {2, 12}, {8, 5}});
            g.outline.addPath(polyline({{11, 9}, {17, 15}}));
            g.outline.addPath(polyline({{17, 9}, {11, 15}}));
            break;
    }
    // A value with no case above comes back with three empty paths and paints nothing.
    return g;
}

}  // namespace

void paintGlyph(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color,
                bool filled) {
    const GlyphParts parts = partsOf(glyph);
    paintOnGlyphGrid(painter, rect, color, [&](QPainter& p) {
        // A glyph without a shape has nothing to fill and takes the stroked branch even when
        // filled is asked for.
        if (filled && !parts.shape.isEmpty()) {
            p.fillPath(parts.shape, color);
            // The stroke on top of the fill gives the filled form the same outer size as the plain
            // one.
            p.drawPath(parts.shape);
            // Inner lines of a filled shape are cut out of it.
            const QPen pen = p.pen();
            // The inner lines need contrast with the fill: white has lightness 255 and gets
            // translucent black, black has 0 and gets translucent white.
            QColor cut =
                color.lightness() > 128 ? QColor(0, 0, 0, 140) : QColor(255, 255, 255, 200);
            p.setPen(QPen(cut, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(parts.outline);
            p.setPen(pen);
        } else {
            // Only strokes, because paintOnGlyphGrid has set no brush.
            p.drawPath(parts.shape);
            p.drawPath(parts.outline);
        }
        p.fillPath(parts.solid, color);
    });
}

QIcon glyphIcon(Glyph glyph, int size, const QColor& color, bool filled) {
    // The pixmap always has two pixels per logical pixel, so a size of 20 is drawn at 40 x 40.
    return paintedIcon(size, 2.0, [&](QPainter& painter, const QRectF& rect) {
        paintGlyph(painter, rect, glyph, color, filled);
    });
}

GlyphWidget::GlyphWidget(Glyph glyph, int size, QWidget* parent) : QWidget(parent), glyph_(glyph) {
    setFixedSize(size, size);
    // Mouse events pass through to the widget underneath, so a glyph laid on a button does not
    // take its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphWidget::setGlyph(Glyph glyph, bool filled) {
    glyph_ = glyph;
    filled_ = filled;
    update();
}

void GlyphWidget::setColor(const QColor& color) {
    // An invalid colour is allowed and brings back the palette's text colour.
    color_ = color;
    update();
}

void GlyphWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colour is looked up at each painting, so without one of its own the glyph follows the
    // current palette.
    paintGlyph(painter, QRectF(rect()), glyph_,
               color_.isValid() ? color_ : palette().windowText().color(), filled_);
}
