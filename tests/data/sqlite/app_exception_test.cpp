/*
 * Checks the two texts an error can be turned into. displayText and errorDisplayText give the
 * wording with the error class's prefix, while userFacingErrorText drops that prefix and shapes
 * the rest into a sentence for the screen.
 */
#include "core/errors/app_exception.h"

#include <gtest/gtest.h>

TEST(AppException, DisplayTextsCarryTheirPrefixes) {
    EXPECT_EQ(PlainException("Cart is empty").displayText(), "Exception: Cart is empty");
    EXPECT_EQ(StateError("Sale not found").displayText(), "Bad state: Sale not found");
    EXPECT_EQ(ArgumentError("Cart is empty").displayText(), "Invalid argument(s): Cart is empty");
    EXPECT_STREQ(StateError("x").what(), "Bad state: x");
    EXPECT_EQ(errorDisplayText(std::make_exception_ptr(ArgumentError("y"))),
              "Invalid argument(s): y");
    // A runtime_error is passed directly here instead of through an exception_ptr; it has no
    // prefix to add, so its text comes back unchanged.
    EXPECT_EQ(errorDisplayText(std::runtime_error("raw")), "raw");
}

#include <sqlite3.h>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/insufficient_stock_exception.h"
#include "core/errors/sqlite_exception.h"

TEST(UserFacingErrorText, APersonReadsASentenceWithoutTheProgrammersPrefix) {
    // Prefixed errors are trimmed, get a capital and gain a full stop unless they already end in a
    // mark such as "!" or "…". An empty message or a null pointer gives an empty text, not a lone
    // full stop.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(ArgumentError("payment amounts must be greater than zero")),
         "Payment amounts must be greater than zero."},
        {std::make_exception_ptr(StateError("Sale not found")), "Sale not found."},
        {std::make_exception_ptr(PlainException("  Disk full!  ")), "Disk full!"},
        {std::make_exception_ptr(PlainException("Could not read the file: a.csv")),
         "Could not read the file: a.csv."},
        {std::make_exception_ptr(StateError("Wait…")), "Wait…"},
        {std::make_exception_ptr(StateError("")), ""},
        // The database's own words and codes stay in the log.
        {std::make_exception_ptr(SqliteException(SQLITE_FULL, "database or disk is full")),
         "The disk is full, so the database cannot be written."},
        // Errors without a programmer's prefix keep their text.
        {std::make_exception_ptr(std::runtime_error("raw text")), "raw text"},
        {std::exception_ptr(), ""},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(userFacingErrorText(error), text) << text.toStdString();
    }
}
