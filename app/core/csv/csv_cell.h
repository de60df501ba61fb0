#pragma once

#include <QList>
#include <QString>

// One cell of an exported CSV line.
//
// The quoting rule of every export: double quotes are doubled, and a cell holding a comma, a
// double quote, a line feed or a carriage return is wrapped in one pair of double quotes
// (a bare carriage return would end the row for the reader), and so is one that begins with
// U+FEFF (which at the start of a file reads as its byte-order mark); spaces are kept; an
// empty value is an empty cell.
QString csvCell(const QString& value);

// Text that people typed (names, descriptions, SKUs, barcodes, categories, notes) can begin
// with a character that a spreadsheet reads as the start of a formula. Such text is written
// with one leading apostrophe, which spreadsheets show as a plain-text marker. Text that
// already begins with apostrophes before such a character gets one more, so that
// withoutFormulaGuard() gives back exactly what was written.
QString formulaSafeText(const QString& value);

// Undoes formulaSafeText(): removes one leading apostrophe when only apostrophes and then a
// formula character follow it. Any other text comes back unchanged.
QString withoutFormulaGuard(const QString& value);

// A cell of a data row: either text from people, which gets the formula guard, or a value the
// app wrote itself (numbers, ids, fixed words), which stands as it is.
struct CsvField {
    QString value;
    bool peopleText = false;

    static CsvField text(QString value) { return {std::move(value), true}; }
    static CsvField plain(QString value) { return {std::move(value), false}; }

    // The cell as it goes into the line.
    QString encoded() const;
};
using CsvFields = QList<CsvField>;
