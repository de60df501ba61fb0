#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

// The few glyphs the UI kit draws itself, on a 24 x 24 design grid.
enum class AppIconKind {
    checkCircleFilled,  // a filled circle with a check mark
    errorOutline,       // an outlined circle with an exclamation mark
    warningTriangle,    // a warning triangle with an exclamation mark
    infoOutline,        // an outlined circle with an "i"
    backspace,          // a key cap pointing to the start with a cross
    spaceBar,           // an open bracket lying on its back
};

// Paints `kind` into `rect` (square) in `color`.
void paintAppIcon(QPainter& painter, const QRectF& rect, AppIconKind kind, const QColor& color);

// The glyph as an icon of `size` logical pixels, for buttons.
QIcon appIcon(AppIconKind kind, int size, const QColor& color, qreal devicePixelRatio = 2.0);

// A fixed-size square widget showing one glyph. Its colour can come from the style sheet
// (qproperty-color).
class AppIconWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    AppIconWidget(AppIconKind kind, int size, QWidget* parent = nullptr);

    AppIconKind kind() const { return kind_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconKind kind_;
    QColor color_;
};
