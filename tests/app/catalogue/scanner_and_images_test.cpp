#include <QBuffer>
#include <QDir>
#include <QImageReader>

#include "catalogue_fixture.h"
#include "core/assets/product_image_storage.h"
#include "features/products/presentation/barcode_scanner_screen.h"

TEST(BarcodeScanner, TakesTheFirstUsableTrimmedCode) {
    using S = BarcodeScannerScreen;
    EXPECT_EQ(S::firstCode({{QString("  "), std::nullopt}, {QString(" 123 "), std::nullopt}}),
              QString("123"));
    EXPECT_EQ(S::firstCode({{std::nullopt, QString("disp")}}), QString("disp"));
    EXPECT_EQ(S::firstCode({{std::nullopt, std::nullopt}}), std::nullopt);
    EXPECT_EQ(S::firstCode({}), std::nullopt);
}

TEST(BarcodeScanner, WithoutACameraThePageShowsTheScannersErrorAndReturnsNothing) {
    std::vector<std::optional<QString>> results;
    QWidget host;
    host.resize(600, 800);
    host.show();
    openBarcodeScanner(AppTheme::light(), &host, {},
                       [&](const std::optional<QString>& code) { results.push_back(code); });
    auto* page = host.findChild<BarcodeScannerScreen*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !page->errorText().isEmpty(); }));
    EXPECT_EQ(page->errorText(), "No camera is available on this device.");
    page->closeButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::nullopt);
}

TEST(ProductImageStorage, ScalesTheLongerSideToTwelveHundredAndRefusesNonImages) {
    struct Case {
        QSize in, out;
    };
    TempDir dir;
    const QDir support(dir.path());
    for (const Case& c : {Case{{3000, 2000}, {1200, 800}}, Case{{1000, 3000}, {400, 1200}},
                          Case{{800, 600}, {800, 600}}}) {
        QImage image(c.in, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30, 128));
        const QString file = dir.file("in.png");
        ASSERT_TRUE(image.save(file));
        const std::optional<QString> stored = persistProductImageNow(file, support);
        ASSERT_TRUE(stored);
        QImageReader reader(support.filePath(*stored));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), c.out) << c.in.width() << "x" << c.in.height();
    }
    EXPECT_EQ(scaledProductImageDimension(1, 100000), 1);
    QFile junk(dir.file("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(300000, 'x'));
    junk.close();
    const int before = int(QDir(support.filePath("product_images")).entryList(QDir::Files).size());
    EXPECT_EQ(persistProductImageNow(junk.fileName(), support), std::nullopt);
    EXPECT_EQ(QDir(support.filePath("product_images")).entryList(QDir::Files).size(), before);
    EXPECT_THROW(persistProductImageNow(dir.file("missing.png"), support), StateError);
}

TEST(ProductImageStorage, AnImagePastTheDecodersLimitIsRefused) {
    // A PNG header claiming 60000 x 60000 pixels: far beyond what the reader will allocate.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // IHDR's width and height sit at bytes 16..23, its checksum at 29..32.
    auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, 60000);
    put(20, 60000);
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, crc ^ 0xFFFFFFFFu);
    EXPECT_EQ(compressProductImage(bytes), std::nullopt);
}
