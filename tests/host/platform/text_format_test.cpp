/*
 * Checks the text helpers of the platform layer at their limits: time stamps, the fixed-capacity
 * text buffer, and conversion to and validation of UTF-8. The tests need no files or environment,
 * just inputs with exact expected bytes. Bad text is expected to come back as an empty string in
 * place of a partial result.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "platform/host_platform.h"
#include "platform/signal_safe_format.h"
#include "platform/utf8.h"

namespace {

TEST(UtcTimestampFormat, ZeroFillsEveryFieldAndEndsWithZAndABlank) {
    struct Case {
        int64_t unixMillis;
        const char* text;
    };
    // The rows sit on the edges of the calendar: leap days in 2024 and 2000, and the last
    // millisecond of year 9999. For -1 the division has to round down, giving the day before the
    // epoch with 86,399,999 ms left, hence 23:59:59.999.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00.000Z "},
        {1'772'600'767'089, "2026-03-04T05:06:07.089Z "},
        {1'709'251'199'999, "2024-02-29T23:59:59.999Z "},
        {951'782'400'000, "2000-02-29T00:00:00.000Z "},
        {-1, "1969-12-31T23:59:59.999Z "},
        {253'402'300'799'999, "9999-12-31T23:59:59.999Z "},
    };
    for (const Case& c : cases) {
        char out[32];
        const std::size_t length = FormatUtcTimestamp(UtcFieldsFromUnixMillis(c.unixMillis), out);
        // The text is built from the returned length, so the formatter need not end it with a
        // zero.
        EXPECT_EQ(std::string(out, length), c.text) << c.unixMillis;
    }
}

TEST(UtcTimestampFormat, CurrentTimeHasTheFixedShape) {
    const std::string stamp = UtcTimestamp();
    ASSERT_EQ(stamp.size(), 25u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[19], '.');
    EXPECT_EQ(stamp.substr(23), "Z ");
}

TEST(FixedText, WritesNumbersWithoutLeadingZerosAndCutsAtCapacity) {
    FixedText text;
    text.appendHex(0);
    text.append(" ");
    text.appendHex(0xC0000005u);
    text.append(" ");
    // This is the largest 64-bit value, with 20 digits, the longest a decimal can get.
    text.appendDecimal(18'446'744'073'709'551'615ull);
    EXPECT_EQ(std::string(text.data(), text.size()), "0 C0000005 18446744073709551615");

    FixedText full;
    for (int i = 0; i < 1000; ++i) full.append("x");
    // Appending past the end drops the excess and keeps what fits. The loop proves this as long as
    // the capacity stays below 1000.
    EXPECT_EQ(full.size(), FixedText::kCapacity);
}

TEST(Utf8FromWide, ConvertsOrGivesEmptyForInvalidCharacters) {
    struct Case {
        const wchar_t* wide;
        std::string utf8;
    };
    // A lone surrogate between valid letters empties the whole result, "a" and "b" included. The
    // value 0x110000 lies one past the last code point and needs a wchar_t wider than 16 bits.
    const wchar_t unpaired[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    const wchar_t beyond[] = {static_cast<wchar_t>(0x110000), 0};
    const Case cases[] = {
        {nullptr, ""},
        {L"", ""},
        {L"--flag", "--flag"},
        {L"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
        {unpaired, ""},
        {beyond, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
}

TEST(Utf8FromWide, CountsAtMostTheCommandLineLimit) {
    const std::wstring longText(kMaxWideTextLength + 10, L'x');
    // The input is ten characters too long, and the excess is cut off without an error.
    EXPECT_EQ(Utf8FromWide(longText.c_str()).size(), kMaxWideTextLength);
}

TEST(CommandLineArgumentsUtf8, DropsTheProgramNameAndBlanksInvalidArgumentsInPlace) {
    char program[] = "tallymar";
    char flag[] = "--flag";
    char broken[] = "\xed\xa0\x80";  // an encoded surrogate
    char overlong[] = "\xc0\xaf";
    char text[] = "caf\xc3\xa9";
    char* argv[] = {program, flag, broken, overlong, text, nullptr};
    // The invalid arguments stay as empty strings, so the later ones keep their positions. The
    // count of 5 leaves out the closing null.
    EXPECT_EQ(CommandLineArgumentsUtf8(5, argv),
              (std::vector<std::string>{"--flag", "", "", "caf\xc3\xa9"}));
    EXPECT_TRUE(CommandLineArgumentsUtf8(1, argv).empty());
}

TEST(IsValidUtf8, RejectsTruncatedOverlongAndOutOfRangeSequences) {
    EXPECT_TRUE(IsValidUtf8(""));
    // The last four bytes encode U+10FFFF, the highest code point; F4 90 80 80 below would be
    // U+110000.
    EXPECT_TRUE(IsValidUtf8("plain \xe2\x82\xac \xf4\x8f\xbf\xbf"));
    EXPECT_FALSE(IsValidUtf8("\xe2\x82"));
    // An overlong form: three bytes for the slash, which fits in one.
    EXPECT_FALSE(IsValidUtf8("\xe0\x80\xaf"));
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));
    EXPECT_FALSE(IsValidUtf8("\x80"));
}

}  // namespace
