/*
 * Tests how the barcode scanner chooses a code and reports a cancelled scan, and how picked
 * pictures become stored JPEGs or are refused. The storage tests write a file into a fresh
 * temporary folder, pass its path to persistProductImageNow, then open the stored file or list
 * product_images, so that the return value and what is left on disk are both checked. A refusal
 * takes several forms: nullopt, an exception, an empty logo path or a null decoded image.
 */
#include <QBuffer>
#include <QDir>
#include <QImageReader>

#include "catalogue_fixture.h"
#include "core/assets/business_logo_storage.h"
#include "core/assets/image_codec.h"
#include "core/assets/logo_image_guard.h"
#include "core/assets/product_image_storage.h"
#include "features/products/presentation/barcode_scanner_screen.h"
#include "support/ui/picture_files.h"

TEST(BarcodeScanner, TakesTheFirstUsableTrimmedCode) {
    using S = BarcodeScannerScreen;
    // Blanks trim to nothing, so the search goes on to the next pair, and " 123 " comes back as
    // "123".
    EXPECT_EQ(S::firstCode({{QString("  "), std::nullopt}, {QString(" 123 "), std::nullopt}}),
              QString("123"));
    // The second text of a pair stands in when the first is missing.
    EXPECT_EQ(S::firstCode({{std::nullopt, QString("disp")}}), QString("disp"));
    EXPECT_EQ(S::firstCode({{std::nullopt, std::nullopt}}), std::nullopt);
    EXPECT_EQ(S::firstCode({}), std::nullopt);
}

