#pragma once

#include <QString>
#include <vector>

#include "features/categories/domain/entities/category_entity.h"

// How category lists are ordered, for the categories screen and the catalogue alike.
namespace category_order {

// Plain code-unit order of names: upper case before lower case, no collation.
bool nameLess(const QString& a, const QString& b);
// The categories sorted by name in that order (a copy).
std::vector<CategoryEntity> sortedByName(std::vector<CategoryEntity> categories);

}  // namespace category_order
