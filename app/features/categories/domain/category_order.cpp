/*
 * Orders categories by comparing the code units of their names, so "Z" (90) comes before "a" (97).
 */
#include "features/categories/domain/category_order.h"

#include <QStringView>
#include <algorithm>

namespace category_order {

bool nameLess(const QString& a, const QString& b) {
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
}

std::vector<CategoryEntity> sortedByName(std::vector<CategoryEntity> categories) {
    // Stable, so categories with equal names keep their incoming order.
    std::stable_sort(
        categories.begin(), categories.end(),
        [](const CategoryEntity& a, const CategoryEntity& b) { return nameLess(a.name, b.name); });
    return categories;
}

}  // namespace category_order
