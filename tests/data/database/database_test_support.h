/*
 * Shared includes and row builders for the database tests; the builders only fill companions, and
 * the test inserts them itself.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/database/schema/companions/businesses_companion.h"
#include "core/database/schema/companions/products_companion.h"
#include "support/database_fixture.h"
#include "support/future_waits.h"
#include "support/stream_recorder.h"

// A fixed instant instead of the current time, so built rows carry the same timestamps in every
// run.
inline const QDateTime kCreated = QDateTime::fromSecsSinceEpoch(1714572189);

// A product of business b1, ready to insert.
inline ProductsCompanion tea(const QString& id) {
    // The id travels in the extra fields, apart from the main ones, so each test can pick its own.
    ProductsCompanion::InsertFields extra;
    extra.id = id;
    return ProductsCompanion::insert({.businessId = "b1",
                                      .name = "Tea",
                                      .price = 2.5,
                                      .createdAt = kCreated,
                                      .updatedAt = kCreated},
                                     extra);
}

inline BusinessesCompanion shop(const QString& id) {
    BusinessesCompanion::InsertFields extra;
    extra.id = id;
    return BusinessesCompanion::insert({.name = "Shop", .createdAt = kCreated}, extra);
}
