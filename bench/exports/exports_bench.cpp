// The PDF exports at the sizes of a busy shop, beside a floor in the same run: a plain
// QPdfWriter table of the same rows, one font, fixed columns, a rule under each row, a page
// break every 40 rows. The app's export of a generic table (the product stock list of 20,000
// products, six columns; 8,220 rows of seven), and the sales and transactions exports
// themselves on a month of 8,220 sales, composed and rendered as the history's export does.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "../perf/paired_timing.h"
#include "core/export/pdf_export_document.h"
#include "features/sales/presentation/exports/sales_export_pdf.h"
#include "features/sales/presentation/exports/transactions_export_pdf.h"
#include "l10n/app_localizations.h"

namespace {

// Cells follow from the row and column numbers, so each run gets the same text. Row 1000, column 2
// gives 1000 % 977 = 23 and 2 * 7 = 14, hence "23.14". The first cell is written whatever columns
// says, so columns must be at least 1 for rows to match the headers.
QList<QStringList> rowsOf(int count, int columns) {
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList row;
        row << QStringLiteral("Product number %1 of the shelf").arg(i);
        for (int c = 1; c < columns; ++c) row << QStringLiteral("%1.%2").arg(i % 977).arg(c * 7);
        rows << row;
    }
    return rows;
}

PdfExportDocument documentOf(int count, int columns) {
    PdfExportDocument doc;
    doc.title = QStringLiteral("Product stock");
    doc.generatedLine = QStringLiteral("Generated: 2026-12-19 | Products: %1").arg(count);
    for (int c = 0; c < columns; ++c) doc.table.headers << QStringLiteral("Column %1").arg(c);
    doc.table.rows = rowsOf(count, columns);
    doc.summary.append(pdfSummaryRow(QStringLiteral("Total products"), QString::number(count)));
    return doc;
}

void BM_ExportPdf(benchmark::State& state) {
    // Built once ahead of the loop, so the timing covers rendering and not the making of the rows.
    const PdfExportDocument doc = documentOf(int(state.range(0)), int(state.range(1)));
    size_t bytes = 0;
    for (auto _ : state) bytes = size_t(renderPdfExport(doc).size());
    state.counters["bytes"] = double(bytes);
}
// Two iterations in three repetitions render each size six times; only the aggregates over the
// repetitions are printed.
BENCHMARK(BM_ExportPdf)
    ->Args({20000, 6})
    ->Args({8220, 7})
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Draws straight at computed positions, with no measuring, wrapping or clipping of text. Row 45
// lands on the second page at y = 20 + 5 * 13 = 85.
QByteArray plainTablePdf(const QList<QStringList>& rows, int columns) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in an inner block because their destructors finish the PDF.
        // The painter, declared last, goes first, and out is complete only after both are gone.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one unit is one point, so the coordinates below are points on a
        // landscape A4 page, about 842 by 595.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&writer);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(8);
        painter.setFont(font);
        const double width = 800.0 / columns;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            // The writer starts with a page open, so row 0 must not ask for one. Row 40 opens the
            // second page, and 20,000 rows fill 500.
            if (r > 0 && r % 40 == 0) writer.newPage();
            const double y = 20 + double(r % 40) * 13;
            painter.drawLine(QPointF(20, y), QPointF(820, y));
            // The second bound leaves the missing cells of a short row blank instead of reading
            // past its end.
            for (int c = 0; c < columns && c < rows[r].size(); ++c) {
                // y + 10 is the text's baseline, 3 points above the next row's rule.
                painter.drawText(QPointF(24 + c * width, y + 10), rows[r][c]);
            }
        }
    }
    return out;
}

// Floor: the same rows in a plain table.
void BM_ExportPdfPlainTable(benchmark::State& state) {
    const int columns = int(state.range(1));
    const QList<QStringList> rows = rowsOf(int(state.range(0)), columns);
    size_t bytes = 0;
    for (auto _ : state) bytes = size_t(plainTablePdf(rows, columns).size());
    state.counters["bytes"] = double(bytes);
}
// Sizes, iterations and repetitions match those of BM_ExportPdf, so the two results can be read
// line against line.
BENCHMARK(BM_ExportPdfPlainTable)
    ->Args({20000, 6})
    ->Args({8220, 7})
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// At 315 seconds apart, 8,220 sales span 8,219 * 315 = 2,588,985 seconds, just under 30 days.
constexpr int kMonthOfSales = 8220;
const QDateTime kMonthEnd(QDate(2026, 6, 30), QTime(20, 0));

BusinessEntity benchBusiness() {
    BusinessEntity business;
    business.id = QStringLiteral("b1");
    business.name = QStringLiteral("Corner Shop");
    business.currency = QStringLiteral("USD");
    return business;
}

