#include <QDir>
#include <QImageReader>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "catalogue_fixture.h"
#include "core/assets/asset_file_io.h"
#include "core/assets/business_logo_storage.h"
#include "core/assets/image_codec.h"
#include "core/assets/jpeg_frame.h"
#include "core/assets/logo_image_guard.h"
#include "core/assets/product_image_storage.h"
#include "support/ui/picture_files.h"

using namespace picture_files;

namespace {

// A small progressive JPEG that declares 14,000 x 14,000 pixels: its decoder would hold the
// coefficients of all of them (588 MB in colour, 392 MB in grey) at whatever size it reads.
QByteArray hugeProgressive(bool grey = false) {
    return jpegDeclaring(progressiveJpeg(64, 64, grey), 14000, 14000);
}

QByteArray segment(quint8 marker, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    return QByteArray(1, char(0xFF)) + char(marker) + char(length >> 8) + char(length & 0xFF) +
           body;
}

const QByteArray kStart = QByteArray::fromHex("ffd8");
// A 16 x 16 frame of three components, the first at twice the resolution of the others.
QByteArray frame(quint8 marker, const char* hex = "08001000100301220002110103110100") {
    return segment(marker, QByteArray::fromHex(hex));
}
QByteArray scan(int components) {
    QByteArray body(1, char(components));
    for (int c = 1; c <= components; ++c) body += char(c) + QByteArray(1, char(0x00));
    return segment(0xDA, body + QByteArray::fromHex("003f00"));
}

// Where the first scan's marker of `jpeg` starts, found by its segments' lengths.
qsizetype firstScanAt(const QByteArray& jpeg) {
    for (qsizetype pos = 2; pos + 3 < jpeg.size();) {
        if (quint8(jpeg[pos + 1]) == 0xDA) return pos;
        pos += 2 + ((quint8(jpeg[pos + 2]) << 8) | quint8(jpeg[pos + 3]));
    }
    return -1;
}

// A picture read from memory that tells when its decoder starts on its pixels (past its first
// 8 KiB: the header is read before) and, when held, makes it wait there until released. Not a
// QBuffer, whose bytes a decoder may take without reading them.
class WatchedPicture : public QIODevice {
public:
    static constexpr qint64 kPixelsFrom = 8192;
    WatchedPicture(const QByteArray& bytes, bool held) : bytes_(bytes), held_(held) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return bytes_.size(); }
    std::atomic<bool> headerRead{false};
    std::atomic<bool> pixelsReached{false};
    std::atomic<bool> released{false};

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (pos() < kPixelsFrom) {
            headerRead = true;
        } else {
            pixelsReached = true;
            while (held_ && !released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const qint64 n = std::clamp<qint64>(bytes_.size() - pos(), 0, maxSize);
        std::memcpy(data, bytes_.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray bytes_;
    const bool held_;
};

}  // namespace

// Told from the markers alone: a progressive picture, and a sequential one whose first scan
// leaves components out, are held whole while they decode; a baseline one row by row.
TEST(JpegFrame, TellsAPictureHeldWholeFromOneReadRowByRow) {
    const struct {
        const char* what;
        QByteArray bytes;
        QSize size;
        bool holdsWhole;
        int components;
    } cases[] = {
        {"baseline", jpeg(640, 480), {640, 480}, false, 3},
        {"progressive", progressiveJpeg(640, 480), {640, 480}, true, 3},
        {"progressive grey", progressiveJpeg(640, 480, true), {640, 480}, true, 1},
        {"progressive declaring 14000 x 14000", hugeProgressive(), {14000, 14000}, true, 3},
        {"sequential, all components in the first scan",
         kStart + frame(0xC0) + scan(3),
         {16, 16},
         false,
         3},
        {"sequential, one component a scan", kStart + frame(0xC0) + scan(1), {16, 16}, true, 3},
        {"arithmetic progressive", kStart + frame(0xCA) + scan(3), {16, 16}, true, 3},
        {"lossless", kStart + frame(0xC3) + scan(3), {16, 16}, true, 3},
        {"after fill bytes, comments and restart markers",
         kStart + QByteArray::fromHex("ffffd0") + segment(0xFE, "note") + frame(0xC2) + scan(3),
         {16, 16},
         true,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<JpegFrame> read = readJpegFrame(c.bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->size, c.size);
        EXPECT_EQ(read->holdsWholePicture, c.holdsWhole);
        EXPECT_EQ(int(read->components.size()), c.components);
        EXPECT_EQ(heldCoefficientBytes(*read) > 0, c.holdsWhole);
    }
    // 128 bytes a block of 8 x 8: colour with its two colour components at half resolution
    // holds 3 bytes a pixel, grey 2.
    EXPECT_EQ(heldCoefficientBytes(*readJpegFrame(hugeProgressive())), 14000LL * 14000 * 3);
    EXPECT_EQ(heldCoefficientBytes(*readJpegFrame(hugeProgressive(true))), 14000LL * 14000 * 2);
    // Blocks are rounded up to whole units of each component's sampling.
    EXPECT_EQ(heldCoefficientBytes(*readJpegFrame(kStart + frame(0xC2) + scan(3))),
              (4 + 1 + 1) * 128);
}

// Outside bytes: a broken, cut or hostile header gives no frame, and none is read past the
// bytes given or loops.
TEST(JpegFrame, BrokenOrHostileHeadersGiveNoFrame) {
    const QByteArray sof = frame(0xC2);
    const QByteArray sos = scan(3);
    QByteArray manySegments = kStart;
    for (int i = 0; i < 1000; ++i) manySegments += segment(0xFE, QByteArray());
    const struct {
        const char* what;
        QByteArray bytes;
    } broken[] = {
        {"empty", QByteArray()},
        {"another format", encoded("png", 4, 4)},
        {"start of image only", kStart},
        {"a frame without a scan", kStart + sof},
        {"a scan before the frame", kStart + sos + sof},
        {"the end of the image before the frame", kStart + QByteArray::fromHex("ffd9") + sof + sos},
        {"a byte that starts no marker", kStart + "x" + sof + sos},
        {"a stuffed zero for a marker", kStart + QByteArray::fromHex("ff00") + sof + sos},
        {"a length below 2", kStart + QByteArray::fromHex("ffe00001") + sof + sos},
        {"a length past the end", kStart + QByteArray::fromHex("ffe0ffff") + "abc"},
        {"a frame shorter than its components", kStart + frame(0xC2, "080010001003012200") + sos},
        {"a frame shorter than its header", kStart + frame(0xC2, "08001000") + sos},
        {"no components", kStart +
                              frame(0xC2,
                                    "0800100010"
                                    "00") +
                              sos},
        {"five components",
         kStart + frame(0xC2, "080010001005011100021100031100041100051100") + sos},
        {"a sampling factor of 0", kStart + frame(0xC2, "08001000100301020002110103110100") + sos},
        {"a sampling factor of 5", kStart + frame(0xC2, "08001000100301510002110103110100") + sos},
        {"width 0", kStart + frame(0xC2, "08001000000301220002110103110100") + sos},
        {"height 0, set later", kStart + frame(0xC2, "08000000100301220002110103110100") + sos},
        {"two frames", kStart + sof + sof + sos},
        {"more segments than any picture has", manySegments + sof + sos},
    };
    for (const auto& c : broken) {
        EXPECT_FALSE(readJpegFrame(c.bytes).has_value()) << c.what;
    }

    // Every cut of a real header short of its first scan's component count.
    const QByteArray real = progressiveJpeg(32, 32);
    const qsizetype scanAt = firstScanAt(real);
    ASSERT_GT(scanAt, 0);
    for (qsizetype cut = 0; cut <= scanAt + 4; ++cut)
        EXPECT_FALSE(readJpegFrame(QByteArrayView(real).first(cut)).has_value()) << cut;
    EXPECT_TRUE(readJpegFrame(QByteArrayView(real).first(scanAt + 5)).has_value());

    // Damaged bytes anywhere in the header: whatever is read stays within what a frame holds.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = real.left(scanAt + 16);
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            damaged[qsizetype(random() % damaged.size())] = char(random() % 256);
        if (const std::optional<JpegFrame> read = readJpegFrame(damaged)) {
            EXPECT_FALSE(read->size.isEmpty());
            EXPECT_GE(read->components.size(), 1u);
            EXPECT_LE(read->components.size(), 4u);
        }
    }
}

// A progressive JPEG is counted at its full size, wherever it comes from: the 14,000 x 14,000
// one is refused as too large picked for a product or a logo, downloaded, stored before and read
// for a card, or read for an upload; a baseline one of that size is still read at an eighth.
TEST(ProductImageStorage, AProgressiveJpegIsCountedAtItsFullSize) {
    TempDir dir;
    const QDir support(dir.path());
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        const QByteArray bytes = hugeProgressive(grey);
        const QString file = dir.file("picked.jpg");
        ASSERT_TRUE(write(file, bytes));
        for (const bool logo : {false, true}) {
            try {
                if (logo)
                    persistBusinessLogoNow(file, support);
                else
                    persistProductImageNow(file, support);
                ADD_FAILURE() << (logo ? "logo" : "product image") << " not refused";
            } catch (const PictureTooLarge& e) {
                EXPECT_EQ(e.size(), QSize(14000, 14000));
            }
        }
        EXPECT_TRUE(imageHeaderRefusal(bytes, QStringLiteral("product image")).has_value());
        EXPECT_TRUE(logoHeaderRefusal(bytes).has_value());
        EXPECT_TRUE(readFittedLogo(file, QSize(512, 512)).isNull());
        EXPECT_TRUE(decodeImageBytes(bytes, false).isNull());
        EXPECT_TRUE(decodeLogoImage(bytes).isNull());
    }
    EXPECT_TRUE(QDir(support.filePath("product_images")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(support.filePath("business_logos")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(imageHeaderRefusal(jpegDeclaring(jpeg(64, 64), 14000, 14000),
                                    QStringLiteral("product image")));

    // Where the bound falls: a 48-megapixel progressive photo is taken, an 80-megapixel one not;
    // in grey, which holds a third less, 96 megapixels are taken.
    const QByteArray small = progressiveJpeg(64, 48);
    const QByteArray smallGrey = progressiveJpeg(64, 48, true);
    EXPECT_FALSE(imageHeaderRefusal(jpegDeclaring(small, 8000, 6000), "product image"));
    EXPECT_TRUE(imageHeaderRefusal(jpegDeclaring(small, 10000, 8000), "product image"));
    EXPECT_FALSE(imageHeaderRefusal(jpegDeclaring(smallGrey, 12000, 8000), "product image"));
    EXPECT_TRUE(imageHeaderRefusal(jpegDeclaring(smallGrey, 14000, 8000), "product image"));
}

// A 12-megapixel progressive photo, as phones write them, is still stored at 1,200 pixels.
TEST(ProductImageStorage, ATwelveMegapixelProgressivePhotoIsStoredAtTwelveHundredPixels) {
    TempDir dir;
    const QDir support(dir.path());
    const QString file = dir.file("IMG_0001.JPG");
    ASSERT_TRUE(write(file, progressiveJpeg(4000, 3000)));
    ASSERT_TRUE(readJpegFrame(readPickedFile(file))->holdsWholePicture);
    const std::optional<QString> stored = persistProductImageNow(file, support);
    ASSERT_TRUE(stored);
    QImageReader reader(support.filePath(*stored));
    EXPECT_EQ(reader.size(), QSize(1200, 900));
    const QColor centre = reader.read().pixelColor(600, 450);
    EXPECT_GT(centre.red(), 240);
    EXPECT_LT(centre.green(), 16);
}

// Every raster format the app names is read here: stored at its size (a product image as
// JPEG), and only those formats are offered by the file chooser.
TEST(ProductImageStorage, WebPTiffAndBmpArePickedAndStored) {
    TempDir dir;
    const QDir support(dir.path());
    for (const char* format : {"webp", "tiff", "bmp"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = encoded(format, 1600, 1000);
        ASSERT_FALSE(bytes.isEmpty()) << "no writer for " << format;
        const QString file = dir.file(QStringLiteral("picked.") + QLatin1String(format));
        ASSERT_TRUE(write(file, bytes));
        EXPECT_TRUE(isReadablePictureFile(file));
        const std::optional<QString> stored = persistProductImageNow(file, support);
        ASSERT_TRUE(stored);
        QImageReader reader(support.filePath(*stored));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), QSize(1200, 750));
        EXPECT_FALSE(persistBusinessLogoNow(file, support).isEmpty());
    }
    const QStringList patterns = readablePicturePatterns();
    for (const char* offered : {"*.jpg", "*.jpeg", "*.png", "*.webp", "*.tif", "*.tiff", "*.bmp"})
        EXPECT_TRUE(patterns.contains(QLatin1String(offered))) << offered;
    for (const char* refused : {"*.svg", "*.svgz", "*.gif", "*.ico"})
        EXPECT_FALSE(patterns.contains(QLatin1String(refused))) << refused;
    const QString vector = dir.file("vector.png");
    ASSERT_TRUE(write(vector, svg()));
    EXPECT_FALSE(isReadablePictureFile(vector));
    EXPECT_FALSE(isReadablePictureFile(dir.file("missing.png")));
}

// Two large decodes never run at once, whichever threads ask for them (the cards' two, a picked
// picture's): the second waits until the first is done. A small one does not wait.
TEST(ProductImageStorage, OneLargeDecodeRunsAtATime) {
    const QByteArray large = progressiveJpeg(4000, 3000);  // 36 MB of coefficients
    const QByteArray small = progressiveJpeg(1200, 900);
    ASSERT_GT(large.size(), 2 * WatchedPicture::kPixelsFrom);
    WatchedPicture first(large, true), second(large, false), third(small, false);
    std::atomic<int> shown{0};
    const auto decode = [&](WatchedPicture& picture) {
        return std::thread([&] {
            QImageReader reader(&picture);
            shown += !decodeGuardedImage(reader, QStringLiteral("product image")).isNull();
        });
    };
    std::thread a = decode(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.pixelsReached.load(); }, 60000));
    std::thread b = decode(second);
    std::thread c = decode(third);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.load() == 1; }, 60000)) << "the small one";
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.headerRead.load(); }, 60000));
    // Its header read, the second large one would be decoding by now were it not held back.
    QTest::qWait(300);
    EXPECT_FALSE(second.pixelsReached);
    first.released = true;
    a.join();
    b.join();
    c.join();
    EXPECT_TRUE(second.pixelsReached);
    EXPECT_EQ(shown.load(), 3);
}
