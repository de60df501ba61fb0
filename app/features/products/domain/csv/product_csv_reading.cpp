/*
 * Turns the header row and the data rows of a product CSV into typed values.
 * ProductCsvColumns::find maps header names to column numbers, and readProductCsvRow takes a row's
 * cells through that map and the parse functions. A value the row may not carry does not throw: it
 * leaves its field empty or sets a refusal flag, which readable and readableForUpdate weigh
 * afterwards. Nothing is carried over from one row to the next.
 */
#include "features/products/domain/csv/product_csv_reading.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/csv/csv_cell.h"
#include "core/utils/money_minor_units.h"

QString normalizeCsvHeader(const QString& header) {
    // A file that went through a tool that marks it again begins with a second byte-order
    // mark, which is the header's first character: no column's name holds one.
    qsizetype marks = 0;
    while (marks < header.size() && header.at(marks) == QChar(0xFEFF)) ++marks;
    // Trimming comes before the replacement, so " Price " becomes "price" and not "_price_". Inner
    // spaces are replaced one by one: two between "Cost" and "Price" give "cost__price", which
    // find does not accept.
    return header.mid(marks).trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString normalizeCategoryName(const QString& name) { return name.simplified().toLower(); }

std::optional<bool> parseCsvBool(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1") ||
        t == QLatin1String("y"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0") ||
        t == QLatin1String("n"))
        return false;
    return std::nullopt;
}

// Tries plain numbers first, then the non-finite spellings. \d matches ASCII digits only here, so
// "1,234.5", "$5" and "٣" match neither pattern and give none.
std::optional<double> parseCsvDecimal(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression nonFinite(QStringLiteral("^([+-]?)(nan|inf|infinity)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    if (number.match(t).hasMatch()) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        // toDouble refuses an overflow; it is still a number, just not a storable one.
        if (!ok) return t.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY;
        return v;
    }
    const QRegularExpressionMatch m = nonFinite.match(t);
    if (!m.hasMatch()) return std::nullopt;
    if (m.captured(2).compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0) return NAN;
    return m.captured(1) == QLatin1String("-") ? -INFINITY : INFINITY;
}

bool spellsCsvWholeNumber(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    return whole.match(text.trimmed()).hasMatch();
}

std::optional<qint64> parseCsvWholeNumber(const QString& text) {
    const QString t = text.trimmed();
    if (!spellsCsvWholeNumber(t)) return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Twenty 9s spell a whole number but overflow 64 bits; the none returned here makes
    // readProductCsvRow fall back on holdsDigits, which refuses the stock.
    if (!ok) return std::nullopt;
    return v;
}

namespace {

// Digits of any script: a number, though maybe not one the file may write.
bool holdsDigits(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Number_DecimalDigit; });
}

}  // namespace

bool holdsOtherScriptDigits(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() > 0x7F && c.category() == QChar::Number_DecimalDigit;
    });
}

namespace {

std::optional<int> indexOfAny(const QStringList& header, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const qsizetype at = header.indexOf(QLatin1String(name));
        if (at >= 0) return int(at);
    }
    return std::nullopt;
}

// A column the file lacks and a row cut short of it both read as an empty cell, so no index runs
// past the row's end.
QString readCell(const QStringList& cells, const std::optional<int>& column) {
    if (!column || *column >= cells.size()) return {};
    return cells.at(*column).trimmed();
}

QString readText(const QStringList& cells, const std::optional<int>& column) {
    return withoutFormulaGuard(readCell(cells, column));
}

// An amount the money columns can hold: finite, and within the range of minor units.
bool storable(double amount) {
    if (!std::isfinite(amount)) return false;
    try {
        toMinorUnits(amount);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Positions in `normalized` equal those in the header row, so the numbers found here index the
// data cells directly. The sku and available columns are not looked up: edits to them do not reach
// ProductCsvRow.
ProductCsvColumns ProductCsvColumns::find(const QStringList& header) {
    QStringList normalized;
    normalized.reserve(header.size());
    for (const QString& h : header) normalized.append(normalizeCsvHeader(h));
    ProductCsvColumns c;
    c.id = indexOfAny(normalized, {"id"});
    c.name = indexOfAny(normalized, {"name"});
    c.description = indexOfAny(normalized, {"description"});
    c.price = indexOfAny(normalized, {"price"});
    c.cost = indexOfAny(normalized, {"cost_price", "costprice"});
    c.stock = indexOfAny(normalized, {"stock_qty", "stock"});
    c.service = indexOfAny(normalized, {"is_service", "service", "isservice"});
    c.barcode = indexOfAny(normalized, {"barcode"});
    c.category = indexOfAny(normalized, {"category"});
    return c;
}

// The order of the tests matters: `price` is checked before it is dereferenced, and storable comes
// before toMinorUnits, which may throw.
bool ProductCsvRow::readableForUpdate() const {
    return !name.isEmpty() && price && storable(*price) && *price >= 0 &&
           (*price == 0 || toMinorUnits(*price) != 0) && !costRefused;
}

bool ProductCsvRow::readable() const { return readableForUpdate() && !stockRefused; }

ProductCsvRow readProductCsvRow(const QStringList& cells, const ProductCsvColumns& columns) {
    ProductCsvRow row;
    row.blank = std::all_of(cells.begin(), cells.end(),
                            [](const QString& cell) { return cell.trimmed().isEmpty(); });
    if (row.blank) return row;
    row.id = readCell(cells, columns.id);
    row.name = readText(cells, columns.name);
    row.description = readText(cells, columns.description);
    row.price = parseCsvDecimal(readCell(cells, columns.price));
    const QString cost = readCell(cells, columns.cost);
    // An amount such as -5 or nan parses but is refused; "n/a" or an empty cell gives no cost and
    // lets the row pass; "٣" does not parse, and the digit check refuses it. Price needs no such
    // flag, because a missing price already fails readableForUpdate.
    if (const auto amount = parseCsvDecimal(cost)) {
        if (storable(*amount) && *amount >= 0)
            row.cost = amount;
        else
            row.costRefused = true;
    } else {
        row.costRefused = holdsOtherScriptDigits(cost);
    }
    const QString stock = readCell(cells, columns.stock);
    const std::optional<qint64> quantity = parseCsvWholeNumber(stock);
    // With a number, both signs are held to the range: 1000000000 is refused, -5 is kept. Without
    // one, "25.0" is refused for its digits, while "none" gives 0.
    row.stockRefused =
        quantity ? *quantity > kMaxCsvStock || *quantity < -kMaxCsvStock : holdsDigits(stock);
    row.stock = row.stockRefused ? 0 : quantity.value_or(0);
    // An empty cell or an unknown word under a service column counts as false.
    if (columns.service)
        row.service = parseCsvBool(readCell(cells, columns.service)).value_or(false);
    row.barcode = readText(cells, columns.barcode);
    row.category = readText(cells, columns.category);
    return row;
}
