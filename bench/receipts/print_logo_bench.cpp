// Prints of one sale after another whose business logo is a 4,096 x 4,096 baseline JPEG (the
// most pixels the logo's size guard takes), beside their floor: the same print with no logo, in
// turns. Two prints: the thermal receipt to a printer on loopback (its logo read, trimmed,
// resized and greyed) and the PDF receipt handed to the share (its logo decoded and fitted). For
// each: the longest stretch the screen's thread went without serving a 5 ms timer from the press
// until the job was sent. Each turn's first print reads a fresh copy of the logo file; the next
// print of the same file draws the picture kept. `logo_read_ms` is how long reading the logo
// takes on its own, which is what a print held the screen's thread for when it read the logo
// there.
//
// TALLYMAR_TEST_TMPDIR chooses the folder the logo is written to (run it on disk: /var/tmp).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "../perf/bench_waits.h"
#include "../perf/paired_timing.h"
#include "../perf/stall_meter.h"
#include "core/printing/escpos_receipt_writer.h"
#include "core/providers/preferences_store_provider.h"
#include "core/services/share_service.h"
#include "core/storage/preferences_store.h"
#include "shared/print_orchestration.h"
#include "support/sample_receipts.h"
#include "support/temp_dir.h"
#include "ui/receipt_templates/receipt_pdf_document.h"

namespace {

constexpr int kLogoSide = 4'096;
constexpr int kSales = 8;

QByteArray largeLogo() {
    QImage image(kLogoSide, kLogoSide, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.fillRect(kLogoSide / 5, kLogoSide / 3, kLogoSide * 3 / 5, kLogoSide / 3, Qt::black);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return out;
}

// Keeps the count of what it was handed; the desktop's one opens a save dialog.
struct CountingShare : ShareService {
    int shared = 0;
    QString shareFile(QWidget*, const QByteArray&, const QString&, const QString&, const QString&,
                      const QRect&) override {
        ++shared;
        return {};
    }
};

// A shown window, the preferences, the asset folder, a printer on loopback that reads every
// byte and closes when the till does, and a share that counts.
struct Till {
    TempDir dir;
    QByteArray logo = largeLogo();
    ReceiptAssetLocator assets{{dir.path()}, {dir.path()}};
    CountingShare share;
    PrinterTransports transports;
    QTcpServer printer;
    qint64 received = 0;
    std::shared_ptr<PreferencesStore> prefs =
        std::make_shared<PreferencesStore>(dir.file(QStringLiteral("preferences.json")));
    ProviderContainer container{
        {printEnvironmentProvider.overrideWithValue({nullptr, &transports, &assets, &share}),
         preferencesStoreProvider.overrideWith([this](Ref&) { return prefs; })}};
    QWidget window;
    PrinterSettings network;
    bool ready = false;

    Till() {
        ready = printer.listen(QHostAddress::LocalHost);
        transports.network.port = printer.serverPort();
        QObject::connect(&printer, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = printer.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead,
                             [this, peer] { received += peer->readAll().size(); });
            QObject::connect(peer, &QTcpSocket::readChannelFinished, [this, peer] {
                received += peer->readAll().size();
                peer->disconnectFromHost();
                peer->deleteLater();
            });
        });
        network.networkIpAddress = QStringLiteral("127.0.0.1");
        network.paperSize = PrinterPaperSize::mm80;
        window.resize(900, 700);
        window.show();
    }

    // A copy of the logo under a name no print has read yet.
    QString freshLogo(int turn) {
        const QString name = QStringLiteral("logo-%1.jpg").arg(turn);
        QFile f(dir.file(name));
        ready = ready && f.open(QIODevice::WriteOnly) && f.write(logo) == logo.size();
        return name;
    }
};

enum class Print { thermal, pdf };

// The longest stall of the screen's thread from the press until the job was sent; negative
// when it was never sent.
double longestStallOfAPrint(Till& till, Print kind, const std::optional<QString>& logo) {
    ReceiptData receipt = sampleReceipt();
    receipt.business.logo = logo;
    StallMeter meter;
    bool sent = false;
    if (kind == Print::thermal) {
        const QFuture<ReceiptPrintResult> f = printReceiptWithSelectedPrinterOrNotify(
            &till.window, till.container, receipt, till.network);
        sent = pumpUntil([&] { return f.isFinished(); }) && f.result().printed;
    } else {
        const int before = till.share.shared;
        const QFuture<void> f = shareReceiptPdfOrNotify(
            &till.window, till.container, QStringLiteral("r.pdf"), receipt, QStringLiteral("R"));
        sent = pumpUntil([&] { return f.isFinished(); }) && till.share.shared == before + 1;
    }
    return sent ? double(meter.longestMs()) : -1;
}

double mostOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_PrintWithLargeLogo(benchmark::State& state) {
    const Print kind = Print(state.range(0));
    Till till;
    if (!till.ready) {
        state.SkipWithError("no loopback printer");
        return;
    }
    // The first print of the process builds what every later one reuses (fonts, the first
    // connection): not counted on either side.
    if (longestStallOfAPrint(till, kind, std::nullopt) < 0) {
        state.SkipWithError("the print never went out");
        return;
    }
    std::vector<double> read, kept, floor;
    int turn = 0;
    for (auto _ : state) {
        const QString logo = till.freshLogo(turn);
        const auto withLogo = [&] {
            read.push_back(longestStallOfAPrint(till, kind, logo));
            kept.push_back(longestStallOfAPrint(till, kind, logo));
        };
        const auto plain = [&] { floor.push_back(longestStallOfAPrint(till, kind, std::nullopt)); };
        if (turn % 2) {
            plain();
            withLogo();
        } else {
            withLogo();
            plain();
        }
        if (!till.ready || read.back() < 0 || kept.back() < 0 || floor.back() < 0) {
            state.SkipWithError("a print never went out");
            return;
        }
        state.SetIterationTime(read.back() / 1e3);
        ++turn;
    }
    // The logo's read alone, on this thread, as a print did it before it was moved aside.
    const QString file = till.dir.file(till.freshLogo(turn));
    const double readMs =
        paired_timing::secondsOf([&] {
            if (kind == Print::thermal)
                benchmark::DoNotOptimize(readEscPosLogo(file, till.network.paperSize));
            else
                benchmark::DoNotOptimize(readReceiptPdfLogo(file, ReceiptTemplate::classic));
        }) *
        1e3;
    state.counters["logo_read_ms"] = readMs;
    state.counters["first_print_stall_ms_max"] = mostOf(read);
    state.counters["first_print_stall_ms_median"] = paired_timing::medianOf(read);
    state.counters["kept_print_stall_ms_max"] = mostOf(kept);
    state.counters["floor_stall_ms_max"] = mostOf(floor);
    state.counters["floor_stall_ms_median"] = paired_timing::medianOf(floor);
}
BENCHMARK(BM_PrintWithLargeLogo)
    ->ArgName("pdf")
    ->DenseRange(0, 1)
    ->Iterations(kSales)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
