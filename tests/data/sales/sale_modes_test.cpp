/*
 * Pins the stored text of three sale enums in both directions. One template does the checking and
 * is run once for each enum with its table, its reader and the value that unknown texts fall back
 * to.
 */
#include "features/sales/domain/entities/sale_modes.h"

#include <gtest/gtest.h>

#include "support/print_qstring.h"

namespace {

// Every value keeps the text rows and sync payloads have always held, both ways; a text no
// build wrote reads as the column's default.
template <class E>
void roundTrips(const std::vector<std::pair<E, const char*>>& table,
                E (*fromStored)(const QString&), E fallback) {
    for (const auto& [value, text] : table) {
        EXPECT_EQ(storedText(value), QString::fromLatin1(text));
        EXPECT_EQ(fromStored(QString::fromLatin1(text)), value) << text;
    }
    // Matching is exact: an empty text, capitals, a foreign word and a leading space are all
    // unknown, with no trimming or change of case.
    for (const char* unknown : {"", "CASH", "split", " open"})
        EXPECT_EQ(fromStored(QString::fromLatin1(unknown)), fallback) << unknown;
}

TEST(SaleModes, EachRoundTripsThroughItsStoredText) {
    roundTrips<SaleType>({{SaleType::cash, "cash"}, {SaleType::credit, "credit"}},
                         &saleTypeFromStored, SaleType::cash);
    // The fallback differs by enum and is part of what is pinned: an unknown payment status reads
    // as paid, an unknown order status as closed.
    roundTrips<SalePaymentStatus>({{SalePaymentStatus::paid, "paid"},
                                   {SalePaymentStatus::partial, "partial"},
                                   {SalePaymentStatus::unpaid, "unpaid"}},
                                  &salePaymentStatusFromStored, SalePaymentStatus::paid);
    roundTrips<SaleOrderStatus>(
        {{SaleOrderStatus::open, "open"}, {SaleOrderStatus::closed, "closed"}},
        &saleOrderStatusFromStored, SaleOrderStatus::closed);
}

}  // namespace
