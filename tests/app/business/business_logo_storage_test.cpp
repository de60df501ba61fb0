#include "core/assets/business_logo_storage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include "core/assets/logo_image_guard.h"
#include "support/print_qstring.h"
#include "support/temp_dir.h"
#include "support/ui/picture_files.h"

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

QImage decoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

QImage filled(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(200, 40, 40, 120) : QColor(200, 40, 40));
    return image;
}

// Pixels that no encoder can squeeze much.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

}  // namespace

TEST(BusinessLogoStorage, LargeLogosAreScaledToTheirLongerSide) {
    const struct {
        const char* what;
        QImage image;
        const char* extension;
        const char* format;
    } cases[] = {
        {"no alpha", filled(3000, 2000, false), ".jpg", "jpeg"},
        {"alpha", filled(3000, 2000, true), ".png", "png"},
        {"portrait", filled(800, 2048, false), ".jpg", "jpeg"},
    };
    for (const auto& c : cases) {
        const CompressedLogo logo = compressBusinessLogoFile(encoded(c.image, "png"));
        EXPECT_EQ(logo.extension, c.extension) << c.what;
        QBuffer buffer;
        buffer.setData(logo.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(QImageReader(&buffer).format(), c.format) << c.what;
        const QImage back = decoded(logo.bytes);
        EXPECT_EQ(std::max(back.width(), back.height()), 1024) << c.what;
        EXPECT_NEAR(double(back.width()) / back.height(),
                    double(c.image.width()) / c.image.height(), 0.01)
            << c.what;
    }
}

TEST(BusinessLogoStorage, AnIncompressibleLogoIsBroughtWithinTheLimit) {
    const CompressedLogo logo = compressBusinessLogoFile(encoded(noise(1024, 1024), "png"));
    EXPECT_EQ(logo.extension, ".jpg");
    EXPECT_LE(logo.bytes.size(), kMaxLogoBytes);
    EXPECT_FALSE(decoded(logo.bytes).isNull());
}

// Scaling by the longer side alone would let a 1 x 1024 sliver through as it is; one side more
// than 20 times the other is no usable logo, nor is one past the guard's pixel count.
TEST(BusinessLogoStorage, ASliverOrAHugeLogoIsNoLogo) {
    const struct {
        QImage image;
        bool kept;
    } cases[] = {{filled(1, 1024, false), false},
                 {filled(3000, 100, true), false},
                 {filled(1000, 50, false), true},
                 {filled(50, 1000, true), true},
                 {filled(4096, 4096, false), true}};
    for (const auto& c : cases) {
        const CompressedLogo logo = compressBusinessLogoFile(encoded(c.image, "png"));
        EXPECT_EQ(logo.bytes.isEmpty(), !c.kept) << c.image.width() << "x" << c.image.height();
        if (c.kept) EXPECT_EQ(logo.extension, c.image.hasAlphaChannel() ? ".png" : ".jpg");
    }
    // A PNG is decoded whole: past 4096 x 4096 pixels it is refused as too large.
    EXPECT_THROW(compressBusinessLogoFile(encoded(filled(5000, 5000, false), "png")),
                 PictureTooLarge);
}

// What Qt cannot decode is no logo, small or large: a file that only declares a size, one
// whose pixels are far beyond what the reader allocates, one that is no image at all.
TEST(BusinessLogoStorage, FilesThatDoNotDecodeAreNoLogo) {
    using namespace picture_files;
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray(300000, 'x')},
        {"large text", QByteArray(600000, 'x')},
        {"20000 x 20000, header only", pngDeclaring(20000, 20000, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(compressBusinessLogoFile(c.bytes).bytes.isEmpty());
    }
    // A size no decoding here takes on is refused by name.
    EXPECT_THROW(compressBusinessLogoFile(pngDeclaring(20000, 20000)), PictureTooLarge);
}

// A picked file that is no usable logo is not stored: the path is empty, the folder stays as
// it was.
TEST(BusinessLogoStorage, PersistStoresNothingForAFileThatIsNoLogo) {
    TempDir dir;
    const QDir support(dir.file("support"));
    const QString picked = dir.file("declared.png");
    ASSERT_TRUE(picture_files::write(picked, picture_files::pngDeclaring(20000, 20000, true)));
    EXPECT_EQ(persistBusinessLogoNow(picked, support), QString());
    ASSERT_TRUE(picture_files::write(picked, picture_files::pngDeclaring(20000, 20000)));
    EXPECT_THROW(persistBusinessLogoNow(picked, support), PictureTooLarge);
    EXPECT_TRUE(QDir(support.filePath("business_logos")).entryList(QDir::Files).isEmpty());
}

TEST(BusinessLogoStorage, PersistWritesANewFileBelowTheSupportFolder) {
    TempDir dir;
    const QString picked = dir.file("picked.png");
    filled(200, 100, true).save(picked);
    const QDir support(dir.file("support"));
    const QString first = persistBusinessLogoNow(picked, support);
    const QString second = persistBusinessLogoNow(picked, support);
    EXPECT_TRUE(first.startsWith("business_logos" + QString(QDir::separator())))
        << first.toStdString();
    EXPECT_TRUE(first.endsWith(".png"));
    EXPECT_NE(first, second) << "every logo gets a name of its own";
    QFile stored(support.absoluteFilePath(first));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(decoded(stored.readAll()).size(), QSize(200, 100));

    try {
        persistBusinessLogoNow(dir.file("missing.png"), support);
        ADD_FAILURE() << "a missing file is an error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Could not read")) << e.what();
    }
}
