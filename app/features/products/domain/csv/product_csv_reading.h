#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How the product import reads a file: header names, cells and values.

// Leading U+FEFF and surrounding white space removed, lower-cased, each space replaced by "_"
// ("Cost Price" → "cost_price").
QString normalizeCsvHeader(const QString& header);
// Surrounding white space removed, lower-cased, each run of white space made one space.
QString normalizeCategoryName(const QString& name);
// "true", "yes", "1", "y" → yes; "false", "no", "0", "n" → no (trimmed, any case); else none.
std::optional<bool> parseCsvBool(const QString& text);

// A decimal number: a point as decimal separator, an optional sign and exponent. Also the
// spellings of not-a-number and infinity, so that callers can refuse them. None for anything
// else (grouping separators, currency signs, the empty text).
std::optional<double> parseCsvDecimal(const QString& text);
// A whole number with an optional sign ("25.0" is none; so is one beyond 64 bits).
std::optional<qint64> parseCsvWholeNumber(const QString& text);
// Whether the text spells a whole number, whatever its size.
bool spellsCsvWholeNumber(const QString& text);

// The stock a row may carry, either way: nine digits. Any stock level and any sale, refund or
// adjustment of it then stays far inside 64 bits, and so does the stock's value at a price
// of millions in minor units. A stock cell without a digit (empty, letters) gives no opening
// stock. A new product's row whose stock cell holds digits but not a whole number within
// nine digits in ASCII (25.0, 1.5, 1e3, digits of another script) is skipped rather than
// stored with another stock; within it a negative stock is read and gives no opening stock.
inline constexpr qint64 kMaxCsvStock = 999999999;

// Whether the text holds a decimal digit of a script other than ASCII (٣, ३). The file's numbers
// are written in ASCII digits, as the template and the exports write them; a number in other
// digits is not read, and a row that carries one in a number column is skipped rather than
// stored with another value.
bool holdsOtherScriptDigits(const QString& text);

// The column of each field of the import file, found by the accepted header names.
struct ProductCsvColumns {
    std::optional<int> id, name, description, price, cost, stock, service, barcode, category;

    // From the header row as read; the first accepted name found wins, at its leftmost place.
    static ProductCsvColumns find(const QStringList& header);
    bool hasNameAndPrice() const { return name && price; }
};

// One data row as the import reads it.
struct ProductCsvRow {
    bool blank = false;  // every cell empty after trimming
    QString id;
    QString name;
    QString description;
    std::optional<double> price;  // none when missing or unreadable
    // Cost: none when empty or unreadable; costRefused when it spells an amount the row may not
    // carry: one no amount column can hold (not finite, too large), a negative one, or one in
    // digits of another script.
    std::optional<double> cost;
    bool costRefused = false;
    qint64 stock = 0;             // 0 unless a whole number within kMaxCsvStock
    bool stockRefused = false;    // a stock cell with digits that is not such a number
    std::optional<bool> service;  // none only when the file has no service column
    QString barcode;
    QString category;

    // Readable as a new product: a name, a price of 0 or more (and, when given, a cost) that
    // can be stored as an amount, and a stock cell empty or within range. A sale refuses a
    // negative price; a price that is not 0 but rounds to 0.00 (0.004) would sell for nothing.
    bool readable() const;
    // Readable as an update of an existing product, which keeps its stock: the same, whatever
    // the stock cell holds.
    bool readableForUpdate() const;
};

// The row's cells through the columns: trimmed, and the formula guard that the exports put
// before text cells removed again.
ProductCsvRow readProductCsvRow(const QStringList& cells, const ProductCsvColumns& columns);
