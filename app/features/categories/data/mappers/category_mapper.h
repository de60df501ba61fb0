/*
 * Stateless conversion from a stored category row to the domain entity.
 */
#pragma once

#include "core/database/schema/rows/category.h"
#include "features/categories/domain/entities/category_entity.h"

struct CategoryMapper {
    static CategoryEntity toEntity(const Category& row);
};
