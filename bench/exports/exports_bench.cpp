// The PDF exports' table at the sizes of a busy shop: the product stock list of 20,000
// products (six columns) and a month of 8,220 sales (seven columns), laid out and painted by
// the app's export, beside a floor in the same run: a plain QPdfWriter table of the same rows,
// one font, fixed columns, a rule under each row, a page break every 40 rows.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "core/export/pdf_export_document.h"

namespace {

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
    const PdfExportDocument doc = documentOf(int(state.range(0)), int(state.range(1)));
    size_t bytes = 0;
    for (auto _ : state) bytes = size_t(renderPdfExport(doc).size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportPdf)
    ->Args({20000, 6})
    ->Args({8220, 7})
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Floor: the same rows in a plain table.
void BM_ExportPdfPlainTable(benchmark::State& state) {
    const int columns = int(state.range(1));
    const QList<QStringList> rows = rowsOf(int(state.range(0)), columns);
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(72);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageOrientation(QPageLayout::Landscape);
            QPainter painter(&writer);
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPointSizeF(8);
            painter.setFont(font);
            const double width = 800.0 / columns;
            for (qsizetype r = 0; r < rows.size(); ++r) {
                if (r > 0 && r % 40 == 0) writer.newPage();
                const double y = 20 + double(r % 40) * 13;
                painter.drawLine(QPointF(20, y), QPointF(820, y));
                for (int c = 0; c < columns; ++c) {
                    painter.drawText(QPointF(24 + c * width, y + 10), rows[r][c]);
                }
            }
        }
        bytes = size_t(out.size());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportPdfPlainTable)
    ->Args({20000, 6})
    ->Args({8220, 7})
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
