#include "shared/product_image_tile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include "core/assets/product_image_pixmap.h"
#include "core/utils/local_asset_paths.h"
#include "support/temp_dir.h"
#include "support/ui/picture_files.h"

namespace {

// A product image box over a support folder and a documents folder of its own.
class ProductImageTileTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedHome = qgetenv("HOME");
        savedData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", dir.path().toUtf8());
        qunsetenv("XDG_DATA_HOME");
        support = LocalAssetPaths::supportRoot();
        documents = LocalAssetPaths::documentsRoot();
        ASSERT_TRUE(support.mkpath(QStringLiteral("product_images")));
        ASSERT_TRUE(documents.mkpath(QStringLiteral("product_images")));
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        if (savedData.isEmpty()) {
            qunsetenv("XDG_DATA_HOME");
        } else {
            qputenv("XDG_DATA_HOME", savedData);
        }
    }
    static void writeImage(const QString& file, const QColor& colour) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file));
    }
    // Paints the value into a 120 x 90 box; what was shown and the colour at the centre.
    static std::pair<ProductImageShown, QColor> paint(const std::optional<QString>& value) {
        QImage canvas(120, 90, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        const ProductImageShown shown = paintProductImageTile(
            painter, QRectF(0, 0, 120, 90), value, AppIcon::inventory, QColor(Qt::black));
        painter.end();
        return {shown, canvas.pixelColor(60, 45)};
    }

    TempDir dir;
    QByteArray savedHome, savedData;
    QDir support, documents;
};

}  // namespace

TEST_F(ProductImageTileTest, ShowsTheStoredImageFromSupportThenDocumentsElseAnIcon) {
    writeImage(support.filePath(QStringLiteral("product_images/tea.png")), Qt::red);
    writeImage(documents.filePath(QStringLiteral("product_images/tea.png")), Qt::green);
    writeImage(documents.filePath(QStringLiteral("product_images/old.png")), Qt::blue);
    const QString absolute = support.filePath(QStringLiteral("product_images/tea.png"));

    struct Case {
        std::optional<QString> value;
        ProductImageShown shown;
        QColor centre;  // invalid: not a picture
    };
    const Case cases[] = {
        {std::nullopt, ProductImageShown::fallbackIcon, {}},
        {QStringLiteral("   "), ProductImageShown::fallbackIcon, {}},
        {QStringLiteral("sync_asset:products/tea"), ProductImageShown::remoteImage, {}},
        // The support folder comes first; the documents folder holds older data.
        {QStringLiteral("product_images/tea.png"), ProductImageShown::picture, Qt::red},
        {QStringLiteral("product_images/old.png"), ProductImageShown::picture, Qt::blue},
        {QStringLiteral("product_images/missing.png"), ProductImageShown::fallbackIcon, {}},
        {absolute, ProductImageShown::picture, Qt::red},
        {QUrl::fromLocalFile(absolute).toString(), ProductImageShown::picture, Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("(none)")).toStdString());
        const auto [shown, centre] = paint(c.value);
        EXPECT_EQ(shown, c.shown);
        if (c.centre.isValid()) EXPECT_EQ(centre.rgb(), c.centre.rgb());
    }
}

// A file that is not an image leaves the fallback icon, as a missing one does.
TEST_F(ProductImageTileTest, AnUnreadableFileShowsTheFallbackIcon) {
    QFile broken(support.filePath(QStringLiteral("product_images/broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    EXPECT_EQ(paint(QStringLiteral("product_images/broken.png")).first,
              ProductImageShown::fallbackIcon);
}

// A picture past the size guard (a small file of 5000 x 5000 pixels, a sliver) is never
// decoded for a card: the card shows its fallback icon, as for a file that does not read.
TEST_F(ProductImageTileTest, APictureOfAbsurdSizeShowsTheFallbackIcon) {
    const QString folder = support.filePath(QStringLiteral("product_images/"));
    ASSERT_TRUE(picture_files::write(folder + "square.png", picture_files::png(5000, 5000)));
    ASSERT_TRUE(picture_files::write(folder + "sliver.png", picture_files::png(1, 3000)));
    ASSERT_TRUE(picture_files::write(folder + "fine.png", picture_files::png(400, 400)));
    EXPECT_EQ(paint(QStringLiteral("product_images/square.png")).first,
              ProductImageShown::fallbackIcon);
    EXPECT_EQ(paint(QStringLiteral("product_images/sliver.png")).first,
              ProductImageShown::fallbackIcon);
    const auto [shown, centre] = paint(QStringLiteral("product_images/fine.png"));
    EXPECT_EQ(shown, ProductImageShown::picture);
    EXPECT_EQ(centre.rgb(), QColor(Qt::red).rgb());
}

// A card draws a copy read once at its own size and kept: repainting a large picture reads
// the file no more (its bytes spoilt behind the card's back, with the same size and time, still
// show the picture), and the copy is the size of the box, not of the picture.
TEST_F(ProductImageTileTest, ACardRepaintsALargePictureFromACopyOfItsOwnSize) {
    const QString file = support.filePath(QStringLiteral("product_images/large.png"));
    ASSERT_TRUE(picture_files::write(file, picture_files::png(3000, 2000)));
    const QString stored = QStringLiteral("product_images/large.png");
    for (int i = 0; i < 3; ++i) {
        const auto [shown, centre] = paint(stored);
        ASSERT_EQ(shown, ProductImageShown::picture);
        EXPECT_EQ(centre.rgb(), QColor(Qt::red).rgb());
    }
    const QFileInfo before(file);
    const QDateTime modified = before.lastModified();
    {
        QFile spoilt(file);
        ASSERT_TRUE(spoilt.open(QIODevice::ReadWrite | QIODevice::Truncate));
        spoilt.write(QByteArray(before.size(), 'x'));
        ASSERT_TRUE(spoilt.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(file).lastModified(), modified);
    const auto [shown, centre] = paint(stored);
    EXPECT_EQ(shown, ProductImageShown::picture) << "read again at a repaint";
    EXPECT_EQ(centre.rgb(), QColor(Qt::red).rgb());

    // Another size is a copy of its own, read from the file as it now is.
    QImage canvas(60, 45, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    EXPECT_EQ(paintProductImageTile(painter, QRectF(0, 0, 60, 45), stored, AppIcon::inventory,
                                    QColor(Qt::black)),
              ProductImageShown::fallbackIcon);
    painter.end();

    ASSERT_TRUE(picture_files::write(file, picture_files::png(3000, 2000, Qt::blue)));
    EXPECT_EQ(productImagePixmap(file, QSize(120, 90)).size(), QSize(120, 90));
    EXPECT_EQ(productImagePixmap(file, QSize(45, 300)).size(), QSize(45, 300));
    writeImage(support.filePath(QStringLiteral("product_images/small.png")), Qt::green);
    EXPECT_EQ(productImagePixmap(support.filePath(QStringLiteral("product_images/small.png")),
                                 QSize(120, 90))
                  .size(),
              QSize(40, 30))
        << "a small picture is not enlarged to be kept";
}
