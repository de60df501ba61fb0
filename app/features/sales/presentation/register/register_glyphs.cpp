/*
 * Draws the register's icons as simple strokes and shapes with QPainter, so no image files are
 * needed. Each glyph is a case in drawGlyph(), given in fixed coordinates between 2 and 23;
 * paintOnGlyphGrid() is handed the target rectangle and the colour. Callers either paint a glyph
 * straight into a rectangle or get it as a QIcon, and the icon goes through the same painting
 * function, so both show the same shape.
 */
#include "features/sales/presentation/register/register_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "shared/glyph_canvas.h"

namespace {

using P = QPointF;

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2) { p.drawLine(P(x1, y1), P(x2, y2)); }

// Sets no pen, brush or colour of its own and draws with what the painter carries. The switch has
// no default, so a value without a case draws nothing, and compilers that check enum switches can
// point out a missing one.
void drawGlyph(QPainter& p, RegisterGlyph g) {
    switch (g) {
        case RegisterGlyph::search:
            p.drawEllipse(QRectF(4, 4, 11, 11));
            // The lens has its centre at 9.5 and a radius of 5.5, so its edge crosses the diagonal
            // at about 13.4; the handle starts just there.
            line(p, 13.5, 13.5, 20, 20);
            break;
        case RegisterGlyph::searchOff:
            p.drawEllipse(QRectF(4, 4, 11, 11));
            line(p, 13.5, 13.5, 20, 20);
            line(p, 3, 3, 21, 21);
            break;
        case RegisterGlyph::close:
            line(p, 6, 6, 18, 18);
            line(p, 18, 6, 6, 18);
            break;
        case RegisterGlyph::keyboard:
        // Both keyboard glyphs share the body; only the hiding one adds an arrow pointing down
        // beneath it. Other related pairs below are built the same way.
        case RegisterGlyph::keyboardHide:
            p.drawRoundedRect(QRectF(2, 5, 20, 12), 2, 2);
            // Gives four keys, at x = 6, 10, 14 and 18. A point is drawn as large as the pen is
            // wide.
            for (int x = 6; x <= 18; x += 4) p.drawPoint(P(x, 9));
            line(p, 8, 13.5, 16, 13.5);
            if (g == RegisterGlyph::keyboardHide) {
                line(p, 9, 19.5, 12, 22);
                line(p, 15, 19.5, 12, 22);
            }
            break;
        case RegisterGlyph::scanner:
            line(p, 3, 7, 3, 3);
            line(p, 3, 3, 7, 3);
            line(p, 17, 3, 21, 3);
            line(p, 21, 3, 21, 7);
            line(p, 3, 17, 3, 21);
            line(p, 3, 21, 7, 21);
            line(p, 17, 21, 21, 21);
            line(p, 21, 17, 21, 21);
            // The uneven steps between the bars make them read as a barcode inside the four corner
            // marks.
            for (int x : {7, 10, 12, 15, 17}) line(p, x, 7, x, 17);
            break;
        case RegisterGlyph::cart:
            line(p, 2, 4, 5, 4);
            line(p, 5, 4, 8, 15);
            line(p, 8, 15, 19, 15);
            line(p, 19, 15, 21, 7);
            line(p, 21, 7, 6, 7);
            p.drawEllipse(QRectF(8, 18, 2.5, 2.5));
            p.drawEllipse(QRectF(16, 18, 2.5, 2.5));
            break;
        case RegisterGlyph::shoppingBag:
            p.drawRoundedRect(QRectF(4, 8, 16, 13), 2, 2);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
            // 0 to 180 * 16 is the upper half of the ellipse. The handle's ends lie at y = 7.5,
            // half the height of its box, just above the bag's top edge at 8.
            p.drawArc(QRectF(8, 3, 8, 9), 0, 180 * 16);
            break;
        case RegisterGlyph::touch:
            p.drawRoundedRect(QRectF(9, 3, 4, 11), 2, 2);
            line(p, 9, 12, 6, 15);
            line(p, 6, 15, 10, 21);
            line(p, 10, 21, 18, 21);
            line(p, 18, 21, 19, 13);
            line(p, 19, 13, 13, 11);
            break;
        case RegisterGlyph::check:
            line(p, 5, 12.5, 10, 17.5);
            line(p, 10, 17.5, 19, 7);
            break;
        // The braces are needed: without them the later case labels would jump over the
        // initialisation of the polygon, which C++ does not allow.
        case RegisterGlyph::layers: {
            QPolygonF top({P(12, 3), P(21, 8), P(12, 13), P(3, 8)});
            p.drawPolygon(top);
            line(p, 3, 12.5, 12, 17.5);
            line(p, 12, 17.5, 21, 12.5);
            line(p, 3, 16.5, 12, 21.5);
            line(p, 12, 21.5, 21, 16.5);
            break;
        }
        case RegisterGlyph::services:
            // The dome peaks at y = 7, where the stem from y = 4 ends, so moving one means moving
            // the other.
            p.drawArc(QRectF(4, 7, 16, 14), 0, 180 * 16);
            line(p, 2, 17, 22, 17);
            line(p, 12, 4, 12, 7);
            line(p, 10, 4, 14, 4);
            break;
        case RegisterGlyph::inventoryBox:
            p.drawRect(QRectF(3, 4, 18, 5));
            // Starts at y = 9, where the lid ends (4 + 5), and is 1 narrower on each side so that
            // the lid stands out.
            p.drawRect(QRectF(4, 9, 16, 11));
            line(p, 10, 13, 14, 13);
            break;
        case RegisterGlyph::pointOfSale:
            p.drawRoundedRect(QRectF(4, 10, 16, 11), 2, 2);
            p.drawRect(QRectF(6, 3, 12, 5));
            line(p, 12, 8, 12, 10);
            for (int x = 8; x <= 16; x += 4) p.drawPoint(P(x, 15));
            break;
        case RegisterGlyph::plus:
            line(p, 12, 5, 12, 19);
            line(p, 5, 12, 19, 12);
            break;
        case RegisterGlyph::minus:
            line(p, 5, 12, 19, 12);
            break;
        case RegisterGlyph::deleteLine:
            line(p, 4, 6, 20, 6);
            line(p, 10, 3, 14, 3);
            p.drawRoundedRect(QRectF(6, 6, 12, 15), 2, 2);
            line(p, 10, 10, 10, 17);
            line(p, 14, 10, 14, 17);
            break;
        case RegisterGlyph::banknotes:
            p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
            p.drawEllipse(QRectF(9, 9, 6, 6));
            break;
        // The line at x = 12 below joins the display, which ends at y = 8, to the body, which
        // begins at 10.
        case RegisterGlyph::paymentCard:
        case RegisterGlyph::credit:
            p.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
            line(p, 2, 9.5, 22, 9.5);
            line(p, 5, 15, 10, 15);
            // The circle is all that sets the credit glyph apart from the payment card.
            if (g == RegisterGlyph::credit) p.drawEllipse(QRectF(15, 13, 4, 4));
            break;
        case RegisterGlyph::bank:
            line(p, 3, 9, 12, 3);
            line(p, 12, 3, 21, 9);
            line(p, 3, 9, 21, 9);
            for (int x : {6, 10, 14, 18}) line(p, x, 11, x, 18);
            line(p, 3, 21, 21, 21);
            break;
        // The two phone values look the same on purpose of this shared case; giving one its own
        // shape means splitting it.
        case RegisterGlyph::mobilePhone:
        case RegisterGlyph::phone:
            p.drawRoundedRect(QRectF(7, 2, 10, 20), 2, 2);
            line(p, 11, 18.5, 13, 18.5);
            break;
        case RegisterGlyph::document:
            p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
            line(p, 8, 8, 16, 8);
            line(p, 8, 12, 16, 12);
            line(p, 8, 16, 13, 16);
            break;
        case RegisterGlyph::payment:
            p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
            line(p, 6, 12, 10, 12);
            line(p, 14, 12, 18, 12);
            break;
        case RegisterGlyph::split:
            line(p, 12, 21, 12, 12);
            line(p, 12, 12, 5, 5);
            line(p, 12, 12, 19, 5);
            line(p, 5, 5, 5, 9);
            line(p, 5, 5, 9, 5);
            line(p, 19, 5, 15, 5);
            line(p, 19, 5, 19, 9);
            break;
        case RegisterGlyph::balance:
            line(p, 12, 3, 12, 21);
            line(p, 7, 21, 17, 21);
            line(p, 4, 7, 20, 7);
            // Starting at 180 degrees and turning another 180 gives the lower half, closed by a
            // straight edge at y = 12: a pan that is flat on top. The pans are centred at x = 5
            // and x = 19.
            p.drawChord(QRectF(2, 9, 6, 6), 180 * 16, 180 * 16);
            p.drawChord(QRectF(16, 9, 6, 6), 180 * 16, 180 * 16);
            break;
        case RegisterGlyph::person:
        case RegisterGlyph::personAdd:
            p.drawEllipse(QRectF(8, 3, 8, 8));
            // Only the upper half is drawn, so the shoulders end at y = 20 although the box
            // reaches down to 27.
            p.drawArc(QRectF(4, 13, 16, 14), 0, 180 * 16);
            if (g == RegisterGlyph::personAdd) {
                line(p, 20, 6, 20, 12);
                line(p, 17, 9, 23, 9);
            }
            break;
        case RegisterGlyph::store:
            line(p, 3, 9, 5, 3);
            line(p, 5, 3, 19, 3);
            line(p, 19, 3, 21, 9);
            line(p, 3, 9, 21, 9);
            p.drawRect(QRectF(5, 9, 14, 12));
            // The door ends at y = 21 (14 + 7), level with the foot of the wall (9 + 12).
            p.drawRect(QRectF(10, 14, 4, 7));
            break;
        case RegisterGlyph::expand:
            line(p, 7, 10, 12, 15);
            line(p, 12, 15, 17, 10);
            break;
        case RegisterGlyph::clearAll:
            // Three strokes of equal length 12, each set 2 further to the right than the one
            // above.
            line(p, 4, 7, 16, 7);
            line(p, 6, 12, 18, 12);
            line(p, 8, 17, 20, 17);
            break;
    }
}

}  // namespace

// The lambda draws on the painter it is given, which carries the grid's setup, and not on the
// outer one.
void paintRegisterGlyph(QPainter& painter, const QRectF& rect, RegisterGlyph glyph,
                        const QColor& color) {
    paintOnGlyphGrid(painter, rect, color, [&](QPainter& p) { drawGlyph(p, glyph); });
}

// The lambda captures the glyph and colour by reference, so it has to run before this function
// returns. The colour is chosen per call; an icon wanted in another colour is asked for anew.
QIcon registerIcon(RegisterGlyph glyph, const QColor& color, int size) {
    return paintedIcon(size, 2.0, [&](QPainter& painter, const QRectF& rect) {
        paintRegisterGlyph(painter, rect, glyph, color);
    });
}
