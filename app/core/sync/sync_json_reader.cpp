#include "core/sync/sync_json_reader.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads one JSON text as the library's own reader does, with the same values and the same
// refusals (RFC 8259; strings of valid UTF-8 only, integers that fit as integers, the rest as
// finite doubles), but in one pass over the bytes: the library's reader keeps a copy of each
// token for its error messages and grows every object key by key, which took longer than
// applying a page of pulled rows. Nothing here recurses deeper than kSyncJsonMaxDepth.
class Reader {
public:
    Reader(const char* begin, const char* end) : at_(begin), end_(end) {}

    // False for anything that is not exactly one JSON value between optional white space
    // (up to a NUL byte, where the library's reader stops as well).
    bool read(SyncJson& out) {
        static const char kBom[] = "\xEF\xBB\xBF";
        if (end_ - at_ >= 3 && std::memcmp(at_, kBom, 3) == 0) at_ += 3;
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return at_ == end_ || *at_ == '\0';
    }

private:
    using Entries = std::vector<std::pair<std::string, SyncJson>>;

    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool value(SyncJson& out, int depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't':
                return literal("true", out, SyncJson(true));
            case 'f':
                return literal("false", out, SyncJson(false));
            case 'n':
                return literal("null", out, SyncJson(nullptr));
            default:
                return number(out);
        }
    }

    bool literal(const char* word, SyncJson& out, SyncJson value) {
        const size_t size = std::strlen(word);
        if (size_t(end_ - at_) < size || std::memcmp(at_, word, size) != 0) return false;
        at_ += size;
        out = std::move(value);
        return true;
    }

    // The entries of an open object wait in a buffer of their depth, which keeps its room
    // from one row to the next; the object is then made at its full size.
    Entries& entriesAt(int depth) {
        if (entries_.size() < size_t(depth)) entries_.resize(size_t(depth));
        return entries_[size_t(depth - 1)];
    }

    bool object(SyncJson& out, int depth) {
        if (depth > kSyncJsonMaxDepth) return false;
        ++at_;
        entriesAt(depth).clear();
        skipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            out = SyncJson::object();
            return true;
        }
        while (true) {
            if (at_ == end_ || *at_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skipSpace();
            SyncJson item;
            if (!value(item, depth)) return false;
            // The buffer of this depth may have moved while a deeper object grew the list.
            Entries& kept = entries_[size_t(depth - 1)];
            // A repeated key keeps its first place and takes the last value.
            bool repeated = false;
            for (auto& [name, held] : kept) {
                if (name == key) {
                    held = std::move(item);
                    repeated = true;
                    break;
                }
            }
            if (!repeated) kept.emplace_back(std::move(key), std::move(item));
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ',') {
                ++at_;
                skipSpace();
                continue;
            }
            if (*at_ != '}') return false;
            ++at_;
            break;
        }
        Entries& kept = entries_[size_t(depth - 1)];
        out = SyncJson::object();
        auto& members = out.get_ref<SyncJson::object_t&>();
        members.reserve(kept.size());
        // The keys are distinct already: the map's own insert would search them again.
        auto& storage = static_cast<std::vector<SyncJson::object_t::value_type>&>(members);
        for (auto& [name, held] : kept) storage.emplace_back(std::move(name), std::move(held));
        kept.clear();
        return true;
    }

    bool array(SyncJson& out, int depth) {
        if (depth > kSyncJsonMaxDepth) return false;
        ++at_;
        out = SyncJson::array();
        auto& items = out.get_ref<SyncJson::array_t&>();
        skipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        while (true) {
            items.emplace_back();
            if (!value(items.back(), depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ',') {
                ++at_;
                skipSpace();
                continue;
            }
            if (*at_ != ']') return false;
            ++at_;
            return true;
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The four hex digits after "\u".
    bool codeUnit(unsigned& unit) {
        if (end_ - at_ < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(at_[i]);
            if (digit < 0) return false;
            unit = unit * 16 + unsigned(digit);
        }
        at_ += 4;
        return true;
    }

    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    bool escape(std::string& out) {
        if (at_ == end_) return false;
        const char c = *at_++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        unsigned code = 0;
        if (!codeUnit(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!codeUnit(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
        return true;
    }

    // One UTF-8 sequence of two to four bytes, as RFC 3629 allows them.
    bool multiByte(std::string& out) {
        const auto byte = [&](ptrdiff_t i) { return uint8_t(at_[i]); };
        const auto in = [](uint8_t b, uint8_t low, uint8_t high) { return b >= low && b <= high; };
        const uint8_t lead = byte(0);
        ptrdiff_t size = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        if (in(lead, 0xC2, 0xDF)) {
            size = 2;
        } else if (in(lead, 0xE0, 0xEF)) {
            size = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (in(lead, 0xF0, 0xF4)) {
            size = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end_ - at_ < size || !in(byte(1), low, high)) return false;
        for (ptrdiff_t i = 2; i < size; ++i) {
            if (!in(byte(i), 0x80, 0xBF)) return false;
        }
        out.append(at_, size_t(size));
        at_ += size;
        return true;
    }

    bool string(std::string& out) {
        ++at_;  // the opening quote
        while (true) {
            const char* run = at_;
            while (at_ != end_ && uint8_t(*at_) >= 0x20 && uint8_t(*at_) < 0x80 && *at_ != '"' &&
                   *at_ != '\\') {
                ++at_;
            }
            out.append(run, size_t(at_ - run));
            if (at_ == end_) return false;
            const uint8_t c = uint8_t(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                ++at_;
                if (!escape(out)) return false;
            } else if (c < 0x20) {
                return false;
            } else if (!multiByte(out)) {
                return false;
            }
        }
    }

    static bool isDigit(const char* at, const char* end) {
        return at != end && *at >= '0' && *at <= '9';
    }

    bool number(SyncJson& out) {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (!isDigit(at_, end_)) return false;
        if (*at_ == '0') {
            ++at_;
        } else {
            while (isDigit(at_, end_)) ++at_;
        }
        bool integral = true;
        if (at_ != end_ && *at_ == '.') {
            integral = false;
            ++at_;
            if (!isDigit(at_, end_)) return false;
            while (isDigit(at_, end_)) ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integral = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!isDigit(at_, end_)) return false;
            while (isDigit(at_, end_)) ++at_;
        }
        // The text is copied so that the C conversions find its end.
        const std::string text(start, size_t(at_ - start));
        char* stop = nullptr;
        if (integral) {
            errno = 0;
            if (negative) {
                const long long value = std::strtoll(text.c_str(), &stop, 10);
                if (errno == 0) {
                    out = SyncJson::number_integer_t(value);
                    return true;
                }
            } else {
                const unsigned long long value = std::strtoull(text.c_str(), &stop, 10);
                if (errno == 0) {
                    out = SyncJson::number_unsigned_t(value);
                    return true;
                }
            }
        }
        // Out of the integer range, or written with a fraction or an exponent; the decimal
        // point is always '.', whatever the locale.
        static const locale_t plain = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        const double value = strtod_l(text.c_str(), &stop, plain);
        if (!std::isfinite(value)) return false;
        out = value;
        return true;
    }

    const char* at_;
    const char* end_;
    std::vector<Entries> entries_;
};

}  // namespace

SyncJson parseSyncJsonBytes(const QByteArray& utf8) {
    Reader reader(utf8.constData(), utf8.constData() + utf8.size());
    SyncJson value;
    if (!reader.read(value)) return SyncJson(SyncJson::value_t::discarded);
    return value;
}
