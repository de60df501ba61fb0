#include "features/business/domain/entities/discount_mode.h"

#include <gtest/gtest.h>

#include "support/print_qstring.h"

namespace {

// Each mode keeps the text rows and sync payloads have always held, both ways; a text no build
// wrote reads as the column's default.
TEST(DiscountMode, EachRoundTripsThroughItsStoredText) {
    const std::pair<DiscountMode, const char*> table[] = {
        {DiscountMode::seller, "seller"},
        {DiscountMode::fixed, "fixed"},
        {DiscountMode::percent, "percent"},
    };
    for (const auto& [mode, text] : table) {
        EXPECT_EQ(storedText(mode), QString::fromLatin1(text));
        EXPECT_EQ(discountModeFromStored(QString::fromLatin1(text)), mode) << text;
    }
    for (const char* unknown : {"", "Fixed", "percentage", "other"})
        EXPECT_EQ(discountModeFromStored(QString::fromLatin1(unknown)), DiscountMode::seller)
            << unknown;
}

}  // namespace
