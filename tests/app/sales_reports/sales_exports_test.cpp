/*
 * Runs the sales, transactions and tax exports from their input to the file handed to the share
 * service. CSV files are compared byte for byte and read back with Python's reader, while PDF
 * files are turned into text and searched for expected pieces. A clock that moves on with each
 * reading shows which time went into a file's name and which into its heading. The last tests
 * cover the paths that share nothing: empty input and a share service that throws, each of which
 * must end in the right notice.
 */
#include "features/sales/presentation/exports/sales_exports.h"

#include "app/sales_reports/sales_report_fixture.h"
#include "core/csv/export_stamp.h"
#include "core/printing/printer_errors.h"
#include "features/sales/domain/exports/sales_export_csv.h"
#include "features/sales/domain/exports/tax_service_export_csv.h"
#include "features/sales/domain/exports/transactions_export_csv.h"
#include "features/sales/presentation/exports/tax_service_exports.h"
#include "features/sales/presentation/exports/transactions_exports.h"
#include "shared/app_snack_kind.h"
#include "shared/print_orchestration.h"
#include "support/python_csv.h"
#include "support/test_clock.h"
#include "support/ui/fake_share_service.h"
#include "support/ui/poppler.h"

namespace {

// Later than every fixture sale; the newest is from 08:00 on February 4.
const QDateTime kNow(QDate(2026, 2, 5), QTime(9, 5, 7));

QString utf8(const char* text) { return QString::fromUtf8(text); }

// Moves on a minute at each reading, so a test can tell which reading stamped what.
class MinuteStepClock : public TestClock {
public:
    MinuteStepClock() : TestClock(kNow) {}
    QDateTime now() const override {
        // The time is taken before the step, so the first reading is 09:05:07, the second 09:06:07
        // and the third 09:07:07.
        const QDateTime at = TestClock::now();
        // now() is const in the base class, hence the cast. It is valid because the fixture
        // creates the clock as a non-const object.
        const_cast<MinuteStepClock*>(this)->advance(60'000);
        return at;
    }
};

class SalesExports : public SalesReportFixture {
protected:
    // The clock is made anew for each test, so the count of readings starts again and the stamps
    // expected below do not depend on the order of the tests.
    SalesExports() {
        clock = std::make_shared<MinuteStepClock>();
        shareService = &share;
    }
    void SetUp() override {
        SalesReportFixture::SetUp();
        addFixtureSales();
        // The exports are started from a bare widget: they are tested here without any report
        // screen.
        screen = mount(new QWidget);
        shop.id = business;
        // The euro sign inside the name must be folded in a PDF just as it is in amounts: it
        // becomes "Café EUR uro".
        shop.name = utf8("Café €uro");
        shop.currency = "EUR";
    }
    // Text of the first visible notice, or an empty string if none is shown. Notices that are
    // hidden but not yet deleted are passed over.
    QString notice() {
        for (AppSnackNotice* n : window->findChildren<AppSnackNotice*>())
            if (n->isVisible()) return n->message();
        return {};
    }
    // Waits for the export and then runs the event loop, so that a notice raised at its end can be
    // seen by the checks that follow.
    template <class T>
    void done(QFuture<T> f) {
        await(f);
        pump();
    }
    // Tells the kind of a notice by its background colour, compared with the look of that kind in
    // the light theme. Without a visible notice the answer is false.
    bool noticeIs(AppSnackKind kind) {
        for (AppSnackNotice* n : window->findChildren<AppSnackNotice*>())
            if (n->isVisible())
                return n->background() == appSnackLook(kind, AppTheme::light()).background;
        return false;
    }
    // The name map knows only "ann". A sale by another user id must get by without a name: the CSV
    // then shows the id, as in "User #gone".
    SalesExportInput salesInput(bool withExpenses = true) {
        return {shop,
                sales(),
                withExpenses ? expenses() : std::vector<ExpenseEntity>{},
                {{"ann", "Ann"}},
                QString("Ann")};
    }
    QString pdfText(int index = 0) { return PopplerReader(share.shared[index].bytes).text(); }

