#include <QBuffer>
#include <QDir>
#include <QImageReader>

#include "catalogue_fixture.h"
#include "core/assets/product_image_storage.h"
#include "features/products/presentation/barcode_scanner_screen.h"
#include "support/ui/picture_files.h"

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

// A picked or camera picture is sized from its header before it is decoded: past the pixel
// count or the ratio of the size guard it is refused and nothing is stored, however small the
// file.
TEST(ProductImageStorage, APictureOfAbsurdSizeIsRefusedBeforeItIsDecoded) {
    using namespace picture_files;
    TempDir dir;
    const QDir support(dir.path());
    const struct {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        {"60000 x 60000 declared", pngDeclaring(60000, 60000)},
        {"20000 x 20000, header only", pngDeclaring(20000, 20000, true)},
        {"5000 x 5000", png(5000, 5000)},
        {"1 x 3000", png(1, 3000)},
        {"3000 x 100", png(3000, 100)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compressProductImage(c.bytes), std::nullopt);
        const QString file = dir.file("picked.png");
        ASSERT_TRUE(write(file, c.bytes));
        EXPECT_EQ(persistProductImageNow(file, support), std::nullopt);
    }
    EXPECT_TRUE(QDir(support.filePath("product_images")).entryList(QDir::Files).isEmpty());
    // Within the guard: 4096 x 4096, and 20 to 1.
    for (const QSize size : {QSize(4096, 4096), QSize(2000, 100)}) {
        const std::optional<QByteArray> kept =
            compressProductImage(png(size.width(), size.height()));
        ASSERT_TRUE(kept) << size.width() << "x" << size.height();
    }
}
