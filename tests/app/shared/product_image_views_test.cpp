/*
 * Shows the same stored image value in a tile and in a preview and compares both with one table.
 * The fixture writes an ordinary picture, one of excessive size and a vector one into the test
 * support folder, and another picture outside it. Both widgets load pictures asynchronously, so
 * each is pumped until it leaves its loading state before its result is read.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QUrl>

#include "core/utils/local_asset_paths.h"
#include "shared/product_image_preview.h"
#include "shared/product_image_tile.h"
#include "support/future_waits.h"
#include "support/temp_dir.h"
#include "support/ui/picture_files.h"
#include "ui/theme/app_theme.h"

namespace {

// The platform's support folder in Qt's test location, with one picture in product_images.
class ProductImageViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the support root is asked for, or the pictures would be written to the
        // user's real folder.
        QStandardPaths::setTestModeEnabled(true);
        support = LocalAssetPaths::supportRoot();
        // QImage::save does not create folders, so this one has to exist first.
        LocalAssetPaths::ensureProductImagesDir();
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(support.absoluteFilePath("product_images/views-test.png")));
        ASSERT_TRUE(image.save(outside.file("elsewhere.png")));
        // Small on disk, 25 million pixels decoded: past the size guard.
        ASSERT_TRUE(picture_files::write(support.absoluteFilePath("product_images/views-huge.png"),
                                         picture_files::png(5000, 5000)));
        // SVG content under a .png name, so the extension alone cannot give it away.
        ASSERT_TRUE(picture_files::write(
            support.absoluteFilePath("product_images/views-vector.png"), picture_files::svg()));
    }
    // The test location outlives the run, so the pictures are removed one by one. Test mode is
    // switched off last.
    void TearDown() override {
        QFile::remove(support.absoluteFilePath("product_images/views-test.png"));
        QFile::remove(support.absoluteFilePath("product_images/views-huge.png"));
        QFile::remove(support.absoluteFilePath("product_images/views-vector.png"));
        QStandardPaths::setTestModeEnabled(false);
    }

    QDir support;
    TempDir outside;
};

TEST_F(ProductImageViewsTest, EveryStoredFormShowsAsTheTableSays) {
    using Tile = ProductImageTile::Shown;
    using Preview = ProductImagePreview::Shown;
    // The two views differ when there is no picture: the tile has one icon for both absent and
    // unreadable values, while the preview shows nothing for the first and broken for the second.
    struct Case {
        std::optional<QString> stored;
        Tile tile;
        Preview preview;
    };
    const QString inside = support.absoluteFilePath("product_images/views-test.png");
    // Blank text counts as no value, and spaces around a file URL are ignored. The last row climbs
    // out of the folder with "..", and is refused like the absolute path before it.
    const Case cases[] = {
        {std::nullopt, Tile::fallbackIcon, Preview::nothing},
        {QString("  "), Tile::fallbackIcon, Preview::nothing},
        {QString("sync_asset:abc"), Tile::remoteImage, Preview::remote},
        {QString("product_images/views-test.png"), Tile::picture, Preview::picture},
        {" " + QUrl::fromLocalFile(inside).toString() + " ", Tile::picture, Preview::picture},
        {inside, Tile::picture, Preview::picture},
        {QString("product_images/missing.png"), Tile::fallbackIcon, Preview::broken},
        {QString("product_images/views-huge.png"), Tile::fallbackIcon, Preview::broken},
        {QString("product_images/views-vector.png"), Tile::fallbackIcon, Preview::broken},
        // A picture outside the asset folders is never read.
        {outside.file("elsewhere.png"), Tile::fallbackIcon, Preview::broken},
        {QString("product_images/../../../") + outside.file("elsewhere.png"), Tile::fallbackIcon,
         Preview::broken},
    };
    for (const Case& c : cases) {
        const std::string label = c.stored.value_or("<none>").toStdString();
        // Pictures are read aside: each view shows its placeholder until then.
        ProductImageTile tile(c.stored, AppIcon::storefront, Qt::black);
        EXPECT_TRUE(pumpUntil([&] { return tile.shown() != Tile::loading; })) << label;
        EXPECT_EQ(tile.shown(), c.tile) << label;
        ProductImagePreview preview(AppTheme::light().colorScheme, c.stored, 180);
        EXPECT_TRUE(pumpUntil([&] { return preview.shown() != Preview::loading; })) << label;
        EXPECT_EQ(preview.shown(), c.preview) << label;
        // With no stored value the preview takes up no height; otherwise it keeps the 180 it was
        // given, even when the picture is broken.
        EXPECT_EQ(preview.height(), c.preview == Preview::nothing ? 0 : 180) << label;
    }
}

}  // namespace
