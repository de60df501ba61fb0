// The peak memory of reading a picture from outside through each of the app's roads, each in a
// process of its own: a card's copy of a stored picture, four cards' at once, a picked product
// image and logo, and the upload's re-encoding; the download guard decodes nothing and is timed
// too. The pictures are 14,000 x 14,000 progressive JPEGs of one colour (small on disk, every
// coefficient held by a decoder that reads them), a 12-megapixel and a 50-megapixel progressive
// photo; each beside its floor, the same picture as a baseline JPEG read the same way, and the
// process's memory before the read. Figures in MiB, with the load at the time.
//
//   bench_picture_memory [--cases card,picker,...]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>

#include "../perf/bench_waits.h"
#include "../perf/process_figures.h"
#include "core/assets/business_logo_storage.h"
#include "core/assets/image_codec.h"
#include "core/assets/logo_image_guard.h"
#include "core/assets/product_image_pixmap.h"
#include "core/assets/product_image_storage.h"
#include "core/sync/sync_asset_encoder.h"

namespace {

// One program plays two parts. Started plainly, main goes to runTable, which writes the pictures
// to a temporary folder and then starts this same executable once for each pair of road and
// picture. Started with --case, it goes to runCase, which sends one file through one entry of
// roads() and prints a RESULT line that the parent turns into a table row. The processes are
// separate because a peak does not fall when memory is freed, so a second read in the same process
// could hide behind the first.
struct Picture {
    const char* name;
    int width, height;
    bool progressive, grey;
};

// Each progressive picture is followed by its baseline twin of the same size and colour, so a row
// and its floor print one below the other. runTable finds a picture's name by its index here, so
// files must be written in this order.
const Picture kPictures[] = {
    {"14000x14000 progressive colour", 14000, 14000, true, false},
    {"14000x14000 baseline colour (floor)", 14000, 14000, false, false},
    {"14000x14000 progressive grey", 14000, 14000, true, true},
    {"14000x14000 baseline grey (floor)", 14000, 14000, false, true},
    {"8660x5773 progressive (50 MP)", 8660, 5773, true, false},
    {"8660x5773 baseline (floor)", 8660, 5773, false, false},
    {"4000x3000 progressive (12 MP)", 4000, 3000, true, false},
    {"4000x3000 baseline (floor)", 4000, 3000, false, false},
};

bool writePicture(const Picture& p, const QString& file) {
    // As RGB888 the largest picture takes 14,000 x 14,000 x 3 = 588,000,000 bytes, about 561 MiB,
    // until it is written. The parent pays for that, so it stays out of the children's figures.
    QImage image(p.width, p.height, p.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    image.fill(QColor(200, 40, 40));
    QImageWriter writer(file, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(p.progressive);
    return writer.write(image);
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each road: what it answers for the picture at `file` ("stored", "refused: ...").
using Road = std::function<QString(const QString& file, const QDir& scratch)>;

QString cards(const QStringList& files) {
    // Asks for every picture before waiting for any, so four cards' reads can overlap; the results
    // are dropped and asked for again below.
    for (const QString& f : files) (void)productImagePixmap(f, QSize(200, 150));
    const bool ready = pumpUntil(
        [&] {
            for (const QString& f : files)
                if (!productImagePixmap(f, QSize(200, 150)).ready) return false;
            return true;
        },
        std::chrono::minutes(10));
    if (!ready) return QStringLiteral("not read in time");
    int shown = 0;
    // Being ready is not enough to count as shown: with one null pixmap among four files the
    // answer is "3 of 4 shown".
    for (const QString& f : files) shown += !productImagePixmap(f, QSize(200, 150)).pixmap.isNull();
    return QStringLiteral("%1 of %2 shown").arg(shown).arg(files.size());
}

const std::map<QString, Road>& roads() {
    // The map sorts by name, so the table runs from card and download-guard to upload, whatever
    // the order written here.
    static const std::map<QString, Road> all = {
        {"card", [](const QString& file, const QDir&) { return cards({file}); }},
        {"four-cards",
         [](const QString& file, const QDir& scratch) {
             QStringList files;
             // Four copies under different names, so that cards() asks for four files and not for
             // one file four times.
             for (int i = 0; i < 4; ++i) {
                 const QString copy = scratch.filePath(QStringLiteral("copy-%1.jpg").arg(i));
                 QFile::copy(file, copy);
                 files << copy;
             }
             return cards(files);
         }},
        {"picker",
         [](const QString& file, const QDir& scratch) {
             try {
                 // A refusal or a picture too large is an answer like any other: the child still
                 // exits with 0 and its row keeps its figures.
                 return persistProductImageNow(file, scratch) ? QStringLiteral("stored")
                                                              : QStringLiteral("refused");
             } catch (const PictureTooLarge& e) {
                 return QStringLiteral("too large %1x%2")
                     .arg(e.size().width())
                     .arg(e.size().height());
             }
         }},
        {"logo",
         [](const QString& file, const QDir& scratch) {
             try {
                 return persistBusinessLogoNow(file, scratch).isEmpty() ? QStringLiteral("refused")
                                                                        : QStringLiteral("stored");
             } catch (const PictureTooLarge& e) {
                 return QStringLiteral("too large %1x%2")
                     .arg(e.size().width())
                     .arg(e.size().height());
             }
         }},
        {"download-guard",
         [](const QString& file, const QDir&) {
             // The whole file is loaded before the check, so its compressed bytes are part of this
             // road's time and memory.
             return imageHeaderRefusal(readAll(file), QStringLiteral("product image"))
                        ? QStringLiteral("refused")
                        : QStringLiteral("stored");
         }},
        {"upload",
         [](const QString& file, const QDir&) {
             try {
                 const PreparedSyncAsset prepared =
                     prepareSyncAssetUploadBytes(readAll(file), file);
                 return QStringLiteral("sent %1 KiB").arg(prepared.bytes.size() / 1024);
             } catch (const SyncAssetTooLargeException&) {
                 return QStringLiteral("not sent");
             }
         }},
    };
    return all;
}

// In the child: reads `file` through `road`, prints "RESULT <seconds> <peak KiB> <before KiB>
// <answer>".
int runCase(const QString& road, const QString& file) {
    const auto found = roads().find(road);
    if (found == roads().end()) return 2;
    // Made beside the picture, so what a road stores lands in the folder the parent chose; it is
    // removed when the case ends.
    QTemporaryDir scratch(QFileInfo(file).absolutePath() + QStringLiteral("/scratch-XXXXXX"));
    // Taken before the road runs, as the "idle" column. The later figure is a peak too, so a road
    // that needs no more than startup did shows two equal numbers.
    const long before = peakKb();
    QElapsedTimer timer;
    timer.start();
    const QString answer = found->second(file, QDir(scratch.path()));
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("RESULT %.3f %ld %ld %s\n", seconds, peakKb(), before, qPrintable(answer));
    return 0;
}

int runTable(const QStringList& chosen) {
    const QString base = qEnvironmentVariable("TALLYMAR_TEST_TMPDIR", QStringLiteral("/var/tmp"));
    QTemporaryDir dir(base + QStringLiteral("/picture-memory-XXXXXX"));
    std::printf("files: %s; load before: %s\n", qPrintable(dir.path()), qPrintable(loadAverage()));
    QStringList files;
    for (const Picture& p : kPictures) {
        const QString file = dir.filePath(QStringLiteral("%1.jpg").arg(files.size()));
        if (!writePicture(p, file)) {
            std::printf("could not write %s\n", p.name);
            return 1;
        }
        files << file;
        std::printf("%-38s %8lld KiB on disk\n", p.name, QFileInfo(file).size() / 1024);
    }
    std::printf("\n%-15s %-38s %8s %9s %9s  %s\n", "road", "picture", "seconds", "peak MiB",
                "idle MiB", "answer");
    // The last group takes the rest of the line, so an answer with spaces such as "4 of 4 shown"
    // stays whole. The pattern must change together with the printf in runCase.
    static const QRegularExpression pattern(
        QStringLiteral("RESULT ([0-9.]+) ([0-9]+) ([0-9]+) (.*)"));
    for (const auto& [road, run] : roads()) {
        if (!chosen.isEmpty() && !chosen.contains(road)) continue;
        for (int i = 0; i < files.size(); ++i) {
            QProcess child;
            // Errors go straight to the parent's own error stream, which leaves standard output
            // for the RESULT line.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--case"), road, files[i]});
            // Waits without a limit, and so runs one child at a time; two at once would disturb
            // each other's seconds.
            child.waitForFinished(-1);
            const QRegularExpressionMatch m =
                pattern.match(QString::fromUtf8(child.readAllStandardOutput()).trimmed());
            // A failed case costs only its own row, and the table goes on with the next picture.
            if (child.exitCode() != 0 || !m.hasMatch()) {
                std::printf("%-15s %-38s failed (exit %d)\n", qPrintable(road), kPictures[i].name,
                            child.exitCode());
                continue;
            }
            std::printf("%-15s %-38s %8.2f %9.0f %9.0f  %s\n", qPrintable(road), kPictures[i].name,
                        m.captured(1).toDouble(), m.captured(2).toDouble() / 1024,
                        m.captured(3).toDouble() / 1024, qPrintable(m.captured(4)));
            // Shows each row as soon as it is measured, even when the output goes to a pipe or
            // file.
            std::fflush(stdout);
        }
    }
    std::printf("\nload after: %s\n", qPrintable(loadAverage()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is built, which picks its platform then. A value already
    // set is kept, and the children inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Four arguments are the program, --case, the road and the file, as runTable passes them.
    if (args.size() == 4 && args[1] == QLatin1String("--case")) return runCase(args[2], args[3]);
    QStringList chosen;
    // With any other arguments the list stays empty, which runTable takes as every road.
    if (args.size() == 3 && args[1] == QLatin1String("--cases"))
        chosen = args[2].split(QLatin1Char(','));
    return runTable(chosen);
}
