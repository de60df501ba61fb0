/*
 * Encodes text as a Code 128 barcode in two stages: characters become symbol values framed by the
 * start, checksum and stop symbols, then each value is looked up as a run of bar and space widths.
 * The result is one flat list of widths, without a quiet zone. A single character outside the set
 * cancels the whole encoding.
 */
#include "core/export/code128.h"

namespace {

// Element widths of symbol values 0..106 (bar, space, bar, space, bar, space[, bar]).
constexpr const char* kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kStartB = 104;
constexpr int kStop = 106;

}  // namespace

QList<int> code128Pattern(int value) {
    QList<int> out;
    // The value must lie in 0 to 106, the bounds of the table. Each digit character becomes its
    // number.
    for (const char* p = kPatterns[value]; *p; ++p) out.append(*p - '0');
    return out;
}

std::optional<QList<int>> code128Symbols(const QString& data) {
    QList<int> symbols{kStartB};
    int checksum = kStartB;
    int position = 1;
    for (QChar c : data) {
        const char16_t u = c.unicode();
        // Codes 32 to 127 become the values 0 to 95; the last is DEL.
        if (u < 32 || u > 127) return std::nullopt;
        const int value = u - 32;
        symbols.append(value);
        checksum += value * position++;
    }
    // For "AB" the values are 33 and 34: 104 + 33 * 1 + 34 * 2 = 205, and 205 % 103 = 102. Empty
    // data gives 104 % 103 = 1.
    symbols.append(checksum % 103);
    symbols.append(kStop);
    return symbols;
}

std::optional<QList<int>> code128Modules(const QString& data) {
    const auto symbols = code128Symbols(data);
    if (!symbols) return std::nullopt;
    QList<int> modules;
    for (int s : *symbols) modules.append(code128Pattern(s));
    return modules;
}