// A month of a busy shop: one sale every 315 seconds back from the month's end, a tenth paid
// in two parts, one in 200 refunded, two in three by a named cashier.
std::vector<SaleEntity> monthOfSales() {
    std::vector<SaleEntity> sales;
    for (int i = 0; i < kMonthOfSales; ++i) {
        SaleEntity& s = sales.emplace_back();
        s.id = QStringLiteral("sale-%1").arg(i);
        // Sales are made newest first, so the numbers count down, padded to five digits: i = 0
        // gets 08220 and the last sale 00001.
        s.saleNumber = QStringLiteral("TM-K7Q2-%1").arg(kMonthOfSales - i, 5, 10, QLatin1Char('0'));
        s.businessId = QStringLiteral("b1");
        s.totalAmount = 12.5 + i % 300;
        s.taxAmount = (i % 7) * 0.5;
        s.finalAmount = s.totalAmount + s.taxAmount;
        s.paidAmount = s.finalAmount;
        // monthOfPaymentLines() recognises a sale paid in two parts by the comma in this text, so
        // the separator must stay.
        s.paymentMethod = i % 10 == 0 ? QStringLiteral("Cash, Card") : QStringLiteral("Cash");
        s.createdAt = kMonthEnd.addSecs(-315 * qint64(i));
        // Sales whose index divides by 3 keep an empty userId. The others use staff-0 to staff-3,
        // the four ids BM_SalesPdfOfAMonth gives names to: i = 5 gets staff-1.
        if (i % 3 != 0) s.userId = QStringLiteral("staff-%1").arg(i % 4);
        // Multiples of 200 are multiples of 10 too, so each refunded sale is also one paid in two
        // parts. The refund of sale 0 falls ten minutes after kMonthEnd.
        if (i % 200 == 0) s.refundedAt = s.createdAt.addSecs(600);
    }
    return sales;
}

// Gives one line per sale and a second for each split one: 8,220 + 822 = 9,042 lines, in the order
// of the sales. Both lines of a refunded sale carry its refund time.
std::vector<PaymentTransactionLineEntity> monthOfPaymentLines() {
    std::vector<PaymentTransactionLineEntity> lines;
    for (const SaleEntity& s : monthOfSales()) {
        const bool two = s.paymentMethod.contains(u',');
        const double first = two ? s.finalAmount / 2 : s.finalAmount;
        lines.push_back({s.id + QStringLiteral("-p1"), s.id, s.saleNumber, QStringLiteral("Cash"),
                         first, s.createdAt, s.refundedAt});
        if (two) {
            // The second part is what the first leaves over, not another half, so the two add up
            // to the sale's amount.
            lines.push_back({s.id + QStringLiteral("-p2"), s.id, s.saleNumber,
                             QStringLiteral("Card"), s.finalAmount - first, s.createdAt,
                             s.refundedAt});
        }
    }
    return lines;
}

// One export as the screen runs it (composed, then rendered), beside a plain table of the
// rows the composed document holds.
template <class Compose>
void exportBesideFloor(benchmark::State& state, Compose compose) {
    // Composed once outside the timing, only to learn the rows and column count the floor draws.
    // The timed side composes again in each turn, while the floor has its rows ready.
    const PdfExportDocument composed = compose();
    const QList<QStringList> rows = composed.table.rows;
    const int columns = int(composed.table.headers.size());
    size_t bytes = 0;
    paired_timing::run(
        state, [&](int) { bytes = size_t(renderPdfExport(compose()).size()); },
        [&](int) { benchmark::DoNotOptimize(plainTablePdf(rows, columns).size()); });
    state.counters["rows"] = double(rows.size());
    state.counters["bytes"] = double(bytes);
}

void BM_SalesPdfOfAMonth(benchmark::State& state) {
    // A fixed language keeps the labels, and with them the work, independent of the machine's
    // locale.
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    SalesExportInput input;
    input.business = benchBusiness();
    input.sales = monthOfSales();
    for (int i = 0; i < 4; ++i) {
        input.staffNames.insert(QStringLiteral("staff-%1").arg(i),
                                QStringLiteral("Cashier %1").arg(i));
    }
    input.signedInName = QStringLiteral("Owner");
    // The lambda holds references to input and texts, which is sound because exportBesideFloor()
    // calls it only before returning.
    exportBesideFloor(state, [&] { return salesExportPdf(input, kMonthEnd, *texts); });
}
// One iteration holds both the export and its floor, so the library's own clock would add them
// together; manual time is used instead.
BENCHMARK(BM_SalesPdfOfAMonth)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TransactionsPdfOfAMonth(benchmark::State& state) {
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    const BusinessEntity business = benchBusiness();
    // The lines are made beforehand, so the timed composing starts from finished data as it does
    // for the sales export.
    const std::vector<PaymentTransactionLineEntity> lines = monthOfPaymentLines();
    exportBesideFloor(state,
                      [&] { return transactionsExportPdf(business, lines, kMonthEnd, *texts); });
}
BENCHMARK(BM_TransactionsPdfOfAMonth)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when constructed.
    // The offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and text drawing need a QGuiApplication; a QCoreApplication would not do here.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