    FakeShareService share;
    QWidget* screen = nullptr;
    BusinessEntity shop;
};

// Total adds all four subtotals, the refunded one too: 3 + 6 + 10 + 4 = 23.00. Net sales leaves
// the refunded sale out: 3.25 + 6.00 + 12.50 = 21.75, and the grand total puts its 4.00 back.
// Expenses of 122.50 then give 21.75 - 122.50 = -100.75. The apostrophe before =SUM(A1) makes a
// spreadsheet show the category as text instead of running it as a formula.
const char* kSalesCsv =
    "Sale Number,Date,Cashier,Payment Method,Subtotal,Discount,Tax,Service Charge,Final "
    "Amount,Refunded,Refunded At\n"
    "TM-T1-00004,2026-02-04 08:00,Unknown,Credit,3.00,0.00,0.25,0.00,3.25,No,\n"
    "TM-T1-00003,2026-02-03 18:30,User #gone,Cash 2.00 · Credit 4.00,6.00,0.00,0.00,0.00,6.00,No,\n"
    "TM-T1-00002,2026-02-03 12:05,Ann,\"Cash 7.50 · Card, Visa 5.00\",10.00,0.00,1.50,1.00,12.50,"
    "No,\n"
    "TM-T1-00001,2026-02-02 09:15,Ann,Cash,4.00,0.00,0.00,0.00,4.00,Yes,2026-02-02 17:40\n"
    "\n"
    "Category,Date,Payment Method,Note,Amount\n"
    "\"Rent, March\",2026-02-03 08:00,Bank,\"Paid \"\"early\"\"\",120.00\n"
    "'=SUM(A1),2026-02-01 10:00,,,2.50\n"
    "\n"
    "Metric,Amount (EUR)\n"
    "Total,23.00\n"
    "Tax total,1.75\n"
    "Service fee total,1.00\n"
    "Net sales,21.75\n"
    "Refunded sales,4.00\n"
    "Grand total,25.75\n"
    "Total expenses,-122.50\n"
    "Net after expenses,-100.75\n";

// Sale 00004, which was put wholly on credit, has no payment line here. The four lines that are
// not refunded give 18.50, and the refunded 4.00 brings the grand total to 22.50.
const char* kTransactionsCsv =
    "Sale Number,Split Number,Method,Amount,Date,Refunded,Refunded At\n"
    "TM-T1-00003,00000004,Cash,2.00,2026-02-03 18:30,No,\n"
    "TM-T1-00003,00000005,\"Card, Visa\",4.00,2026-02-03 18:30,No,\n"
    "TM-T1-00002,00000002,Cash,7.50,2026-02-03 12:05,No,\n"
    "TM-T1-00002,00000003,\"Card, Visa\",5.00,2026-02-03 12:05,No,\n"
    "TM-T1-00001,00000001,Cash,4.00,2026-02-02 09:15,Yes,2026-02-02 17:40\n"
    "\n"
    "Metric,Amount (EUR)\n"
    "Net total,18.50\n"
    "Refunded total,4.00\n"
    "Grand total,22.50\n";

}  // namespace

TEST_F(SalesExports, TheSalesCsvHoldsSalesExpensesAndSummaryAndParsesBack) {
    done(exportSales(screen, *container, SalesExportFormat::csv, salesInput()));
    ASSERT_EQ(share.shared.size(), 1);
    // The name carries the first reading of the clock, so a CSV export must not read it for
    // anything else before that.
    EXPECT_EQ(share.shared[0].name, "sales_export_20260205_090507.csv");
    EXPECT_EQ(share.shared[0].type, "text/csv");
    EXPECT_EQ(share.shared[0].subject, utf8("Sales · Export"));
    EXPECT_EQ(QString::fromUtf8(share.shared[0].bytes), utf8(kSalesCsv));

    const QList<QStringList> rows = readCsvWithPython(share.shared[0].bytes);
    // 5 rows of sales, 3 of expenses and 9 of summary, with the two empty lines between the blocks
    // counted as rows: 19.
    ASSERT_EQ(rows.size(), 19);
    EXPECT_EQ(rows[3][3], utf8("Cash 7.50 · Card, Visa 5.00"));
    EXPECT_EQ(rows[7],
              QStringList({"Rent, March", "2026-02-03 08:00", "Bank", "Paid \"early\"", "120.00"}));
    // The apostrophe is part of the stored value and is still there after reading back.
    EXPECT_EQ(rows[8][0], "'=SUM(A1)");
    EXPECT_EQ(rows[18], QStringList({"Net after expenses", "-100.75"}));
}

TEST_F(SalesExports, ExpensesWithoutSalesGiveZeroSaleFiguresAndNoExpensesGiveNoBlock) {
    // This expense has no amount, method or note set; the row must show 0.00 and two empty fields.
    ExpenseEntity free;
    free.category = "Samples";
    free.expenseDate = at(3, 8, 0);
    const QStringList onlyExpenses = salesExportCsv("EUR", {}, {free}, {}).text().split('\n');
    // mid(1) drops the header of the sales block, and the last empty string comes from the line
    // break at the end of the text. The minus sign is put before the expense total even when it is
    // zero, whereas the net figure reads a plain 0.00.
    EXPECT_EQ(onlyExpenses.mid(1),
              QStringList({"", "Category,Date,Payment Method,Note,Amount",
                           "Samples,2026-02-03 08:00,,,0.00", "", "Metric,Amount (EUR)",
                           "Total,0.00", "Tax total,0.00", "Service fee total,0.00",
                           "Net sales,0.00", "Refunded sales,0.00", "Grand total,0.00",
                           "Total expenses,-0.00", "Net after expenses,0.00", ""}));

    // An empty expense list removes the expense block and both expense figures, so the summary
    // ends with the grand total.
    const QString cashier = salesExportCsv("USD", sales(), {}, {}).text();
    EXPECT_FALSE(cashier.contains("Category,Date"));
    EXPECT_FALSE(cashier.contains("Total expenses"));
    EXPECT_TRUE(
        cashier.endsWith("Metric,Amount (USD)\nTotal,23.00\nTax total,1.75\nService fee "
                         "total,1.00\nNet sales,21.75\nRefunded sales,4.00\nGrand "
                         "total,25.75\n"));
}

TEST_F(SalesExports, TheSalesPdfFoldsMoneyAndNamesUnknownCashiers) {
    done(exportSales(screen, *container, SalesExportFormat::pdf, salesInput()));
    ASSERT_EQ(share.shared.size(), 1);
    // The name is stamped 09:06 but the heading below says 09:05: a PDF takes its heading from the
    // first reading of the clock and its name from the second.
    EXPECT_EQ(share.shared[0].name, "sales_export_20260205_090607.pdf");
    EXPECT_EQ(share.shared[0].type, "application/pdf");
    const QString text = pdfText();
    // Each piece is only searched for somewhere in the text, so this loop does not check the order
    // or the column. A negative amount has its sign before the currency code, as in "-EUR 122.50".
    for (const char* expected : {"Café EUR uro - Sales Export",
                                 "Generated Feb 5, 2026 09:05 | 4 sales • Ann",
                                 "Sale #",
                                 "Service charge",
                                 "Final",
                                 "TM-T1-00002",
                                 "2026-02-03 12:05",
                                 "EUR 12.50",
                                 "EUR 1.50",
                                 "Unknown",
                                 "Expenses",
                                 "Rent, March",
                                 "Paid \"early\"",
                                 "EUR 120.00",
                                 "—",
                                 "Tax total",
                                 "EUR 1.75",
                                 "Net sales",
                                 "EUR 21.75",
                                 "Grand total",
                                 "EUR 25.75",
                                 "Total expenses",
                                 "-EUR 122.50",
                                 "Net after expenses",
                                 "-EUR 100.75"})
        EXPECT_TRUE(text.contains(utf8(expected))) << expected << "\n" << text.toStdString();
    // Unlike the CSV, the PDF must not show a raw user id for a cashier without a name.
    EXPECT_FALSE(text.contains("User #"));
    EXPECT_FALSE(text.contains(utf8("€")));
}

TEST_F(SalesExports, NothingToExportOnlyWarns) {
    // Sales and expenses are both empty here. The three exports word their notices differently,
    // and each new one must take the place of the one before.
    done(exportSales(screen, *container, SalesExportFormat::pdf, {shop, {}, {}, {}, std::nullopt}));
    EXPECT_EQ(notice(), "No sales to export for the selected filters.");
    EXPECT_TRUE(noticeIs(AppSnackKind::warning));
    done(exportTransactions(screen, *container, SalesExportFormat::csv, shop, {}));
    EXPECT_EQ(notice(), "No transactions to export for selected filters.");
    done(exportTaxService(screen, *container, SalesExportFormat::pdf, shop, TaxServiceMetric::tax,
                          {}));
    EXPECT_EQ(notice(), "No rows to export for selected filters.");
    EXPECT_TRUE(share.shared.isEmpty());
}

TEST_F(SalesExports, TheTransactionsCsvAndPdfListEveryStoredSplit) {
    // The CSV export must finish before the PDF export starts: together they read the clock three
    // times, and the stamps below depend on that order.
    done(exportTransactions(screen, *container, SalesExportFormat::csv, shop, lines()));
    done(exportTransactions(screen, *container, SalesExportFormat::pdf, shop, lines()));
    ASSERT_EQ(share.shared.size(), 2);
    EXPECT_EQ(share.shared[0].name, "transactions_export_20260205_090507.csv");
    EXPECT_EQ(share.shared[0].subject, utf8("Transactions · Export"));
    EXPECT_EQ(QString::fromUtf8(share.shared[0].bytes), utf8(kTransactionsCsv));
    const QList<QStringList> rows = readCsvWithPython(share.shared[0].bytes);
    // Header, five lines, an empty row, the summary header and three figures make 11.
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows[2][2], "Card, Visa");

