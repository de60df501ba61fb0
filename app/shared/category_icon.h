#pragma once

#include <QIcon>
#include <QString>
#include <optional>

class QPainter;
class QRectF;
class QColor;

// The twelve category icon keys, in the order a picker shows them.
enum class CategoryIconKind {
    restaurant,
    dinner,
    lunch,
    fastFood,
    drinks,
    coffee,
    bakery,
    dessert,
    cake,
    noodles,
    breakfast,
    seafood,
};

// The kind for a stored key (exact, case-sensitive); any other key, and none, is restaurant.
CategoryIconKind categoryIconKind(const std::optional<QString>& key);

// The icon for a stored key; one shared icon per kind, made once.
const QIcon& categoryIcon(const std::optional<QString>& key);

// Draws the kind's glyph into a square in one colour (for views that tint the icon).
void paintCategoryIcon(QPainter& painter, const QRectF& rect, CategoryIconKind kind,
                       const QColor& color);
