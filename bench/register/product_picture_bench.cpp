// What the product cards cost the window's thread with large pictures, once each picture's
// copy has been read aside: a repaint of five cards (the mouse moving over them), and a paint
// at a card size not seen before, which cuts the card's picture from the copy.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "../perf/bench_waits.h"
#include "core/assets/product_image_pixmap.h"

namespace {

constexpr int kCards = 5;
const QRectF kCard(0, 0, 200, 150);

// A picture of `side` x `side` pixels, small on disk as the pictures another device may send.
QString pictureFile(const QTemporaryDir& dir, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString file = dir.filePath(QStringLiteral("picture-%1.png").arg(side));
    image.save(file);
    // Read aside once, as a card's first paint asks for it.
    pumpUntil([&] { return productImagePixmap(file, QSize(1, 1)).ready; });
    return file;
}

void paintCards(QImage& canvas, const QString& file, const QRectF& card) {
    QPainter painter(&canvas);
    for (int i = 0; i < kCards; ++i)
        benchmark::DoNotOptimize(
            paintPictureCovering(painter, card.translated(i * card.width(), 0), file, 12));
}

void BM_CardRepaint(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString file = pictureFile(dir, int(state.range(0)));
    QImage canvas(int(kCard.width()) * kCards, int(kCard.height()), QImage::Format_ARGB32);
    paintCards(canvas, file, kCard);
    for (auto _ : state) paintCards(canvas, file, kCard);
}
BENCHMARK(BM_CardRepaint)
    ->MeasureProcessCPUTime()
    ->Arg(400)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);

// Each round a card size not seen before, so the picture is cut again for it.
void BM_CardFirstPaint(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString file = pictureFile(dir, int(state.range(0)));
    QImage canvas(400 * kCards, 300, QImage::Format_ARGB32);
    int round = 0;
    for (auto _ : state) {
        const QRectF card(0, 0, 100 + round % 200, 75 + round / 200 % 200);
        ++round;
        QPainter painter(&canvas);
        benchmark::DoNotOptimize(paintPictureCovering(painter, card, file, 12));
    }
}
BENCHMARK(BM_CardFirstPaint)
    ->MeasureProcessCPUTime()
    ->Arg(400)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);

}  // namespace