TEST(BarcodeScanner, WithoutACameraThePageShowsTheScannersErrorAndReturnsNothing) {
    // Keeps every call of the callback, so one call with nullopt can be told from no call at all.
    std::vector<std::optional<QString>> results;
    QWidget host;
    host.resize(600, 800);
    host.show();
    openBarcodeScanner(AppTheme::light(), &host, {},
                       [&](const std::optional<QString>& code) { results.push_back(code); });
    auto* page = host.findChild<BarcodeScannerScreen*>();
    ASSERT_NE(page, nullptr);
    // The error arrives through the event loop, and only on a machine without a camera.
    EXPECT_TRUE(pumpUntil([&] { return !page->errorText().isEmpty(); }));
    EXPECT_EQ(page->errorText(), "No camera is available on this device.");
    page->closeButton()->click();
    // Deferred deletes run only when asked for by type. Running them here, while results is alive,
    // also counts a callback made on destruction.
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
    // The longer side goes to 1200 and the other follows: 3000 x 2000 is scaled by 0.4 to 1200 x
    // 800. 800 x 600 is already within 1200 and is not enlarged.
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
    // 1 * 1200 / 100000 is 0.012, which would round to a side of zero and so to a null image; the
    // result is held at 1.
    EXPECT_EQ(scaledProductImageDimension(1, 100000), 1);
    QFile junk(dir.file("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(300000, 'x'));
    junk.close();
    // The cases above have left files here, so a refusal must show as an unchanged count, not as
    // an empty folder.
    const int before = int(QDir(support.filePath("product_images")).entryList(QDir::Files).size());
    EXPECT_EQ(persistProductImageNow(junk.fileName(), support), std::nullopt);
    EXPECT_EQ(QDir(support.filePath("product_images")).entryList(QDir::Files).size(), before);
    // A file that cannot be read throws, while unusable content gives nullopt; a caller has to
    // handle both.
    EXPECT_THROW(persistProductImageNow(dir.file("missing.png"), support), StateError);
}

// A picked or camera picture is sized from its header before it is decoded: past the ratio of
// the size guard it is refused, past what can be decoded within bounds it is refused as too
// large, naming its size; nothing is stored either way, however small the file.
TEST(ProductImageStorage, APictureOfAbsurdSizeIsRefusedBeforeItIsDecoded) {
    using namespace picture_files;
    TempDir dir;
    const QDir support(dir.path());
    const struct {
        const char* what;
        QByteArray bytes;
        QSize tooLarge;  // invalid: refused without a size to name
    } refused[] = {
        {"100000 x 100000 declared", pngDeclaring(100000, 100000), QSize(100000, 100000)},
        {"20000 x 20000", pngDeclaring(20000, 20000), QSize(20000, 20000)},
        // Its size cannot even be read: no picture.
        {"20000 x 20000, header only", pngDeclaring(20000, 20000, true), QSize()},
        // A PNG is decoded whole: past 4096 x 4096 pixels it does not fit.
        {"5000 x 5000", png(5000, 5000), QSize(5000, 5000)},
        {"1 x 3000", png(1, 3000), QSize()},
        {"3000 x 100", png(3000, 100), QSize()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const QString file = dir.file("picked.png");
        ASSERT_TRUE(write(file, c.bytes));
        // A valid size expects PictureTooLarge carrying the declared size; an invalid one expects
        // nullopt, from the bytes and from the file alike.
        if (c.tooLarge.isValid()) {
            try {
                persistProductImageNow(file, support);
                ADD_FAILURE() << "not refused";
            } catch (const PictureTooLarge& e) {
                EXPECT_EQ(e.size(), c.tooLarge);
            }
        } else {
            EXPECT_EQ(compressProductImage(c.bytes), std::nullopt);
            EXPECT_EQ(persistProductImageNow(file, support), std::nullopt);
        }
    }
    EXPECT_TRUE(QDir(support.filePath("product_images")).entryList(QDir::Files).isEmpty());
    // Within the guard: 4096 x 4096, and 20 to 1.
    for (const QSize size : {QSize(4096, 4096), QSize(2000, 100)}) {
        const std::optional<QByteArray> kept =
            compressProductImage(png(size.width(), size.height()));
        ASSERT_TRUE(kept) << size.width() << "x" << size.height();
    }
}

// Camera photos of 24 and 50 megapixels are decoded scaled straight to the stored size.
TEST(ProductImageStorage, ACameraPhotoIsStoredAtTwelveHundredPixels) {
    TempDir dir;
    const QDir support(dir.path());
    // 6120 x 8160 is scaled by 1200 / 8160, and 6120 * 1200 / 8160 is 900.
    for (const auto& [in, out] : {std::pair{QSize(6000, 4000), QSize(1200, 800)},
                                  std::pair{QSize(6120, 8160), QSize(900, 1200)}}) {
        SCOPED_TRACE(in.width());
        const QString file = dir.file("photo.jpg");
        ASSERT_TRUE(picture_files::write(file, picture_files::jpeg(in.width(), in.height())));
        const std::optional<QString> stored = persistProductImageNow(file, support);
        ASSERT_TRUE(stored);
        QImageReader reader(support.filePath(*stored));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), out);
        // The size comes from the header alone; a pixel shows that the picture itself was decoded.
        // JPEG is lossy, hence bounds instead of an exact colour.
        const QColor centre = reader.read().pixelColor(out.width() / 2, out.height() / 2);
        EXPECT_GT(centre.red(), 240);
        EXPECT_LT(centre.green(), 16);
    }
}

// A vector picture is never drawn, whatever its file is called: picked or photographed it is
// not stored, downloaded it is refused, uploaded it is not decoded.
TEST(ProductImageStorage, AVectorPictureIsRefusedWhateverItsName) {
    TempDir dir;
    const QDir support(dir.path());
    const QByteArray svg = picture_files::svg();
    for (const char* name : {"picked.png", "picked.jpg", "picked.svg"}) {
        SCOPED_TRACE(name);
        const QString file = dir.file(name);
        ASSERT_TRUE(picture_files::write(file, svg));
        EXPECT_EQ(persistProductImageNow(file, support), std::nullopt);
        // The logo storage reports a refusal as an empty path, not as nullopt.
        EXPECT_EQ(persistBusinessLogoNow(file, support), QString());
    }
    EXPECT_TRUE(QDir(support.filePath("product_images")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(support.filePath("business_logos")).entryList(QDir::Files).isEmpty());
    // The remaining routes take bytes without a file name. The guard returns a value when it
    // refuses, the decoders a null image.
    EXPECT_TRUE(imageHeaderRefusal(svg, QStringLiteral("product image")).has_value());
    EXPECT_TRUE(decodeImageBytes(svg, false).isNull());
    EXPECT_TRUE(decodeLogoImage(svg).isNull());
}
