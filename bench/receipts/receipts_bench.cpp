// How long one receipt takes to turn into ESC/POS bytes and into a PDF page.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/printing/escpos_receipt_writer.h"
#include "support/sample_receipts.h"
#include "ui/receipt_templates/receipt_pdf_document.h"

namespace {

// Both benchmarks build the same long receipt once, outside the timed loop, and then turn it into
// output again and again, with an asset locator that has no folders to search. main sets up Qt
// before the benchmarks run.
ReceiptData longReceipt() {
    ReceiptData r = sampleReceipt();
    // Item 0 is 1 x 1.25 = 1.25 and item 59 is 60 x 1.25 = 75.00; the sample's other fields are
    // left as they were.
    for (int i = 0; i < 60; ++i)
        r.lines.append({QStringLiteral("Item %1").arg(i), i + 1, 1.25, 1.25 * (i + 1)});
    return r;
}

void BM_EscPosReceipt(benchmark::State& state) {
    const ReceiptData r = longReceipt();
    const ReceiptAssetLocator none({}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReceiptEscPosBytes(r, std::nullopt, PrinterPaperSize::mm80,
                                                         ReceiptTemplate::classic, none));
}
BENCHMARK(BM_EscPosReceipt)->MeasureProcessCPUTime();

void BM_PdfReceipt(benchmark::State& state) {
    const ReceiptData r = longReceipt();
    const ReceiptAssetLocator none({}, {});
    const auto tpl = ReceiptTemplate(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReceiptPdfFromReceiptData(r, std::nullopt, tpl,
                                                                ReceiptPageFormat::roll80(), none));
}
// Runs once for each template value 0, 1 and 2, counting the CPU time of all threads.
BENCHMARK(BM_PdfReceipt)->MeasureProcessCPUTime()->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
