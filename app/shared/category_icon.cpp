/*
 * Maps stored category keys to icons and keeps one shared QIcon for each icon in the table. Those
 * icons hold no finished pixels: their engine looks the colour up whenever it paints, which is how
 * a shared icon can outlive a theme change.
 */
#include "shared/category_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <array>
#include <map>
#include <utility>

namespace {

// The stored keys in the order a picker shows them.
constexpr std::array<std::pair<const char*, AppIcon>, 12> kKeys{{
    {"restaurant", AppIcon::restaurant},
    {"dinner", AppIcon::dinnerDining},
    {"lunch", AppIcon::lunchDining},
    {"fast_food", AppIcon::fastfood},
    {"drinks", AppIcon::localBar},
    {"coffee", AppIcon::coffee},
    {"bakery", AppIcon::bakeryDining},
    {"dessert", AppIcon::icecream},
    {"cake", AppIcon::cake},
    {"noodles", AppIcon::ramenDining},
    {"breakfast", AppIcon::freeBreakfast},
    {"seafood", AppIcon::setMeal},
}};

class CategoryIconEngine : public QIconEngine {
public:
    explicit CategoryIconEngine(AppIcon icon) : icon_(icon) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette;
        // Disabled alone gets its own colour; Normal, Active and Selected all paint in the active
        // one.
        const QColor color = palette.color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        paintAppIcon(*painter, QRectF(rect), icon_, color);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new QPixmap starts with undefined pixels, so it is cleared before the icon is painted
        // over it.
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new CategoryIconEngine(icon_); }

private:
    AppIcon icon_;
};

}  // namespace

AppIcon categoryAppIcon(const std::optional<QString>& key) {
    if (!key) return AppIcon::restaurant;
    for (const auto& [name, icon] : kKeys) {
        if (*key == QLatin1String(name)) return icon;
    }
    return AppIcon::restaurant;
}

const QIcon& categoryIcon(const std::optional<QString>& key) {
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid. Each QIcon owns its engine.
    static const std::map<AppIcon, QIcon> icons = [] {
        std::map<AppIcon, QIcon> out;
        for (const auto& entry : kKeys) {
            out.emplace(entry.second, QIcon(new CategoryIconEngine(entry.second)));
        }
        return out;
    }();
    // at() cannot throw here while the fallback, restaurant, is itself in kKeys; a fallback from
    // outside the table would.
    return icons.at(categoryAppIcon(key));
}
