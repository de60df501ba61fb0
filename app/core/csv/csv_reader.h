#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/errors/app_exception.h"

// Reading CSV files that people hand to the app (the product import).

// The file's bytes as text. The file's own UTF-8 byte-order mark, at its very start, is dropped
// once; every other U+FEFF is text and stays, a cell's first character too. Throws
// PlainException when the bytes are not valid UTF-8, so that no mangled text is ever imported.
QString decodeCsvFile(const QByteArray& bytes);

// The same text left in its bytes: the part of `bytes` after the byte-order mark, once the
// whole is known to be valid UTF-8 (PlainException as above). The check goes slice by slice,
// so a file of tens of megabytes is never held a second time, as text twice its size.
QByteArrayView csvFileText(const QByteArray& bytes);

// The rows of the text, each a list of cell texts, in one pass with an in-quotes flag:
// - a double quote inside quotes followed by another one gives one double quote; any other
//   double quote flips the flag and is itself dropped, wherever it stands in a cell;
// - a comma outside quotes ends the cell; a line feed, a carriage return or the pair
//   carriage return + line feed outside quotes ends the cell and the row;
// - everything else, and commas and line ends inside quotes, belongs to the cell.
// The last row is kept when it has more than one cell or a non-empty cell, so a final line end
// adds no empty row; an empty line in the middle gives a row of one empty cell. Rows whose
// first cell, without its leading white space, begins with "#" are comments and are dropped.
//
// A quoted stretch that holds more than kMaxLineEndsInQuotes line ends, or is still open at the
// end of the text, is a stray quote rather than a cell written across lines: it would swallow
// the rest of the file into one cell. CsvUnclosedQuote names the line where it opened.
QList<QStringList> parseCsv(const QString& text);

inline constexpr int kMaxLineEndsInQuotes = 10;

// The rows of parseCsv() one at a time, read from UTF-8 text (csvFileText()) that outlives the
// reader: a large file's cells are made only for the rows in hand, never for the whole file
// at once. A stray quote throws CsvUnclosedQuote when the reader reaches it.
class CsvRowReader {
public:
    explicit CsvRowReader(QByteArrayView utf8) : text_(utf8) {}

    // The next row that is not a comment, into `row`; false after the last.
    bool next(QStringList& row);
    // Reads to the end without making cells, for a stray quote anywhere after.
    void checkToEnd();

private:
    // The next row, comments too; its cells into `row` unless it is null.
    bool readRow(QStringList* row);

    QByteArrayView text_;
    qsizetype at_ = 0;
    qint64 line_ = 1;  // of the byte at at_
    bool ended_ = false;
};

class CsvUnclosedQuote : public PlainException {
public:
    explicit CsvUnclosedQuote(qint64 line);
    qint64 line() const { return line_; }

private:
    qint64 line_;
};
