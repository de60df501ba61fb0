#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;

// The line glyphs of the sign-in, shell and onboarding screens, drawn on a 24 x 24 grid so
// that no image files are needed. A filled glyph is the selected form of the same shape.
enum class Glyph {
    posTerminal,
    storageBox,
    longReceipt,
    dashboardTiles,
    soupPot,
    storefront,
    accountCircle,
    manageAccounts,
    logout,
    moreHorizontal,
    checkCircle,
    chevronForward,
    arrowBack,
    arrowForward,
    wavingHand,
    contactPhone,
    adminBadge,
    wifiOff,
    receipt,
    info,
    shield,
    eye,
    eyeOff,
    lock,
    person,
    phone,
    location,
    money,
    devices,
    key,
    backspace,
};

void paintGlyph(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color,
                bool filled = false);
QIcon glyphIcon(Glyph glyph, int size, const QColor& color, bool filled = false);

// A fixed-size square showing one glyph; with no colour set it uses the text colour.
class GlyphWidget : public QWidget {
public:
    GlyphWidget(Glyph glyph, int size, QWidget* parent = nullptr);
    Glyph glyph() const { return glyph_; }
    void setGlyph(Glyph glyph, bool filled = false);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
    bool filled_ = false;
    QColor color_;
};
