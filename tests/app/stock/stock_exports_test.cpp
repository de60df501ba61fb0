/*
 * Checks the stock movement labels, the history filter with its totals, and the CSV and PDF
 * exports as plain functions, with no database or screen behind them. Rows are built in memory
 * around 10:00 on 12 March 2026, passed to the functions under test, and compared as id lists,
 * exact bytes or text read back from the result. A Python parser rereads CSV and Poppler rereads
 * PDF, so the output is also judged by an independent reader. Tests that expect US English dates
 * first set the default QLocale, which is shared by the whole process.
 */
#include <gtest/gtest.h>

#include "core/export/pdf_export_layout.h"
#include "features/inventory/domain/stock_history_filter.h"
#include "features/inventory/presentation/stock_adjustment_reason_localization.h"
#include "features/inventory/presentation/stock_history_exports.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "l10n/app_localizations.h"
#include "support/python_csv.h"
#include "support/ui/poppler.h"

namespace {

// Decodes explicitly as UTF-8, for expected texts that hold characters such as é, – or ·.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The time is local because the exports print local times; the expected strings then hold in
// whatever zone the tests run.
QDateTime at(int month, int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

// Leaves the user and the note unset; a test that needs them assigns them afterwards.
StockAdjustmentEntity move(const QString& id, int64_t delta, const QDateTime& when,
                           const QString& product = "p1", const QString& reason = "purchase") {
    StockAdjustmentEntity row;
    row.id = id;
    row.productId = product;
    row.quantityDelta = delta;
    row.reasonCode = reason;
    row.createdAt = when;
    return row;
}

// Keeps the order of the rows, so comparing ids checks the sorting as well as the selection.
QStringList ids(const std::vector<StockAdjustmentEntity>& rows) {
    QStringList out;
    for (const StockAdjustmentEntity& r : rows) out << r.id;
    return out;
}

std::unique_ptr<AppLocalizations> texts(QLocale::Language language = QLocale::English) {
    return lookupAppLocalizations(QLocale(language));
}

}  // namespace

TEST(StockReasonLabels, TheThirteenCodesHaveTextsAndAnyOtherCodeShowsAsStored) {
    const auto en = texts();
    // The last three entries are not known codes and come back unchanged. "Purchase" with a
    // capital stays "Purchase" instead of becoming "Purchase / delivery", so the lookup is
    // case-sensitive.
    const std::pair<const char*, const char*> cases[] = {
        {"purchase", "Purchase / delivery"},
        {"customer_return", "Customer return"},
        {"sale_refund", "Sale refund"},
        {"received_other", "Other receipt"},
        {"correction_add", "Count correction (add)"},
        {"expired", "Expired"},
        {"damaged", "Damaged / waste"},
        {"theft", "Theft / loss"},
        {"sold_offline", "Sold outside POS"},
        {"disposed", "Disposed / deleted stock"},
        {"correction_remove", "Count correction (remove)"},
        {"initial_stock", "Opening stock (new product)"},
        {"pos_sale", "POS sale"},
        {"Purchase", "Purchase"},
        {"", ""},
        {"shrinkage", "shrinkage"},
    };
    for (const auto& [code, label] : cases)
        EXPECT_EQ(localizedStockAdjustmentReason(*en, code), q(label)) << code;
    const auto de = texts(QLocale::German);
    EXPECT_EQ(localizedStockAdjustmentReason(*de, "damaged"), de->reasonDamagedWaste());
    // Without this line a German catalogue that merely repeated the English text would also pass.
    EXPECT_NE(de->reasonDamagedWaste(), en->reasonDamagedWaste());
}

TEST(StockHistoryFilter, RangesDirectionsAndTheirEdges) {
    const QDateTime now = at(3, 12, 10);
    // Deliberately out of order: the expected lists below are newest first, so the filter has to
    // sort too. The rows sit on the edges, such as the first instant of today and of tomorrow, and
    // one second either side of the seven-day limit.
    const std::vector<StockAdjustmentEntity> rows = {
        move("midnight", 1, at(3, 12, 0)),
        move("tomorrow", 1, at(3, 13, 0)),
        move("late", 1, at(3, 12, 23, 59)),
        move("week", 2, now.addSecs(-7 * 86400)),
        move("weekLess1", 2, now.addSecs(-7 * 86400 - 1)),
        move("zero", 0, at(3, 12, 9)),
        move("out", -3, at(3, 12, 8)),
    };
    struct Case {
        StockHistoryFilter filter;
        QStringList expected;
    };
    StockHistoryFilter week;
    week.range = StockHistoryRange::last7Days;
    StockHistoryFilter in;
    in.direction = StockHistoryDirection::stockIn;
    StockHistoryFilter out;
    out.direction = StockHistoryDirection::stockOut;
    StockHistoryFilter custom;
    custom.range = StockHistoryRange::custom;
    custom.customDays = StockHistoryDays{QDate(2026, 3, 5), QDate(2026, 3, 12)};
    StockHistoryFilter customNoDays;
    customNoDays.range = StockHistoryRange::custom;
    StockHistoryFilter reason;
    reason.reasonCode = QStringLiteral("damaged");
    // The default filter covers the whole of today, not just the time up to now: 23:59 is in
    // although now is 10:00, midnight at the start is in, and midnight at the end is out. The
    // seven-day range reaches back exactly 7 * 86400 seconds, so "week" is in and "weekLess1", one
    // second older, is out. Custom days count from the start of the first to the end of the last,
    // which brings "weekLess1" back. A custom range without days sets no limit, and all seven rows
    // pass.
    const Case cases[] = {
        {StockHistoryFilter(), {"late", "zero", "out", "midnight"}},
        // The "last" ranges have no upper bound: tomorrow's row is in.
        {week, {"tomorrow", "late", "zero", "out", "midnight", "week"}},
        {in, {"late", "midnight"}},
        {out, {"out"}},
        {custom, {"late", "zero", "out", "midnight", "week", "weekLess1"}},
        {customNoDays, {"tomorrow", "late", "zero", "out", "midnight", "week", "weekLess1"}},
        {reason, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(applyStockHistoryFilter(rows, c.filter, now)), c.expected);

    // Today's four rows have the deltas +1, 0, -3 and +1. Added and removed count rows, not units:
    // the single -3 gives 1 removed, while the net sums the units to -1.
    const StockHistorySummary s = summarizeStockHistory(applyStockHistoryFilter(rows, {}, now));
    EXPECT_EQ(s.changes, 4);
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(s.removed, 1) << "a zero change is neither added nor removed";
    EXPECT_EQ(s.net, -1);
    // Only a positive number gets a sign added; zero stays bare.
    EXPECT_EQ(signedUnits(7), "+7");
    EXPECT_EQ(signedUnits(0), "0");
    EXPECT_EQ(signedUnits(-4), "-4");
}

TEST(StockHistoryFilter, CustomLabelAndPickerDefaults) {
    EXPECT_EQ(customRangeLabel(std::nullopt), "Custom");
    // The label function takes no locale, so the default is set before the month names are
    // compared.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(customRangeLabel(StockHistoryDays{QDate(2026, 3, 3), QDate(2026, 3, 9)}),
              q("Mar 3 – Mar 9"));
    // Seven days counting both ends: 12 March minus 6 is 6 March.
    const StockHistoryDays d = defaultCustomDays(QDate(2026, 3, 12));
    EXPECT_EQ(d.first, QDate(2026, 3, 6));
    EXPECT_EQ(d.last, QDate(2026, 3, 12));
    EXPECT_EQ(firstPickableDay(), QDate(2020, 1, 1));
    // The upper limit here falls on 1 January two years ahead, not two years after the given day.
    EXPECT_EQ(lastPickableDay(QDate(2026, 6, 1)), QDate(2028, 1, 1));
}

TEST(StockHistoryExports, FileNamesFromAProductIdKeepOnlySafeCharacters) {
    EXPECT_EQ(productStockHistoryFilePrefix("1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed"),
              "stock_history_1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed_");
    // Slashes, the backslash, the colon, the space and é are dropped rather than replaced, while
    // dots, letters, digits and hyphens stay. The trailing underscore separates the prefix from
    // the time stamp that follows in the file name.
    EXPECT_EQ(productStockHistoryFilePrefix(q("../../etc/passwd\\x:y é.v1")),
              "stock_history_....etcpasswdxy.v1_");
}

TEST(StockHistoryExports, BusinessCsvHasItsTitleRowsAndSummaryByteForByte) {
    const auto en = texts();
    StockHistoryNames names;
    names.products = {{"p1", q("Café au lait")}, {"p2", "Tea, green"}};
    names.staff = {{"u1", "Ada"}};
    // Each row carries a different edge. This one has a known product and user, and a note whose
    // outer spaces must go while the line break inside it stays.
    StockAdjustmentEntity note = move("a", 5, at(3, 12, 9, 30), "p1", "purchase");
    note.userId = QStringLiteral("u1");
    note.note = QStringLiteral("  first\r\nsecond  ");
    // A lone carriage return must cause quoting too. The user is not in names.staff, so the cell
    // falls back to "Staff" and the last eight characters of the id in capitals, EF012345.
    StockAdjustmentEntity cr = move("b", -3, at(3, 12, 8, 5), "p2", "damaged");
    cr.note = QStringLiteral("cr\ronly");
    cr.userId = QStringLiteral("0a1b2c3d-gone-4e5f-6789-abcdef012345");
    // The product is unknown as well, which gives "Product 76543210", and the zero delta counts as
    // a record but as neither stock in nor stock out.
    StockAdjustmentEntity gone =
        move("c", 0, at(3, 11, 7), "9f8e7d6c-5b4a-3210-fedc-ba9876543210", "pos_sale");
    const QByteArray bytes =
        stockAdjustmentHistoryCsv("Corner \"Shop\"", {note, cr, gone}, names, *en, at(3, 12, 10))
            .toUtf8();
    // Cells are quoted only where a comma, a quote or a line break needs it, and rows end in a
    // bare newline. Deltas carry no plus sign here. The net is 5 - 3 + 0 = 2.
    EXPECT_EQ(bytes,
              q("Stock adjustment history\n"
                "Business,\"Corner \"\"Shop\"\"\"\n"
                "Generated,2026-03-12 10:00\n"
                "\n"
                "Date,Product,Reason,Delta,Staff,Note\n"
                "2026-03-12 09:30,Café au lait,Purchase / delivery,5,Ada,\"first\r\nsecond\"\n"
                "2026-03-12 08:05,\"Tea, green\",Damaged / waste,-3,Staff EF012345,\"cr\ronly\"\n"
                "2026-03-11 07:00,Product 76543210,POS sale,0,,\n"
                "\n"
                "Summary\n"
                "Metric,Value\n"
                "Records,3\n"
                "Stock in,1\n"
                "Stock out,1\n"
                "Net units,2\n")
                  .toUtf8());
    // Index 5 is the first movement: title, business, generated time, a blank line (which the
    // reader keeps as an empty row) and the column names come before it.
    const QList<QStringList> parsed = readCsvWithPython(bytes);
    ASSERT_GE(parsed.size(), 8);
    EXPECT_EQ(parsed[5], QStringList({"2026-03-12 09:30", q("Café au lait"), "Purchase / delivery",
                                      "5", "Ada", "first\r\nsecond"}));

    const auto ar = texts(QLocale::Arabic);
    const QList<QStringList> arabic = readCsvWithPython(
        stockAdjustmentHistoryCsv("Shop", {cr}, names, *ar, at(3, 12, 10)).toUtf8());
    EXPECT_EQ(arabic[5][2], ar->reasonDamagedWaste());
}

TEST(StockHistoryExports, AReasonCodeFromAPeerPassesTheFormulaGuardInBothCsvFiles) {
    const auto en = texts();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    StockHistoryNames names;
    names.products = {{"p1", "Milk"}};
    // An unknown code is shown as stored, so this text would reach the cell starting with "=", and
    // a spreadsheet would evaluate it. The expected leading apostrophe makes it plain text, while
    // the numeric delta is left without one.
    const StockAdjustmentEntity odd = move("a", 2, at(3, 12, 9, 5), "p1", "=1+2");
    const QList<QStringList> business = readCsvWithPython(
        stockAdjustmentHistoryCsv("Shop", {odd}, names, *en, at(3, 12, 10)).toUtf8());
    ASSERT_GE(business.size(), 6);
    EXPECT_EQ(business[5][2], "'=1+2");
    EXPECT_EQ(business[5][3], "2") << "the delta stays a number";
    const QList<QStringList> product =
        readCsvWithPython(productStockHistoryCsv("Milk", {odd}, {}, *en).toUtf8());
    // One product line, one line of column names and one movement; here the delta comes before the
    // reason.
    ASSERT_EQ(product.size(), 3);
    EXPECT_EQ(product[2][2], "'=1+2");
    EXPECT_EQ(product[2][1], "2");
}

TEST(StockHistoryExports, BusinessPdfKeepsEveryLanguagesTextAndSignsItsNumbers) {
    // Only p1 has a name and no staff are given, and the rows have no user, so the staff cells
    // become "-".
    StockHistoryNames names;
    names.products = {{"p1", q("Café au lait")}};
    StockAdjustmentEntity in = move("a", 5, at(3, 12, 9, 30), "p1", "purchase");
    in.note = QStringLiteral("€ paid");
    StockAdjustmentEntity out = move("b", -3, at(3, 12, 8, 5), "p1", "damaged");
    StockAdjustmentEntity more = move("c", 5, at(3, 12, 8), "p1", "purchase");
    const auto ar = texts(QLocale::Arabic);
    const PdfExportDocument doc =
        stockAdjustmentHistoryPdf("Corner Shop", {in, out, more}, names, *ar, at(3, 12, 10));
    EXPECT_EQ(doc.page.margins, QMarginsF(20, 20, 20, 20));
    EXPECT_EQ(doc.page.orientation, QPageLayout::Landscape);
    EXPECT_EQ(doc.summaryTextSize, 10);
    EXPECT_EQ(doc.table.rows[0][3], "+5");
    EXPECT_EQ(doc.table.rows[1][3], "-3");
    // The euro sign turns into "EUR" and a space; with the space already in the note, that makes
    // two.
    EXPECT_EQ(doc.table.rows[0][5], "EUR  paid") << "only the currency fold applies";
    EXPECT_EQ(doc.table.rows[1][4], "-");
    // 5 - 3 + 5 = 7, signed here unlike in the CSV.
    EXPECT_EQ(doc.summary.last().value, "+7");
    // The layout outlives the loop: a range over a member of a temporary would dangle.
    const auto layout = layoutPdfExport(doc);
    for (const PdfExportItem& item : layout.pages.first().items) {
        if (item.role == PdfExportItem::Role::summaryText) {
            EXPECT_EQ(item.style.size, 10);
        }
    }

    const QString text = PopplerReader(renderPdfExport(doc)).text();
    // A question mark is taken as the sign of a character lost on the way into the PDF.
    EXPECT_FALSE(text.contains('?')) << text.toStdString();
    EXPECT_TRUE(text.contains(q("Café au lait")));
    EXPECT_TRUE(text.contains("Corner Shop"));
    // Arabic shaped by the font comes back as Arabic letters, whatever their forms.
    int arabicLetters = 0;
    // The first range is the basic Arabic block and the second holds presentation forms, which a
    // shaped font may hand back on extraction.
    for (QChar c : text)
        if ((c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) ||
            (c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF))
            ++arabicLetters;
    EXPECT_GT(arabicLetters, 10);
    // The summary label is English even though the Arabic texts were passed in.
    EXPECT_TRUE(text.contains("Net units"));
}

TEST(StockHistoryExports, ProductCsvQuotesEveryCellAndWritesTheBareUserId) {
    const auto en = texts();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // One user is in the staff map and one is not. The second is written with the full stored id,
    // where the business CSV would shorten it.
    StockAdjustmentEntity known = move("a", 4, at(3, 12, 9, 5), "p1", "correction_add");
    known.userId = QStringLiteral("u1");
    known.note = QStringLiteral(" say \"hi\" ");
    StockAdjustmentEntity gone = move("b", -2, at(3, 11, 7), "p1", "pos_sale");
    gone.userId = QStringLiteral("u-deactivated");
    const QByteArray bytes =
        productStockHistoryCsv("Milk", {known, gone}, {{"u1", "Ada"}}, *en).toUtf8();
    // Even numbers and empty notes are quoted, inner quotes are doubled, and the note keeps its
    // outer spaces, which the business CSV trims.
    EXPECT_EQ(bytes,
              QByteArray("\"Product\",\"Milk\"\n"
                         "\"Date\",\"Delta\",\"Reason\",\"Staff\",\"Note\"\n"
                         "\"Mar 12, 2026 09:05\",\"4\",\"Count correction (add)\",\"Ada\","
                         "\" say \"\"hi\"\" \"\n"
                         "\"Mar 11, 2026 07:00\",\"-2\",\"POS sale\",\"u-deactivated\",\"\"\n"));

    // The staff map is empty this time, so the id "u1" itself has to appear in place of "Ada".
    const PdfExportDocument doc =
        productStockHistoryPdf("Milk", {known, gone}, {}, *en, at(3, 12, 10));
    EXPECT_EQ(doc.page.margins, QMarginsF(56.69, 56.69, 56.69, 56.69));
    EXPECT_TRUE(doc.summary.isEmpty());
    const QString text = PopplerReader(renderPdfExport(doc)).text();
    EXPECT_TRUE(text.contains(q("Stock history · Milk")));
    EXPECT_TRUE(text.contains("Generated 2026-03-12 10:00 | 2 records"));
    EXPECT_TRUE(text.contains("u1")) << "an unknown member is written by the stored id";
}
