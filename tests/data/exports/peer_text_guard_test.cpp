// Sale numbers, ids and reason codes arrive through sync as a peer wrote them: in every export
// they pass the spreadsheet's formula guard like the names people type.
#include <gtest/gtest.h>

#include <QFile>

#include "core/csv/csv_document.h"
#include "features/products/domain/csv/product_stock_export.h"
#include "features/sales/domain/exports/sales_export_csv.h"
#include "features/sales/domain/exports/tax_service_export_csv.h"
#include "features/sales/domain/exports/transactions_export_csv.h"

namespace {

// The double quotes inside force CSV quoting on top of the guard. The arguments are separated by a
// semicolon, so splitting on commas in formulaCells leaves the formula in one piece.
const QString kFormula = QStringLiteral("=HYPERLINK(\"http://127.0.0.1/x\";\"open\")");

// Every cell of the document that a spreadsheet would run as a formula.
QStringList formulaCells(const QString& csv) {
    QStringList found;
    // This is a plain split, not a CSV parse: a quoted cell with commas or line feeds in it is
    // looked at piece by piece. Each piece is judged by its first character.
    for (const QString& line : csv.split(QLatin1Char('\n'))) {
        for (QString cell : line.split(QLatin1Char(','))) {
            // An opening quote belongs to the CSV form and not to the value, so a quoted cell
            // starting with = counts as a formula just like a bare one.
            if (cell.startsWith(QLatin1Char('"'))) cell = cell.mid(1);
            bool number = false;
            // A sign alone does not make a formula: -4 converts to a number and passes, while -1+1
            // does not convert and is reported.
            cell.toDouble(&number);
            // "-" alone is the app's own placeholder for a missing value.
            if (!number && !cell.isEmpty() && cell != QLatin1String("-") &&
                QStringLiteral("=+-@").contains(cell.front())) {
                found << cell;
            }
        }
    }
    return found;
}

SaleEntity saleNumbered(const QString& number) {
    SaleEntity sale;
    sale.id = QStringLiteral("s1");
    sale.saleNumber = number;
    sale.businessId = QStringLiteral("b1");
    sale.totalAmount = sale.finalAmount = 12.5;
    sale.paymentMethod = QStringLiteral("Cash");
    sale.createdAt = QDateTime(QDate(2025, 3, 4), QTime(9, 15));
    // The user id starts with a plus sign as well, so an export that writes it unguarded is caught
    // by formulaCells without a check of its own.
    sale.userId = QStringLiteral("+u-from-a-peer");
    return sale;
}

}  // namespace

TEST(PeerTextInExports, PassesTheFormulaGuardWhileNumbersStayNumbers) {
    PaymentTransactionLineEntity line;
    // Like the user id above, this value is not in the guarded list; formulaCells reports it if it
    // appears in the export without an apostrophe.
    line.splitId = QStringLiteral("@split");
    line.saleId = QStringLiteral("s1");
    line.saleNumber = kFormula;
    line.methodName = QStringLiteral("Cash");
    line.amount = 12.5;
    line.createdAt = QDateTime(QDate(2025, 3, 4), QTime(9, 15));
    ProductEntity product;
    // Starts like a negative number but is an expression, so it needs the guard that a real number
    // such as -1 must not get.
    product.id = QStringLiteral("-1+1");
    product.name = QStringLiteral("Tea");
    product.price = 2.5;
    struct Case {
        const char* name;
        QString csv;
        // The values that have to be found in the export with an apostrophe in front.
        QStringList guarded;
    };
    const std::vector<Case> cases = {
        {"sales", salesExportCsv("USD", {saleNumbered(kFormula)}, {}, {}).text(), {kFormula}},
        {"transactions", transactionsExportCsv("USD", {line}, "Yes", "No").text(), {kFormula}},
        {"tax and service",
         taxServiceExportCsv("USD", TaxServiceMetric::tax, "Tax", {saleNumbered(kFormula)}, "Yes",
                             "No")
             .text(),
         {kFormula}},
        {"products", productStockCsv({product}, {}).text(), {QStringLiteral("-1+1")}},
    };
    for (const Case& c : cases) {
        // This check alone would also pass if the export left the value out altogether. The loop
        // after it closes that gap by asking for the guarded cell itself.
        EXPECT_EQ(formulaCells(c.csv), QStringList{}) << c.name << "\n" << c.csv.toStdString();
        for (const QString& value : c.guarded) {
            // Builds the expected cell by hand, without calling the code under test. -1+1 becomes
            // '-1+1 and needs no quotes; the formula contains double quotes, so they are doubled
            // and the whole cell, apostrophe included, is quoted.
            QString cell = QLatin1Char('\'') + value;
            if (cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char(','))) {
                cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                       QLatin1Char('"');
            }
            EXPECT_TRUE(c.csv.contains(cell)) << c.name << ": " << value.toStdString() << "\n"
                                              << c.csv.toStdString();
        }
    }
    // Amounts are not text: they stay bare numbers, negative ones included.
    EXPECT_TRUE(cases[0].csv.contains(QStringLiteral(",12.50,")));
}