    // The third reading, 09:07. The CSV name used the first and the PDF heading the second.
    EXPECT_EQ(share.shared[1].name, "transactions_export_20260205_090707.pdf");
    const QString text = pdfText(1);
    for (const char* expected :
         {"Café EUR uro - Transactions Export", "Generated Feb 5, 2026 09:06 | 5 lines", "Split #",
          "Method", "00000005", "Card, Visa", "EUR 7.50", "Net total", "EUR 18.50",
          "Refunded total", "EUR 4.00", "Grand total", "EUR 22.50"})
        EXPECT_TRUE(text.contains(utf8(expected))) << expected << "\n" << text.toStdString();
    // 17:40 is when the refunded sale was paid back, a time the CSV does list.
    EXPECT_FALSE(text.contains("17:40")) << "the PDF has no refund-time column";
}

TEST_F(SalesExports, TheTaxCsvFollowsTheMetricAndQuotesItsLabel) {
    done(exportTaxService(screen, *container, SalesExportFormat::csv, shop, TaxServiceMetric::tax,
                          sales()));
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_EQ(share.shared[0].name, "tax_service_export_20260205_090507.csv");
    EXPECT_EQ(share.shared[0].subject, "Tax & service export");
    // The final amount total includes the refunded sale: 3.25 + 6.00 + 12.50 + 4.00 = 25.75. The
    // CSV has no separate figure for refunds.
    EXPECT_EQ(QString::fromUtf8(share.shared[0].bytes),
              "Sale Number,Date,Tax,Final Amount,Refunded\n"
              "TM-T1-00004,2026-02-04 08:00,0.25,3.25,No\n"
              "TM-T1-00003,2026-02-03 18:30,0.00,6.00,No\n"
              "TM-T1-00002,2026-02-03 12:05,1.50,12.50,No\n"
              "TM-T1-00001,2026-02-02 09:15,0.00,4.00,Yes\n"
              "\n"
              "Metric,Amount (EUR)\n"
              "Tax total,1.75\n"
              "Final amount total,25.75\n");

    // The label holds both a comma and quotation marks, so it must be quoted in the header and
    // again in the summary, where " total" is added inside the quoted field. The words for yes and
    // no are passed in as well.
    const QByteArray service = taxServiceExportCsv("EUR", TaxServiceMetric::serviceFee,
                                                   "Frais, \"service\"", sales(), "Oui", "Non")
                                   .toUtf8();
    const QList<QStringList> rows = readCsvWithPython(service);
    // Header, four sales, an empty row, the summary header and two figures make 9, so row 7 is the
    // total of the metric.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0], QStringList({"Sale Number", "Date", "Frais, \"service\"", "Final Amount",
                                    "Refunded"}));
    EXPECT_EQ(rows[3], QStringList({"TM-T1-00002", "2026-02-03 12:05", "1.00", "12.50", "Non"}));
    EXPECT_EQ(rows[7], QStringList({"Frais, \"service\" total", "1.00"}));
}

