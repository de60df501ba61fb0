// The "Sale complete" sheet of one sale after another with a 7,000 x 7,000 progressive JPEG as
// the business logo, beside its floor: the same sheet with no logo, in turns. For each sale: the
// longest stretch the screen's thread went without serving a 5 ms timer while the sheet opened,
// painted, showed its logo (when it has one) and closed; and the process's peak memory during
// that sale (the kernel's high-water mark, reset before each sale). The first sale with the logo
// is shown apart: its logo's file is read then, the later sales draw the copy kept.
//
// TALLYMAR_TEST_TMPDIR chooses the folder the logo is written to (run it on disk: /var/tmp).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <vector>

#include "../perf/bench_waits.h"
#include "../perf/paired_timing.h"
#include "../perf/process_figures.h"
#include "../perf/stall_meter.h"
#include "core/assets/product_image_pixmap.h"
#include "core/printing/receipt_asset_locator.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "shared/print_orchestration.h"
#include "support/sample_receipts.h"
#include "support/temp_dir.h"

namespace {

constexpr int kLogoSide = 7'000;
constexpr int kSales = 10;

// The process's peak resident memory since the last reset, in MiB.
double peakMiB() { return double(peakKb()) / 1024; }

// From now on the peak counts from the memory the process holds now.
bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A photo-like picture, so the file is of a photo's size on disk, written in progressive scans.
bool writeProgressiveJpeg(const QString& path, int side) {
    QImage image(side, side, QImage::Format_RGB888);
    if (image.isNull()) return false;
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            line[3 * x] = uchar((x * 7 + y) >> 6);
            line[3 * x + 1] = uchar((y * 5) >> 6);
            line[3 * x + 2] = uchar(((x ^ y) & 0x3F) + 96);
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(70);
    writer.setProgressiveScanWrite(true);
    return writer.write(image);
}

// A shown window, the preferences and the asset folder of a shop whose logo is `logo.jpg`.
struct Till {
    TempDir dir;
    QString logo = dir.file(QStringLiteral("logo.jpg"));
    ReceiptAssetLocator assets{{dir.path()}, {dir.path()}};
    std::shared_ptr<PreferencesStore> prefs =
        std::make_shared<PreferencesStore>(dir.file(QStringLiteral("preferences.json")));
    ProviderContainer container{
        {printEnvironmentProvider.overrideWithValue({nullptr, nullptr, &assets, nullptr}),
         preferencesStoreProvider.overrideWith([this](Ref&) { return prefs; })}};
    QWidget window;
    bool ready = false;

    Till() {
        ready = writeProgressiveJpeg(logo, kLogoSide);
        window.resize(900, 700);
        window.show();
    }
};

struct Sale {
    double longestStretchMs = 0;
    double peakMiB = 0;
    double logoShownMs = 0;
    bool readAtOpen = false;  // the logo's copy was there when the sheet opened
    bool ok = true;
};

// One sale's sheet: opened, painted, its logo shown when it has one, and closed.
Sale sheetOfASale(Till& till, bool withLogo) {
    ReceiptData receipt = sampleReceipt();
    receipt.business.logo =
        withLogo ? std::optional<QString>(QStringLiteral("logo.jpg")) : std::nullopt;
    const QString file = QFileInfo(till.logo).canonicalFilePath();
    const auto logoRead = [&] { return fittedPicturePixmap(file, QSize(8, 8)).ready; };
    Sale sale;
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    StallMeter meter;
    const QFuture<void> closed =
        showSaleReceiptSheet(&till.window, till.container, receipt, QStringLiteral("TM-T1-00042"));
    auto* sheet = till.window.findChild<SaleReceiptSheet*>(QStringLiteral("receiptSheet"));
    if (!sheet) return {.ok = false};
    sheet->repaint();
    // The same steps without a logo, whose copy counts as there at once.
    sale.readAtOpen = !withLogo || logoRead();
    // Once read, the logo's tile is repainted by the events handled here.
    if (!pumpUntil([&] { return !withLogo || logoRead(); })) sale.ok = false;
    sale.logoShownMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sheet->close();
    pumpUntil([&] { return closed.isFinished(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sale.longestStretchMs = double(meter.longestMs());
    sale.peakMiB = peakMiB();
    return sale;
}

void BM_SaleSheetWithLargeProgressiveLogo(benchmark::State& state) {
    Till till;
    if (!till.ready) {
        state.SkipWithError("the logo could not be written");
        return;
    }
    if (!resetPeak()) {
        state.SkipWithError("the kernel keeps no peak memory that can be reset");
        return;
    }
    // The first sheet of the process builds what every later one reuses (styles, fonts): not
    // counted on either side.
    if (!sheetOfASale(till, false).ok) {
        state.SkipWithError("the sheet never showed");
        return;
    }
    std::vector<Sale> withLogo, floor;
    int turn = 0;
    for (auto _ : state) {
        const auto run = [&](bool logo) {
            (logo ? withLogo : floor).push_back(sheetOfASale(till, logo));
            return (logo ? withLogo : floor).back().ok;
        };
        bool ok = turn % 2 ? run(false) && run(true) : run(true) && run(false);
        if (!ok) {
            state.SkipWithError("the sheet never showed");
            break;
        }
        state.SetIterationTime(withLogo.back().longestStretchMs / 1e3);
        ++turn;
    }
    if (withLogo.size() < 2 || floor.empty()) return;
    const Sale& first = withLogo.front();
    std::vector<double> laterStretch, laterPeak, floorStretch, floorPeak;
    int laterReadAgain = 0;
    for (size_t i = 1; i < withLogo.size(); ++i) {
        laterStretch.push_back(withLogo[i].longestStretchMs);
        laterPeak.push_back(withLogo[i].peakMiB);
        if (!withLogo[i].readAtOpen) ++laterReadAgain;
    }
    for (const Sale& s : floor) {
        floorStretch.push_back(s.longestStretchMs);
        floorPeak.push_back(s.peakMiB);
    }
    const auto most = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    };
    state.counters["first_sale_stretch_ms"] = first.longestStretchMs;
    state.counters["first_sale_logo_shown_ms"] = first.logoShownMs;
    state.counters["first_sale_peak_MiB"] = first.peakMiB;
    state.counters["later_sales_stretch_ms_max"] = most(laterStretch);
    state.counters["later_sales_stretch_ms_median"] = paired_timing::medianOf(laterStretch);
    state.counters["later_sales_peak_MiB_max"] = most(laterPeak);
    state.counters["later_sales_logo_read_again"] = laterReadAgain;
    state.counters["floor_stretch_ms_max"] = most(floorStretch);
    state.counters["floor_peak_MiB_max"] = most(floorPeak);
    state.counters["floor_stretch_ms_median"] = paired_timing::medianOf(floorStretch);
}
BENCHMARK(BM_SaleSheetWithLargeProgressiveLogo)
    ->Iterations(kSales)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
