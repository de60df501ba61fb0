#include "core/errors/app_exception.h"

#include <gtest/gtest.h>

TEST(AppException, DisplayTextsCarryTheirPrefixes) {
    EXPECT_EQ(PlainException("Cart is empty").displayText(), "Exception: Cart is empty");
    EXPECT_EQ(StateError("Sale not found").displayText(), "Bad state: Sale not found");
    EXPECT_EQ(ArgumentError("Cart is empty").displayText(), "Invalid argument(s): Cart is empty");
    EXPECT_STREQ(StateError("x").what(), "Bad state: x");
    EXPECT_EQ(errorDisplayText(std::make_exception_ptr(ArgumentError("y"))),
              "Invalid argument(s): y");
    EXPECT_EQ(errorDisplayText(std::runtime_error("raw")), "raw");
}
