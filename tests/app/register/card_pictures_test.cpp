#include "core/assets/product_image_pixmap.h"
#include "core/utils/local_asset_paths.h"
#include "features/sales/presentation/register/product_grid.h"
#include "register_fixture.h"
#include "support/ui/picture_files.h"
#include "support/ui/widget_pixels.h"

namespace {

class CardPicturesTest : public RegisterFixture {
protected:
    // A product whose stored image is `bytes` under product_images/`name`.
    QString addProductWithPicture(const QString& product, const QString& name,
                                  const QByteArray& bytes) {
        const QDir support = LocalAssetPaths::supportRoot();
        LocalAssetPaths::ensureProductImagesDir();
        const QString stored = QStringLiteral("product_images/") + name;
        EXPECT_TRUE(picture_files::write(support.filePath(stored), bytes));
        const QString id = addProduct({.name = product});
        exec(QStringLiteral("UPDATE products SET image = ? WHERE id = ?"), {stored, id});
        return support.filePath(stored);
    }
    // The colour at the centre of the picture of the card of row `row`.
    QColor pictureCentre(int row) {
        ProductGridView* grid = screen->productGrid();
        const QRect card = grid->visualRect(screen->productModel()->index(row));
        const QImage shown = renderWidget(grid->viewport());
        return shown.pixelColor(card.center().x(), card.top() + card.height() / 3);
    }
};

// The cards come at once with their placeholders: no picture is read on the screen's thread, a
// large one is read aside and shown once it is, and a vector picture stored under a raster name
// is never drawn.
TEST_F(CardPicturesTest, CardsShowAtOnceAndTheirPicturesWhenRead) {
    addBusiness();
    const QString vector = addProductWithPicture(
        QStringLiteral("A vector"), QStringLiteral("vector.png"), picture_files::svg());
    addProductWithPicture(QStringLiteral("B photo"), QStringLiteral("photo.png"),
                          picture_files::png(3000, 2000));
    mount();
    ASSERT_TRUE(pumpUntil([this] { return screen->productModel()->rowCount() == 2; }));
    ASSERT_EQ(gridNames(), (QStringList{"A vector", "B photo"}));
    EXPECT_NE(pictureCentre(1).rgb(), QColor(Qt::red).rgb()) << "read while painting";

    EXPECT_TRUE(pumpUntil([this] { return pictureCentre(1).rgb() == QColor(Qt::red).rgb(); }));
    // The vector picture's file has been looked at by now and is shown as no picture.
    EXPECT_TRUE(pumpUntil([&] { return productImagePixmap(vector, QSize(10, 10)).ready; }));
    EXPECT_NE(pictureCentre(0).rgb(), QColor(Qt::red).rgb());
}

// Pictures stored before, whatever their format, are read for the cards within bounds: a WebP
// and a TIFF show, a progressive JPEG whose decoder would hold 14,000 x 14,000 pixels shows as
// no picture.
TEST_F(CardPicturesTest, StoredWebPAndTiffShowAndAGiantProgressiveJpegDoesNot) {
    addBusiness();
    const QString giant = addProductWithPicture(
        QStringLiteral("A giant"), QStringLiteral("giant.jpg"),
        picture_files::jpegDeclaring(picture_files::progressiveJpeg(64, 64), 14000, 14000));
    addProductWithPicture(QStringLiteral("B tiff"), QStringLiteral("b.tiff"),
                          picture_files::encoded("tiff", 600, 400));
    addProductWithPicture(QStringLiteral("C webp"), QStringLiteral("c.webp"),
                          picture_files::encoded("webp", 600, 400));
    mount();
    ASSERT_TRUE(pumpUntil([this] { return screen->productModel()->rowCount() == 3; }));
    ASSERT_EQ(gridNames(), (QStringList{"A giant", "B tiff", "C webp"}));
    const auto red = [](QColor c) { return c.red() > 240 && c.green() < 16 && c.blue() < 16; };
    EXPECT_TRUE(pumpUntil([&] { return red(pictureCentre(1)) && red(pictureCentre(2)); }));
    EXPECT_TRUE(pumpUntil([&] { return productImagePixmap(giant, QSize(10, 10)).ready; }));
    EXPECT_TRUE(productImagePixmap(giant, QSize(10, 10)).pixmap.isNull());
    EXPECT_FALSE(red(pictureCentre(0)));
}

}  // namespace