TEST_F(SalesExports, TheTaxPdfNamesTheMetricInTitleColumnAndSummary) {
    done(exportTaxService(screen, *container, SalesExportFormat::pdf, shop,
                          TaxServiceMetric::serviceFee, sales()));
    ASSERT_EQ(share.shared.size(), 1);
    // As with the sales PDF, the heading has the first reading and the name the second.
    EXPECT_EQ(share.shared[0].name, "tax_service_export_20260205_090607.pdf");
    const QString text = pdfText();
    for (const char* expected :
         {"Café EUR uro - Service fee Report", "Generated Feb 5, 2026 09:05 | 4 sales",
          "Service fee", "TM-T1-00002", "EUR 1.00", "EUR 12.50", "Yes", "Service fee total",
          "Final amount total", "EUR 25.75"})
        EXPECT_TRUE(text.contains(utf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(SalesExports, ShareFailuresGiveEachExportsNotices) {
    using Run = std::function<QFuture<void>()>;
    // These calls only start an export when the loop runs them, after the failure for that case
    // has been set.
    const Run salesCsv = [&] { return exportSalesCsv(screen, *container, salesInput()); };
    const Run linesPdf = [&] {
        return exportTransactions(screen, *container, SalesExportFormat::pdf, shop, lines());
    };
    const Run taxCsv = [&] {
        return exportTaxService(screen, *container, SalesExportFormat::csv, shop,
                                TaxServiceMetric::tax, sales());
    };
    const Run taxPdf = [&] {
        return exportTaxService(screen, *container, SalesExportFormat::pdf, shop,
                                TaxServiceMetric::tax, sales());
    };
    // A missing service gives a warning and any other failure an error. A PlatformServiceError
    // shows its second argument if there is one, as in "No access", and otherwise its first, as in
    // "denied". The advice to restart is worded slightly differently for the tax export, so the
    // texts must not be merged without changing these cases.
    const struct {
        Run run;
        std::function<void()> fail;
        const char* notice;
        AppSnackKind kind;
    } cases[] = {
        {salesCsv, [] { throw ServiceMissingError("gone"); },
         "File sharing is not ready. Fully stop the app and run again.", AppSnackKind::warning},
        {salesCsv, [] { throw PlatformServiceError("denied", std::nullopt); },
         "Could not export CSV: denied", AppSnackKind::error},
        {linesPdf, [] { throw ServiceMissingError("gone"); },
         "PDF sharing is not ready. Fully stop the app and run again.", AppSnackKind::warning},
        {linesPdf, [] { throw PlatformServiceError("denied", QString("No access")); },
         "Could not export PDF: No access", AppSnackKind::error},
        {taxCsv, [] { throw ServiceMissingError("gone"); },
         "File sharing is not ready. Fully stop app and run again.", AppSnackKind::warning},
        {taxCsv, [] { throw StateError("Disk full"); }, "Could not export CSV: Disk full.",
         AppSnackKind::error},
        {taxPdf, [] { throw ServiceMissingError("gone"); },
         "PDF sharing is not ready. Fully stop app and run again.", AppSnackKind::warning},
    };
    for (const auto& c : cases) {
        // The failure is replaced for each case and never cleared, so an export added after this
        // loop would fail too.
        share.fail = c.fail;
        done(c.run());
        // Neighbouring cases expect different texts, so a notice left over from the case before
        // would be noticed here.
        EXPECT_EQ(notice(), c.notice);
        EXPECT_TRUE(noticeIs(c.kind)) << c.notice;
    }
    // No failed attempt may count as a shared file.
    EXPECT_TRUE(share.shared.isEmpty());
}
