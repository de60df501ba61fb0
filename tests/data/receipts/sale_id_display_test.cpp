/*
 * Checks, by a table of inputs and texts, how a sale id is shortened for display.
 */
#include "core/utils/sale_id_display.h"

#include <gtest/gtest.h>

TEST(FormatSaleIdForDisplay, MatchesTheTableOfCases) {
    // Ids like tm-t1-00042 are only upper-cased. Others lose their dashes and keep the last eight
    // characters, so TESTPRINT drops its first T; "--" stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"tm-t1-00042", "TM-T1-00042"},
        {"TM-T1-00042", "TM-T1-00042"},
        {"3f2a9c1e-5b7d-4e21-9a0b-7c6d5e4f3a21", "5E4F3A21"},
        {"--", "--"},
        {"", ""},
        {"ab-12", "AB12"},
        {"tm-t1-x", "TMT1X"},
        {"TEST-PRINT", "ESTPRINT"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(formatSaleIdForDisplay(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}
