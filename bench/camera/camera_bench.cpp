#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include "core/services/barcode_image_decoder.h"
#include "core/services/frame_barcode_reader.h"
#include "support/ui/barcode_pictures.h"

// How fast the camera's frames can be read: one 1280x720 frame decoded (with a code, and blank,
// which costs the most as the reader tries every symbology), and the frame reader fed a camera's
// 30 frames a second for two seconds, reporting the frames it decoded a second and the UI
// thread's cost per frame handed over.

namespace {

QImage frameWith(int code) {
    switch (code) {
        case 0:
            return barcodeFrame(PictureCode::ean13, QStringLiteral("4006381333931"));
        case 1:
            return barcodeFrame(PictureCode::code128, QStringLiteral("TM-T1-00042"));
        case 2:
            return barcodeFrame(PictureCode::qr, QStringLiteral("https://shop.example/p/42"));
        default: {
            QImage blank(1280, 720, QImage::Format_RGB32);
            blank.fill(Qt::white);
            return withNoise(blank, 30);
        }
    }
}

void BM_Decode720pFrame(benchmark::State& state) {
    const QImage frame = frameWith(int(state.range(0))).convertToFormat(QImage::Format_RGB32);
    for (auto _ : state) benchmark::DoNotOptimize(decodeBarcodes(frame));
    state.SetLabel(state.range(0) == 3 ? "blank" : "one code");
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode720pFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReaderAtCameraRate(benchmark::State& state) {
    const QImage frame = frameWith(int(state.range(0))).convertToFormat(QImage::Format_RGB32);
    for (auto _ : state) {
        FrameBarcodeReader reader;  // the page's own interval
        QElapsedTimer wall;
        wall.start();
        qint64 uiNanos = 0;
        int offered = 0;
        while (wall.elapsed() < 2000) {
            QElapsedTimer hand;
            hand.start();
            reader.offer(frame);
            uiNanos += hand.nsecsElapsed();
            ++offered;
            QTest::qWait(33);
        }
        // A reader still busy after five seconds would count its last frame as not decoded.
        if (!QTest::qWaitFor([&] { return reader.wantsFrame(); }, 5000)) {
            state.SkipWithError("the reader did not finish its last frame within 5 s");
            return;
        }
        state.counters["decoded/s"] = reader.decodedFrames() / (wall.elapsed() / 1000.0);
        state.counters["ui_ms/frame"] = uiNanos / 1e6 / offered;
    }
    state.SetLabel(state.range(0) == 3 ? "blank" : "one code");
}
BENCHMARK(BM_ReaderAtCameraRate)
    ->Arg(0)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
