/*
 * Converts a signed Unix time into UTC fields, prints those fields at fixed positions, and builds
 * short texts and numbers into bounded storage, all with plain integer arithmetic. A time goes
 * through UtcFieldsFromUnixMillis first and FormatUtcTimestamp second. The FixedText appenders
 * share size_ as their write position and stop at kCapacity. They add no terminator, so data() has
 * to be read together with size().
 */
#include "signal_safe_format.h"

namespace {

// Fills from the last digit to the first, which pads with zeros: 7 at width 3 gives "007". Digits
// beyond the width are dropped from the left, and value must not be negative, because the
// remainder would then fall below '0'.
void writeDigits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

UtcFields UtcFieldsFromUnixMillis(int64_t unixMillis) {
    int64_t days = unixMillis / 86'400'000;
    int64_t msOfDay = unixMillis % 86'400'000;
    // Division truncates towards zero, so a time before 1970 leaves a negative remainder. For -1
    // this borrows a day: day -1 and 86,399,999 ms, which is 23:59:59.999 on 1969-12-31.
    if (msOfDay < 0) {
        msOfDay += 86'400'000;
        --days;
    }
    // Days since 1970-01-01 to a civil date (era-based, exact for every representable year).
    const int64_t z = days + 719'468;
    // An era is 400 years, or 146,097 days. Subtracting 146,096 first turns truncation into
    // rounding down for negative z.
    const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const int64_t dayOfEra = z - era * 146'097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March here, so the leap day ends the year. Day 0 of 1970 has dayOfYear
    // 306, which gives shiftedMonth 10, month 1, day 1, and a year raised by one from 1969.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    UtcFields fields{};
    fields.year = static_cast<int>(year);
    fields.month = static_cast<int>(month);
    fields.day = static_cast<int>(day);
    fields.hour = static_cast<int>(msOfDay / 3'600'000);
    fields.minute = static_cast<int>(msOfDay / 60'000 % 60);
    fields.second = static_cast<int>(msOfDay / 1000 % 60);
    fields.millisecond = static_cast<int>(msOfDay % 1000);
    return fields;
}

std::size_t FormatUtcTimestamp(const UtcFields& f, char* out) {
    writeDigits(out, f.year, 4);
    out[4] = '-';
    writeDigits(out + 5, f.month, 2);
    out[7] = '-';
    writeDigits(out + 8, f.day, 2);
    out[10] = 'T';
    writeDigits(out + 11, f.hour, 2);
    out[13] = ':';
    writeDigits(out + 14, f.minute, 2);
    out[16] = ':';
    writeDigits(out + 17, f.second, 2);
    out[19] = '.';
    writeDigits(out + 20, f.millisecond, 3);
    out[23] = 'Z';
    out[24] = ' ';
    out[25] = '\0';
    return 25;
}

void FixedText::append(const char* text) {
    while (*text != '\0' && size_ < kCapacity) buffer_[size_++] = *text++;
}

void FixedText::append(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length && size_ < kCapacity; ++i) buffer_[size_++] = text[i];
}

// Digits come out lowest first and are copied back in reverse. The largest 64-bit value has
// exactly 20 digits, and the do-while still yields "0" for zero.
void FixedText::appendDecimal(uint64_t value) {
    char digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && size_ < kCapacity) buffer_[size_++] = digits[--count];
}

// Each hexadecimal digit takes four bits, so 16 places hold any 64-bit value.
void FixedText::appendHex(uint64_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    char digits[16];
    std::size_t count = 0;
    do {
        digits[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count > 0 && size_ < kCapacity) buffer_[size_++] = digits[--count];
}

bool CopyToFixedBuffer(const char* text, std::size_t length, char* out, std::size_t capacity) {
    if (capacity == 0) return false;
    // One place is kept for the terminator: with capacity 8, a length of 7 fits and 8 does not.
    if (length >= capacity) {
        out[0] = '\0';
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) out[i] = text[i];
    out[length] = '\0';
    return true;
}
