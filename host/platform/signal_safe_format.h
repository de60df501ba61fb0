#pragma once

// Text building for the crash path: no allocation, no locale, no library calls, so it may run
// inside a signal handler or an unhandled-exception filter.

#include <cstddef>
#include <cstdint>

// Calendar fields of a UTC instant.
struct UtcFields {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};

// Fields of a Unix time in milliseconds (proleptic Gregorian calendar).
UtcFields UtcFieldsFromUnixMillis(int64_t unixMillis);

// Writes "YYYY-MM-DDTHH:MM:SS.mmmZ " (25 characters) to out, which must hold 26; returns 25.
std::size_t FormatUtcTimestamp(const UtcFields& fields, char* out);

// A bounded text buffer on the stack; text past its capacity is cut.
class FixedText {
public:
    static constexpr std::size_t kCapacity = 512;

    void append(const char* text);
    void append(const char* text, std::size_t length);
    void appendDecimal(uint64_t value);
    // Upper-case hexadecimal without leading zeros ("0" for zero).
    void appendHex(uint64_t value);

    const char* data() const { return buffer_; }
    std::size_t size() const { return size_; }

private:
    char buffer_[kCapacity];
    std::size_t size_ = 0;
};

// Copies text into a fixed buffer; false (and an empty buffer) when it does not fit.
bool CopyToFixedBuffer(const char* text, std::size_t length, char* out, std::size_t capacity);
