/*
 * Holds parseSyncJsonBytes to the behaviour of the library's own parser, SyncJson::parse, which
 * serves as the reference. Both results are flattened to text by described and the texts compared,
 * so a refusal has to match just as a value does. Fixed cases probe the edges of the grammar, then
 * a seeded generator builds documents and damages two in three of them. The last test checks a
 * very large object directly, for its content and for the time it takes.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <functional>
#include <iterator>
#include <string>

#include "core/sync/sync_json_reader.h"

namespace sync_engine_test {
namespace {

// The value with the kind of every node, so that 1, 1u and 1.0 differ, and keys in order.
std::string described(const SyncJson& value) {
    // A string value is dumped with its quotes, so no document can produce this bare marker by its
    // content.
    if (value.is_discarded()) return "<refused>";
    std::string out;
    switch (value.type()) {
        case SyncJson::value_t::object:
            out += '{';
            for (auto it = value.begin(); it != value.end(); ++it) {
                // The key goes through dump to be quoted and escaped; a key holding a quote or a
                // colon cannot then pass for structure.
                out += SyncJson(it.key()).dump() + ':' + described(it.value()) + ',';
            }
            return out + '}';
        case SyncJson::value_t::array:
            out += '[';
            for (const SyncJson& item : value) out += described(item) + ',';
            return out + ']';
        // The dumped digits alone would hide the kind: the library reads 0 as unsigned and -0 as a
        // signed integer, so they come out as u0 and i0.
        case SyncJson::value_t::number_integer:
            return "i" + value.dump();
        case SyncJson::value_t::number_unsigned:
            return "u" + value.dump();
        case SyncJson::value_t::number_float:
            return "f" + value.dump();
        default:
            return value.dump();
    }
}

// What the library's reader makes of the bytes, behind the same nesting limit.
std::string expected(const QByteArray& bytes) {
    if (syncJsonNestsDeeperThan(bytes)) return "<refused>";
    // The last argument turns exceptions off: bad text gives a discarded value, which described
    // turns into the refusal marker. The std::string keeps the full length, zero bytes included.
    return described(SyncJson::parse(bytes.toStdString(), nullptr, false));
}

std::string read(const QByteArray& bytes) { return described(parseSyncJsonBytes(bytes)); }

// An object of `keys` keys "k0", "k1", ..., then "k3" and "k20" again.
QByteArray manyKeys(int keys) {
    // Whether the last two keys repeat depends on the count. With 15, k3 repeats and k20 is new,
    // giving 16 distinct keys; with 16 there are 17; with 40 both repeat, and k20 changes from the
    // number 20 to an array.
    QByteArray text = "{";
    for (int i = 0; i < keys; ++i)
        text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    return text + "\"k3\":\"x\",\"k20\":[1]}";
}

TEST(SyncJsonReader, ReadsEveryTextAsTheLibraryReaderDoes) {
    // A QByteArray made from a plain literal ends at its first zero byte, so the two cases that
    // contain one give their length, 7 and 4. The nesting cases come in pairs of 64 and 65 levels,
    // bare and with an object as the outermost level. The long integers sit on and just past the
    // signed and unsigned 64-bit limits, where the library changes to floating point.
    const QByteArray cases[] = {
        manyKeys(15),
        manyKeys(16),
        manyKeys(40),
        "",
        " ",
        "{}",
        "[]",
        " {\"a\" : [1, -2, 3.5, true, false, null, \"x\"] } \n",
        "\xEF\xBB\xBF{\"bom\":1}",
        "\xEF\xBB{}",
        "{\"a\":1,\"b\":2,\"a\":3}",
        "{\"a\":{\"x\":1},\"a\":[2]}",
        "{\"a\":1,}",
        "[1,]",
        "[1 2]",
        "{\"a\" 1}",
        "{1:2}",
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
        "\"\\u0041\\u00e9\\u20AC\\ud83d\\ude00\"",
        "\"\\ud83d\"",
        "\"\\ude00\"",
        "\"\\ud83d\\u0041\"",
        "\"\\u12\"",
        "\"\\x\"",
        "\"tab\there\"",
        "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        "\"\xC0\x80\"",
        "\"\xE0\x80\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xC3\"",
        "\"\x7F\"",
        "\"open",
        "0",
        "-0",
        "01",
        "-",
        "1.",
        ".5",
        "1e",
        "1e+",
        "1.5E+3",
        "2e-3",
        "1e400",
        "-1e400",
        "1e-400",
        "9223372036854775807",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "123456789012345678901234567890",
        "true",
        "tru",
        "nullx",
        "[true false]",
        "{} {}",
        "{}x",
        QByteArray("[\"a\0b\"]", 7),
        QByteArray("[0]\0", 4),
        QByteArray(64, '[') + QByteArray(64, ']'),
        QByteArray(65, '[') + QByteArray(65, ']'),
        QByteArray(100000, '['),
        "{\"a\":" + QByteArray(63, '[') + QByteArray(63, ']') + "}",
        "{\"a\":" + QByteArray(64, '[') + QByteArray(64, ']') + "}",
    };
    for (const QByteArray& text : cases) {
        // EXPECT lets the remaining cases run after a mismatch; the label is cut to 80 bytes
        // because one case is 100,000 brackets.
        EXPECT_EQ(read(text), expected(text)) << text.left(80).toStdString();
    }
}

// Random documents of the kinds a server sends, and the same documents bent: bytes changed,
// cut short or put in, so that every way of going wrong in the middle of a value is met.
TEST(SyncJsonReader, RandomAndBentDocumentsReadAsTheLibraryReaderReadsThem) {
    // The fixed seed yields the same sequence of random numbers on each run.
    QRandomGenerator random(20261219);
    const auto pick = [&](int n) { return int(random.bounded(n)); };
    // These are pasted between quotes as they stand, so escapes are already in JSON form: a
    // doubled backslash here is one in the document.
    const char* const texts[] = {"",
                                 "Tea",
                                 "caf\xC3\xA9",
                                 "a\\\"b",
                                 "\\u00e9",
                                 "\\ud83d\\ude00",
                                 "sync_asset:k1",
                                 "\xE2\x82\xAC",
                                 "line\\nnext"};
    const char* const numbers[] = {"0",
                                   "-0",
                                   "7",
                                   "-42",
                                   "1.5",
                                   "19.99",
                                   "-3.25e2",
                                   "1e-7",
                                   "2E10",
                                   "1e308",
                                   "-1",
                                   "0.001",
                                   "12345678901234567890"};
    // A std::function, since the lambda has to call itself by name.
    std::function<QByteArray(int)> document = [&](int depth) -> QByteArray {
        // Past depth 4 only the scalar kinds 0 to 3 can be drawn, which ends the recursion:
        // containers nest at most five deep.
        const int kind = depth > 4 ? pick(4) : pick(6);
        switch (kind) {
            case 0:
                return QByteArray("\"") + texts[pick(std::size(texts))] + '"';
            case 1:
                return numbers[pick(std::size(numbers))];
            case 2: {
                const char* const words[] = {"true", "false", "null"};
                return words[pick(3)];
            }
            case 3:
                return "\"x\"";
            case 4: {
                QByteArray out = "{";
                const int n = pick(5);
                for (int i = 0; i < n; ++i) {
                    if (i > 0) out += pick(2) ? "," : ", ";
                    // Up to four members share the names k0 to k3, so repeated keys turn up often.
                    out += QByteArray("\"k") + QByteArray::number(pick(4)) +
                           "\":" + document(depth + 1);
                }
                return out + '}';
            }
            default: {
                QByteArray out = "[";
                const int n = pick(5);
                for (int i = 0; i < n; ++i) {
                    if (i > 0) out += ",";
                    out += document(depth + 1);
                }
                return out + ']';
            }
        }
    };
    const char bent[] = {'"', '\\', '{', '}', '[', ']',    ',',    ':',    ' ',    '0',
                         '-', 'e',  '.', 'u', 'x', '\x00', '\x1F', '\xC3', '\xED', '\xFF'};
    for (int trial = 0; trial < 3000; ++trial) {
        QByteArray text = document(0);
        // Trials 0, 3, 6 and so on stay whole, 1,000 of the 3,000, so valid documents are compared
        // too.
        if (trial % 3 != 0 && !text.isEmpty()) {
            const qsizetype at = qsizetype(random.bounded(int(text.size())));
            switch (pick(3)) {
                case 0:
                    text[at] = bent[pick(std::size(bent))];
                    break;
                case 1:
                    // Keeps the bytes before the chosen place, so at least one is lost, and a
                    // place of 0 leaves an empty text.
                    text.truncate(at);
                    break;
                default:
                    text.insert(at, bent[pick(std::size(bent))]);
                    break;
            }
        }
        ASSERT_EQ(read(text), expected(text)) << text.toStdString();
    }
}

// One object of 100,000 keys (about 1 MB, far under a pull page's limit) once took the
// reader 24 s, each key looked for among all before it. A repeated key keeps its first
// place and takes the last value.
TEST(SyncJsonReader, AnObjectOfManyKeysIsReadInLinearTime) {
    constexpr int kKeys = 100000;
    QByteArray text = "{";
    for (int i = 0; i < kKeys; ++i) {
        if (i > 0) text += ',';
        text += "\"key_" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    // Both keys are repeats, one from near the start and one the very last, so the size must stay
    // at 100,000.
    text += ",\"key_7\":\"again\",\"key_99999\":null}";
    QElapsedTimer timer;
    timer.start();
    const SyncJson value = parseSyncJsonBytes(text);
    // Taken right after the parse, so neither building the text nor the lookups below count.
    const qint64 elapsedMs = timer.elapsed();
    // Stops here if the text was refused, since the lookups below need an object.
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value.size(), size_t(kKeys));
    EXPECT_EQ(value.at("key_7"), "again");
    EXPECT_TRUE(value.at("key_99999").is_null());
    EXPECT_EQ(value.at("key_12345"), 12345);
    // Had the repeat moved key_7 to the end, key_8 would stand at index 7.
    EXPECT_EQ(std::next(value.begin(), 7).key(), "key_7");
    // Generous for a loaded machine; linear reading takes a few tens of milliseconds.
    EXPECT_LT(elapsedMs, 5000);
}

}  // namespace
}  // namespace sync_engine_test
