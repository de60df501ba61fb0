#include "shared/product_image_tile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include "core/utils/local_asset_paths.h"
#include "support/temp_dir.h"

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