// Written only when TALLYMAR_EXPORT_SAMPLES_DIR names a folder: the exports a spreadsheet
// opens in tools/checks/spreadsheet_exports.py, with formulas, Arabic and emoji from people
// and peers among plain numbers.
TEST(ExportSamples, WrittenForASpreadsheetWhenAFolderIsNamed) {
    const QString folder = qEnvironmentVariable("TALLYMAR_EXPORT_SAMPLES_DIR");
    // An unset variable and an empty one both skip the test, so an ordinary run writes no files.
    if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_EXPORT_SAMPLES_DIR is not set";
    const QString arabic = QString::fromUtf8("شاي بالنعناع");
    const QString emoji = QString::fromUtf8("Cake \xF0\x9F\x8E\x82");
    SaleEntity sale = saleNumbered(kFormula);
    // The payment method is text from people too, so this row has formulas in two columns, next to
    // an amount that must stay a number.
    sale.paymentMethod = QStringLiteral("@SUM(1;2)");
    sale.finalAmount = 1234.5;
    SaleEntity refunded = saleNumbered(QStringLiteral("TM-T1-00002"));
    refunded.paymentMethod = arabic;
    // The refund date makes this the refunded sale of the pair, with an ordinary sale number and
    // an Arabic payment method beside the formula row.
    refunded.refundedAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    PaymentTransactionLineEntity line;
    line.splitId = QStringLiteral("-split");
    line.saleId = QStringLiteral("s1");
    line.saleNumber = QStringLiteral("+1+1");
    line.methodName = emoji;
    line.amount = 99.99;
    line.createdAt = QDateTime(QDate(2025, 3, 4), QTime(9, 15));
    ProductEntity tea;
    tea.id = QStringLiteral("=1+1");
    tea.name = arabic;
    tea.description = QStringLiteral("-2+3");
    tea.price = 2.5;
    // A negative number that has to stay bare, in the same row as an id and a description that
    // begin like formulas and have to be guarded.
    tea.stockQty = -4;
    ProductEntity cake;
    cake.id = QStringLiteral("p2");
    cake.name = emoji;
    cake.price = 10;
    cake.stockQty = 12;
    const std::vector<std::pair<QString, CsvDocument>> files = {
        {"sales.csv", salesExportCsv("USD", {sale, refunded}, {}, {})},
        {"transactions.csv", transactionsExportCsv("USD", {line}, "Yes", "No")},
        {"tax.csv", taxServiceExportCsv("USD", TaxServiceMetric::tax, "Tax", {sale}, "Yes", "No")},
        {"products.csv", productStockCsv({tea, cake}, {})},
    };
    for (const auto& [name, csv] : files) {
        // The named folder must exist already, since opening a file does not create folders.
        // Samples from an earlier run are overwritten, and without the Text flag the line feeds
        // stay single bytes on Windows.
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        // write returns the number of bytes taken, or -1 on failure, so a short write stops the
        // test here. The file is closed when it goes out of scope at the end of the pass.
        ASSERT_EQ(file.write(csv.toUtf8()), csv.toUtf8().size());
    }
}
