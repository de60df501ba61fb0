/*
 * Copies a stored category row, value by value, into its entity.
 */
#include "features/categories/data/mappers/category_mapper.h"

CategoryEntity CategoryMapper::toEntity(const Category& row) {
    // Positional: the order must match the entity's fields.
    return CategoryEntity{row.id(), row.businessId(), row.name(), row.iconName(), row.createdAt()};
}
