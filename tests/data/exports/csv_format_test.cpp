/*
 * Follows text through the CSV code in both directions: a cell is guarded against formulas,
 * quoted, gathered into a document and encoded, then decoded, checked as UTF-8 and split into rows
 * again. Most tests are tables of input and exact expected output, with Python's reader as a
 * second opinion on the written bytes. The guard and the quoting are separate steps, and so are
 * decoding a file and parsing its rows. The last test covers the names and dates put on exports.
 */
#include <gtest/gtest.h>

#include "core/csv/csv_document.h"
#include "core/csv/csv_reader.h"
#include "core/csv/export_stamp.h"
#include "core/errors/app_exception.h"
#include "core/utils/utf8_text.h"
#include "support/python_csv.h"

namespace {

// Every character, a U+FEFF in front too (QString::fromUtf8 would drop that one).
QString q(const char* utf8) { return utf8Text(utf8, qsizetype(qstrlen(utf8))); }

}  // namespace

TEST(CsvCell, QuotesOnlyForCommaQuoteOrLineEnd) {
    // A leading U+FEFF forces quotes too, though one inside the text does not. With the quote in
    // front, a file starting with this cell no longer starts with the bytes of a byte-order mark.
    // A leading space is no reason to quote.
    const struct {
        const char* value;
        const char* cell;
    } cases[] = {
        {"plain", "plain"},
        {"a, \"b\" and \"c\"", "\"a, \"\"b\"\" and \"\"c\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {" leading space", " leading space"},
        {"\xEF\xBB\xBFmarked", "\"\xEF\xBB\xBFmarked\""},
        {"un\xEF\xBB\xBFmarked", "un\xEF\xBB\xBFmarked"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(csvCell(q(c.value)), q(c.cell)) << c.value;
}

TEST(CsvCell, PeopleTextThatASpreadsheetWouldRunGetsOneApostropheAndLosesItOnReading) {
    // Text that already has an apostrophe before a formula character gets a second one: '=kept
    // becomes ''=kept. Reading removes one apostrophe, so the original comes back. 'Twas is left
    // alone both ways, since T does not start a formula.
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+44 20", "'+44 20"},
        {"-5 off", "'-5 off"},
        {"@mention", "'@mention"},
        {"\tTab", "'\tTab"},
        {"\rCR", "'\rCR"},
        {"'=kept", "''=kept"},
        {"'Twas", "'Twas"},
        {"a=b", "a=b"},
        {"", ""},
        {"'", "'"},
        {"Tea", "Tea"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formulaSafeText(q(c.value)), q(c.written)) << c.value;
        EXPECT_EQ(withoutFormulaGuard(q(c.written)), q(c.value)) << c.written;
    }
    // The guard goes on before the quotes: =1,2 becomes '=1,2 and the comma then has the whole
    // cell quoted. In the other order the apostrophe would stand outside the quotes.
    EXPECT_EQ(CsvField::text(q("=1,2")).encoded(), q("\"'=1,2\""));
    EXPECT_EQ(CsvField::plain(q("-2")).encoded(), q("-2"))
        << "the app's own numbers stay as they are";
}

TEST(CsvDocument, WritesUtf8WithoutBomAndALineFeedAfterEveryLineThatPythonReadsBack) {
    CsvDocument csv;
    // addLine writes its text as it stands, so the commas here separate columns; addRow encodes
    // each field by itself.
    csv.addLine(q("id,name,price"));
    csv.addRow({CsvField::plain(q("p1")), CsvField::text(q("Tea, \"green\"")),
                CsvField::plain(q("-1.50"))});
    csv.addRow({CsvField::plain(q("p2")), CsvField::text(q("Two\nlines é ₦")),
                CsvField::plain(q("0.00"))});
    csv.addRow(
        {CsvField::plain(q("p3")), CsvField::text(q("=HYPERLINK(\"x\")")), CsvField::plain(q(""))});
    // A null string still produces a line, here an empty one between the rows and the closing
    // comment.
    csv.addLine(QString());
    csv.addLine(q("# total=3"));
    const QByteArray bytes = csv.toUtf8();
    EXPECT_EQ(bytes, QByteArray("id,name,price\n"
                                "p1,\"Tea, \"\"green\"\"\",-1.50\n"
                                "p2,\"Two\nlines \xC3\xA9 \xE2\x82\xA6\",0.00\n"
                                "p3,\"'=HYPERLINK(\"\"x\"\")\",\n"
                                "\n"
                                "# total=3\n"));
    EXPECT_FALSE(bytes.contains('\r'));

    const QList<QStringList> rows = readCsvWithPython(bytes);
    // Python knows nothing of the formula guard, so p3 keeps its apostrophe. It reads the blank
    // line as a row without cells, where parseCsv gives a row with one empty cell.
    const QList<QStringList> expected = {
        {q("id"), q("name"), q("price")},
        {q("p1"), q("Tea, \"green\""), q("-1.50")},
        {q("p2"), q("Two\nlines é ₦"), q("0.00")},
        {q("p3"), q("'=HYPERLINK(\"x\")"), q("")},
        {},
        {q("# total=3")},
    };
    EXPECT_EQ(rows, expected);
}

TEST(CsvReader, ParsesWithTheQuoteStateMachineAndDropsCommentRows) {
    // A quote switches the state even in the middle of a cell, so ab"c,d"e is the single cell
    // abc,de. CR, LF and CRLF each end a row, and the last row needs no line end. A row is a
    // comment when its first cell starts with # after leading spaces, even if that cell was
    // quoted. Empty text has no rows, but a lone line feed has one.
    const struct {
        const char* text;
        QList<QStringList> rows;
    } cases[] = {
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\r\nc\r\n", {{"a", "b"}, {"c"}}},
        {"a\rb", {{"a"}, {"b"}}},
        {"\"x\ny\",z\n", {{"x\ny", "z"}}},
        {"\"a \"\"q\"\"\"\n", {{"a \"q\""}}},
        {"ab\"c,d\"e\n", {{"abc,de"}}},
        {"x,1,200\n\"1,200\"\n", {{"x", "1", "200"}, {"1,200"}}},
        {"a\n\nb", {{"a"}, {""}, {"b"}}},
        {"a,", {{"a", ""}}},
        {"# note\nname\n  #x,1\n\"#quoted\",2\n# last", {{"name"}}},
        {"", {}},
        {"\n", {{""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseCsv(q(c.text)), c.rows) << c.text;
}

TEST(CsvReader, DropsAByteOrderMarkAndRefusesBytesThatAreNotUtf8) {
    EXPECT_EQ(decodeCsvFile(QByteArray("\xEF\xBB\xBFname,price\n")), q("name,price\n"));
    EXPECT_EQ(decodeCsvFile(QByteArray("caf\xC3\xA9")), q("café"));
    try {
        // C3 opens a two-byte character, but 28 is a plain bracket and cannot continue it.
        decodeCsvFile(QByteArray("name\n\xC3\x28,1\n"));
        FAIL() << "invalid UTF-8 was read";
    } catch (const AppException& e) {
        EXPECT_EQ(e.displayText(), q("Exception: The file is not valid UTF-8 text"));
    }
    // Neither FF nor FE can occur in UTF-8, so the first byte is already refused.
    EXPECT_THROW(decodeCsvFile(QByteArray("\xFF\xFE")), AppException);
}

// A large file is checked in slices: a character across the edge of one is read whole, and
// bad bytes are found in any slice, also a character cut off by the end of the file.
TEST(CsvReader, ChecksALargeFileWholeAcrossItsSlices) {
    for (const qsizetype edge : {qsizetype(1) << 20, (qsizetype(1) << 20) * 2}) {
        // The shift says how many bytes of the four-byte character lie before the edge. At 0 it
        // starts right on the edge; at 3 only its last byte falls behind it.
        for (qsizetype shift = 0; shift < 4; ++shift) {
            QByteArray bytes(edge - shift, 'a');
            bytes += "\xF0\x9F\x8D\x8E,\xC3\xA9\n";  // four bytes, then two
            // Equal sizes show that no byte was dropped or replaced at the edge.
            EXPECT_EQ(csvFileText(bytes).size(), bytes.size()) << edge << " " << shift;
            // The bad byte comes after the edge with valid text behind it, so checking only the
            // first slice or the end of the file would miss it.
            const QByteArray bad = bytes + "b\xFF" + QByteArray(16, 'b');
            EXPECT_THROW(csvFileText(bad), AppException) << edge << " " << shift;
        }
    }
    // E2 82 are the first two bytes of a three-byte character, and the file ends before the third.
    EXPECT_THROW(csvFileText(QByteArray((qsizetype(1) << 20) + 5, 'a') + "\xE2\x82"), AppException);
    const QByteArray twoMarks = "\xEF\xBB\xBF\xEF\xBB\xBFname\n";
    EXPECT_EQ(csvFileText(twoMarks), QByteArrayView("\xEF\xBB\xBFname\n"))
        << "only the file's own mark goes; the second is the text's";
}

// A cell keeps every character it held through the writer and the reader, wherever it stands
// in the file: U+FEFF is the file's byte-order mark only once, at the very start of the file,
// and Qt's own UTF-8 conversion would drop one at the start of every cell.
TEST(CsvReader, ACellWrittenAndReadAgainKeepsEveryCharacter) {
    const QString mark(QChar(0xFEFF));
    const QStringList cells = {mark + q("Tea"),
                               mark + mark + q("Tea"),
                               mark + mark + mark,
                               q("Tea") + mark,
                               mark + q(",\"quoted\"\nline"),
                               q("=1+1"),
                               q(" spaced "),
                               q("\r"),
                               q("caf\xC3\xA9 \xF0\x9F\x8D\x95"),
                               q("")};
    for (const QString& cell : cells) {
        SCOPED_TRACE(cell.toStdString());
        // First in the file (where a mark reads as the file's own), after another cell, and
        // on a later row; a file with and without its own mark in front.
        const QString written =
            csvCell(cell) + q(",x,") + csvCell(cell) + q("\nx,") + csvCell(cell);
        // The second file has a real mark in front of the same text. Only that one may go, so both
        // files must give the same rows. The braced list keeps both arrays alive while the loop
        // body reads them.
        for (const QByteArray& file :
             {written.toUtf8(), QByteArray("\xEF\xBB\xBF") + written.toUtf8()}) {
            CsvRowReader reader(csvFileText(file));
            QStringList first, second, none;
            ASSERT_TRUE(reader.next(first));
            ASSERT_TRUE(reader.next(second));
            // The second row ends with the text itself, without a line feed, and must not be
            // followed by an extra empty row.
            EXPECT_FALSE(reader.next(none));
            EXPECT_EQ(first, QStringList({cell, q("x"), cell}));
            EXPECT_EQ(second, QStringList({q("x"), cell}));
            EXPECT_EQ(decodeCsvFile(file), written);
        }
    }
}

TEST(ExportStamp, FileNamesAndDatesUseLocalTimeWithTheirPatterns) {
    // Single-digit parts are chosen to show the zero padding: 3 February, 9:05:07 becomes
    // 20260203_090507.
    const QDateTime at(QDate(2026, 2, 3), QTime(9, 5, 7));
    // A prefix that already ends in an underscore does not get another; the next one has none and
    // receives it.
    EXPECT_EQ(exportFileName(q("products_export_"), at, q("csv")),
              q("products_export_20260203_090507.csv"));
    EXPECT_EQ(exportFileName(q("product_stock"), at, q("pdf")),
              q("product_stock_20260203_090507.pdf"));
    // Seconds are cut off, not rounded, so 23:59:59 stays on the same day.
    EXPECT_EQ(formatExportDate(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
              q("2026-12-31 23:59"));
    // The same instant given in UTC must produce the local stamp again, whatever time zone the
    // test runs in.
    EXPECT_EQ(formatExportStamp(at.toUTC()), q("20260203_090507")) << "shown in local time";
}
