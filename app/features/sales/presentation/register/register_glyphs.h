#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// The line glyphs of the register and checkout screens, on a 24 x 24 grid.
enum class RegisterGlyph {
    search,
    searchOff,
    close,
    keyboard,
    keyboardHide,
    scanner,
    cart,
    shoppingBag,
    touch,
    check,
    layers,
    services,
    inventoryBox,
    pointOfSale,
    plus,
    minus,
    deleteLine,
    banknotes,
    paymentCard,
    bank,
    mobilePhone,
    document,
    payment,
    split,
    credit,
    balance,
    person,
    personAdd,
    store,
    expand,
    phone,
    clearAll,
};

void paintRegisterGlyph(QPainter& painter, const QRectF& rect, RegisterGlyph glyph,
                        const QColor& color);
// The glyph as an icon of `size` logical pixels, drawn sharp at twice the size.
QIcon registerIcon(RegisterGlyph glyph, const QColor& color, int size = 24);
