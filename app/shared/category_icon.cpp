#include "shared/category_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <array>
#include <utility>

#include "shared/glyph_canvas.h"

namespace {

constexpr std::array<std::pair<const char*, CategoryIconKind>, 12> kKeys{{
    {"restaurant", CategoryIconKind::restaurant},
    {"dinner", CategoryIconKind::dinner},
    {"lunch", CategoryIconKind::lunch},
    {"fast_food", CategoryIconKind::fastFood},
    {"drinks", CategoryIconKind::drinks},
    {"coffee", CategoryIconKind::coffee},
    {"bakery", CategoryIconKind::bakery},
    {"dessert", CategoryIconKind::dessert},
    {"cake", CategoryIconKind::cake},
    {"noodles", CategoryIconKind::noodles},
    {"breakfast", CategoryIconKind::breakfast},
    {"seafood", CategoryIconKind::seafood},
}};

void drawBurger(QPainter& p) {
    p.drawChord(QRectF(4, 4, 16, 12), 0, 180 * 16);
    p.drawLine(QPointF(4, 13), QPointF(20, 13));
    p.drawRoundedRect(QRectF(4, 16, 16, 4), 2, 2);
}

// Glyphs on a 24 x 24 grid, drawn with round 2-px strokes.
void drawKind(QPainter& p, CategoryIconKind kind) {
    switch (kind) {
        case CategoryIconKind::restaurant:
            p.drawLine(QPointF(7, 3), QPointF(7, 21));
            p.drawLine(QPointF(4, 3), QPointF(4, 9));
            p.drawLine(QPointF(10, 3), QPointF(10, 9));
            p.drawArc(QRectF(4, 5, 6, 6), 180 * 16, 180 * 16);
            p.drawLine(QPointF(17, 12), QPointF(17, 21));
            p.drawChord(QRectF(14, 3, 6, 11), 90 * 16, 180 * 16);
            break;
        case CategoryIconKind::dinner:
            p.drawEllipse(QRectF(3, 9, 18, 10));
            p.drawArc(QRectF(7, 11, 10, 5), 0, 180 * 16);
            p.drawLine(QPointF(17, 3), QPointF(13, 12));
            break;
        case CategoryIconKind::lunch:
            drawBurger(p);
            break;
        case CategoryIconKind::fastFood:
            p.save();
            p.scale(0.7, 0.7);
            p.translate(0, 10);
            drawBurger(p);
            p.restore();
            p.drawLine(QPointF(15, 8), QPointF(21, 8));
            p.drawLine(QPointF(15, 8), QPointF(16, 20));
            p.drawLine(QPointF(21, 8), QPointF(20, 20));
            p.drawLine(QPointF(19, 8), QPointF(20, 3));
            break;
        case CategoryIconKind::drinks:
            p.drawLine(QPointF(4, 4), QPointF(20, 4));
            p.drawLine(QPointF(4, 4), QPointF(12, 13));
            p.drawLine(QPointF(20, 4), QPointF(12, 13));
            p.drawLine(QPointF(12, 13), QPointF(12, 20));
            p.drawLine(QPointF(8, 20), QPointF(16, 20));
            break;
        case CategoryIconKind::coffee:
            p.drawRoundedRect(QRectF(4, 8, 12, 11), 3, 3);
            p.drawArc(QRectF(13, 10, 7, 6), -90 * 16, 180 * 16);
            p.drawLine(QPointF(8, 3), QPointF(8, 5));
            p.drawLine(QPointF(12, 3), QPointF(12, 5));
            break;
        case CategoryIconKind::bakery: {
            QPainterPath path;
            path.moveTo(2, 16);
            path.cubicTo(4, 6, 20, 6, 22, 16);
            path.cubicTo(16, 13, 8, 13, 2, 16);
            p.drawPath(path);
            p.drawLine(QPointF(9, 9), QPointF(10, 13));
            p.drawLine(QPointF(15, 9), QPointF(14, 13));
            break;
        }
        case CategoryIconKind::dessert:
            p.drawEllipse(QRectF(7, 3, 10, 9));
            p.drawLine(QPointF(7, 9), QPointF(12, 21));
            p.drawLine(QPointF(17, 9), QPointF(12, 21));
            break;
        case CategoryIconKind::cake:
            p.drawRect(QRectF(4, 12, 16, 8));
            p.drawLine(QPointF(4, 16), QPointF(20, 16));
            p.drawLine(QPointF(12, 7), QPointF(12, 12));
            p.drawEllipse(QRectF(11, 3, 2, 2));
            break;
        case CategoryIconKind::noodles:
            p.drawChord(QRectF(3, 6, 18, 14), 180 * 16, 180 * 16);
            p.drawLine(QPointF(3, 13), QPointF(21, 13));
            p.drawLine(QPointF(10, 12), QPointF(15, 2));
            p.drawLine(QPointF(13, 12), QPointF(19, 3));
            break;
        case CategoryIconKind::breakfast: {
            QPainterPath path;
            path.moveTo(6, 20);
            path.lineTo(6, 11);
            path.cubicTo(1, 10, 3, 3, 12, 3);
            path.cubicTo(21, 3, 23, 10, 18, 11);
            path.lineTo(18, 20);
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case CategoryIconKind::seafood: {
            QPainterPath path;
            path.moveTo(3, 12);
            path.cubicTo(7, 5, 14, 5, 17, 12);
            path.cubicTo(14, 19, 7, 19, 3, 12);
            p.drawPath(path);
            p.drawLine(QPointF(17, 12), QPointF(21, 8));
            p.drawLine(QPointF(17, 12), QPointF(21, 16));
            p.drawLine(QPointF(21, 8), QPointF(21, 16));
            p.drawPoint(QPointF(7, 11));
            break;
        }
    }
}

// Paints in the icon mode's text colour of the application palette, so the icon follows
// the theme without being made again.
class CategoryIconEngine : public QIconEngine {
public:
    explicit CategoryIconEngine(CategoryIconKind kind) : kind_(kind) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette;
        const QColor color = palette.color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        paintCategoryIcon(*painter, QRectF(rect), kind_, color);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new CategoryIconEngine(kind_); }

private:
    CategoryIconKind kind_;
};

}  // namespace

CategoryIconKind categoryIconKind(const std::optional<QString>& key) {
    if (!key) return CategoryIconKind::restaurant;
    for (const auto& [name, kind] : kKeys) {
        if (*key == QLatin1String(name)) return kind;
    }
    return CategoryIconKind::restaurant;
}

const QIcon& categoryIcon(const std::optional<QString>& key) {
    static const std::array<QIcon, 12> icons = [] {
        std::array<QIcon, 12> out;
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = QIcon(new CategoryIconEngine(CategoryIconKind(i)));
        }
        return out;
    }();
    return icons[size_t(categoryIconKind(key))];
}

void paintCategoryIcon(QPainter& painter, const QRectF& rect, CategoryIconKind kind,
                       const QColor& color) {
    paintOnGlyphGrid(painter, rect, color, [&](QPainter& p) { drawKind(p, kind); });
}
