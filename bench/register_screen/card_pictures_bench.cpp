// The register over a shop whose every card on the first screen carries a 4,096 × 4,096 PNG
// (small on disk, as a server may send one), beside its floor: the same shop without pictures,
// in turns. The first screen until its cards are painted (wall clock), with the time until
// every picture shows as a counter; eight window resizes (the screen's thread's CPU time); and,
// for both, the longest stretch the screen's thread was busy without returning to its event
// loop. Each turn touches the picture files, so their copies are read anew.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <chrono>

#include "../perf/bench_waits.h"
#include "../perf/paired_timing.h"
#include "core/assets/product_image_pixmap.h"
#include "core/utils/local_asset_paths.h"
#include "register_shop.h"

namespace {

using register_shop::Catalogue;
using register_shop::Register;

// Every card of a 1280 × 800 register's first screen.
constexpr int kProducts = 60;
constexpr int kSide = 4096;

// The longest busy stretch of the screen's thread while it lives: from each return from the
// event loop's wait to the next wait, and the stretches the benchmark runs by hand.
class StretchWatch {
public:
    StretchWatch() {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake,
                                  [this] { start_ = Clock::now(); });
        block_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                  [this] { note(start_); });
    }
    ~StretchWatch() {
        QObject::disconnect(awake_);
        QObject::disconnect(block_);
    }
    template <class F>
    void byHand(F&& work) {
        const auto from = Clock::now();
        work();
        note(from);
    }
    double longestMs() const { return longest_ * 1e3; }

private:
    using Clock = std::chrono::steady_clock;
    void note(Clock::time_point from) {
        longest_ = std::max(longest_, std::chrono::duration<double>(Clock::now() - from).count());
        start_ = Clock::now();
    }
    Clock::time_point start_ = Clock::now();
    double longest_ = 0;
    QMetaObject::Connection awake_, block_;
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A shop of kProducts products, each with a picture of its own when `pictures`.
struct Shop {
    Catalogue catalogue{kProducts};
    QStringList files;

    explicit Shop(bool pictures) {
        if (!pictures) return;
        // The support folder inside the shop's own folder.
        qputenv("XDG_DATA_HOME", catalogue.dir.file(QStringLiteral("data")).toUtf8());
        const QDir support = LocalAssetPaths::ensureProductImagesDir();
        QImage image(kSide, kSide, QImage::Format_RGB32);
        for (int i = 0; i < kProducts; ++i) {
            image.fill(QColor::fromHsv(i * 6 % 360, 200, 220));
            const QString name = QStringLiteral("p%1.png").arg(i);
            image.save(support.filePath(name), "PNG");
            files << support.filePath(name);
            const QString stored = QStringLiteral("product_images/") + name;
            register_shop::await(
                catalogue.db->run([stored, id = catalogue.productIds[i]](DbSession& s) {
                    s.execute(QStringLiteral("UPDATE products SET image = ? WHERE id = ?"),
                              {stored, id});
                }));
        }
    }
    // A new time on every file: their kept copies no longer count.
    void touch(int turn) {
        const QDateTime at = QDateTime::currentDateTime().addSecs(turn + 1);
        for (const QString& file : files) {
            QFile f(file);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(at, QFileDevice::FileModificationTime);
        }
    }
    bool picturesRead() const {
        return std::all_of(files.begin(), files.end(), [](const QString& f) {
            return productImagePixmap(f, QSize(1, 1)).ready;
        });
    }
};

Shop& shop(bool pictures) {
    static Shop withPictures(true);
    static Shop without(false);
    return pictures ? withPictures : without;
}

void BM_RegisterFirstScreenWithLargePictures(benchmark::State& state) {
    Shop& pictured = shop(true);
    Shop& plain = shop(false);
    std::vector<double> appTimes, floorTimes, readTimes;
    double appStretch = 0, floorStretch = 0;
    const auto open = [&](Shop& s, std::vector<double>& times, double& stretch) {
        StretchWatch watch;
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Register> r;
        watch.byHand([&] { r = std::make_unique<Register>(s.catalogue); });
        if (!pumpUntil([&] { return r->gridShown(kProducts); })) return false;
        watch.byHand([&] { r->screen->repaint(); });
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!s.files.isEmpty()) {
            if (!pumpUntil([&] { return s.picturesRead(); })) return false;
            watch.byHand([&] { r->screen->repaint(); });
            readTimes.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        stretch = std::max(stretch, watch.longestMs());
        return true;
    };
    int turn = 0;
    for (auto _ : state) {
        pictured.touch(turn);
        bool ok = true;
        if (turn % 2) ok = open(plain, floorTimes, floorStretch);
        ok = ok && open(pictured, appTimes, appStretch);
        if (turn % 2 == 0) ok = ok && open(plain, floorTimes, floorStretch);
        if (!ok) {
            state.SkipWithError("the register never showed its cards");
            break;
        }
        state.SetIterationTime(appTimes.back());
        ++turn;
    }
    const double app = paired_timing::medianOf(appTimes);
    const double floor = paired_timing::medianOf(floorTimes);
    state.counters["app_ms"] = app * 1e3;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["ratio"] = floor > 0 ? app / floor : 0;
    state.counters["pictures_shown_ms"] = paired_timing::medianOf(readTimes) * 1e3;
    state.counters["longest_stretch_ms"] = appStretch;
    state.counters["floor_longest_stretch_ms"] = floorStretch;
}
BENCHMARK(BM_RegisterFirstScreenWithLargePictures)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Eight resizes of the window, each laid out and painted, with every picture read; sizes new to
// each turn, so every card is cut again.
void BM_RegisterEightResizesWithLargePictures(benchmark::State& state) {
    Shop& pictured = shop(true);
    Shop& plain = shop(false);
    pictured.touch(1000);
    Register withPictures(pictured.catalogue);
    Register without(plain.catalogue);
    if (!pumpUntil([&] {
            return withPictures.gridShown(kProducts) && without.gridShown(kProducts) &&
                   pictured.picturesRead();
        })) {
        state.SkipWithError("the register never showed its cards");
        return;
    }
    std::vector<double> appCpu, floorCpu;
    double appStretch = 0, floorStretch = 0;
    const auto resizes = [&](Register& r, int turn, std::vector<double>& cpu, double& stretch) {
        StretchWatch watch;
        const double from = threadCpuSeconds();
        for (int i = 0; i < 8; ++i) {
            const QSize size(900 + (turn * 8 + i) * 7 % 500, 700 + i * 11);
            watch.byHand([&] { r.screen->resize(size); });
            pumpUntil([&] { return r.screen->size() == size; });
            watch.byHand([&] { r.screen->repaint(); });
        }
        cpu.push_back(threadCpuSeconds() - from);
        stretch = std::max(stretch, watch.longestMs());
    };
    int turn = 0;
    for (auto _ : state) {
        if (turn % 2) resizes(without, turn, floorCpu, floorStretch);
        resizes(withPictures, turn, appCpu, appStretch);
        if (turn % 2 == 0) resizes(without, turn, floorCpu, floorStretch);
        state.SetIterationTime(appCpu.back());
        ++turn;
    }
    state.counters["app_cpu_s"] = paired_timing::medianOf(appCpu);
    state.counters["floor_cpu_s"] = paired_timing::medianOf(floorCpu);
    state.counters["longest_stretch_ms"] = appStretch;
    state.counters["floor_longest_stretch_ms"] = floorStretch;
}
BENCHMARK(BM_RegisterEightResizesWithLargePictures)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
