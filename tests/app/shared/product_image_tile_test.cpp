#include "shared/product_image_tile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include "core/assets/product_image_pixmap.h"
#include "core/utils/local_asset_paths.h"
#include "support/future_waits.h"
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
    // Paints the value into a box of `size`; what was shown and the colour at the centre.
    static std::pair<ProductImageShown, QColor> paint(const std::optional<QString>& value,
                                                      QSize size = QSize(120, 90)) {
        QImage canvas(size, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        const ProductImageShown shown = paintProductImageTile(
            painter, QRectF(QPointF(0, 0), size), value, AppIcon::inventory, QColor(Qt::black));
        painter.end();
        return {shown, canvas.pixelColor(size.width() / 2, size.height() / 2)};
    }
    // The same once the picture's file has been read aside.
    static std::pair<ProductImageShown, QColor> paintRead(const std::optional<QString>& value,
                                                          QSize size = QSize(120, 90)) {
        std::pair<ProductImageShown, QColor> painted;
        EXPECT_TRUE(pumpUntil([&] {
            painted = paint(value, size);
            return painted.first != ProductImageShown::loading;
        }));
        return painted;
    }
    static KeptPicture readPixmap(const QString& file, QSize size) {
        KeptPicture kept;
        EXPECT_TRUE(pumpUntil([&] {
            kept = productImagePixmap(file, size);
            return kept.ready;
        }));
        return kept;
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
        const auto [shown, centre] = paintRead(c.value);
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
    EXPECT_EQ(paintRead(QStringLiteral("product_images/broken.png")).first,
              ProductImageShown::fallbackIcon);
}

// A picture past the size guard (a small file of 5000 x 5000 pixels, a sliver) is never
// decoded for a card: the card shows its fallback icon, as for a file that does not read.
TEST_F(ProductImageTileTest, APictureOfAbsurdSizeShowsTheFallbackIcon) {
    const QString folder = support.filePath(QStringLiteral("product_images/"));
    ASSERT_TRUE(picture_files::write(folder + "square.png", picture_files::png(5000, 5000)));
    ASSERT_TRUE(picture_files::write(folder + "sliver.png", picture_files::png(1, 3000)));
    ASSERT_TRUE(picture_files::write(folder + "fine.png", picture_files::png(400, 400)));
    EXPECT_EQ(paintRead(QStringLiteral("product_images/square.png")).first,
              ProductImageShown::fallbackIcon);
    EXPECT_EQ(paintRead(QStringLiteral("product_images/sliver.png")).first,
              ProductImageShown::fallbackIcon);
    const auto [shown, centre] = paintRead(QStringLiteral("product_images/fine.png"));
    EXPECT_EQ(shown, ProductImageShown::picture);
    EXPECT_EQ(centre.rgb(), QColor(Qt::red).rgb());
}

// A widget that paints a tile and keeps what it showed.
class TileWidget : public QWidget {
public:
    explicit TileWidget(QString stored) : stored_(std::move(stored)) { resize(120, 90); }
    ProductImageShown last = ProductImageShown::fallbackIcon;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        last = paintProductImageTile(painter, QRectF(rect()), stored_, AppIcon::inventory,
                                     QColor(Qt::black));
        ++paints;
    }

private:
    QString stored_;
};

// A widget whose picture is still being read is repainted once it is, without being asked.
TEST_F(ProductImageTileTest, AWidgetIsRepaintedOnceItsPictureIsRead) {
    ASSERT_TRUE(picture_files::write(support.filePath(QStringLiteral("product_images/late.png")),
                                     picture_files::png(2000, 1500)));
    TileWidget widget(QStringLiteral("product_images/late.png"));
    widget.show();
    ASSERT_TRUE(pumpUntil([&] { return widget.paints > 0; }));
    EXPECT_TRUE(pumpUntil([&] { return widget.last == ProductImageShown::picture; }));
}

// A vector picture stored under any name (by an older version, say) is never drawn: its card
// shows the fallback icon, as for a file that does not read.
TEST_F(ProductImageTileTest, AStoredVectorPictureShowsTheFallbackIcon) {
    for (const char* name : {"vector.png", "vector.jpg", "vector.svg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(picture_files::write(support.filePath(QStringLiteral("product_images/")) + name,
                                         picture_files::svg()));
        const auto [shown, centre] = paintRead(QStringLiteral("product_images/") + name);
        EXPECT_EQ(shown, ProductImageShown::fallbackIcon);
        EXPECT_NE(centre.rgb(), QColor(Qt::red).rgb());
    }
}

// A card never reads a picture's file on the thread that paints it: the first paint shows the
// placeholder, the file is read once aside into a bounded copy, and every box size, the first
// and any later one, is cut from that copy without reading the file again (its bytes spoilt
// behind the card's back, with the same size and time, still show the picture).
TEST_F(ProductImageTileTest, APictureIsReadOnceAsideAndEverySizeIsCutFromItsCopy) {
    const QString file = support.filePath(QStringLiteral("product_images/large.png"));
    ASSERT_TRUE(picture_files::write(file, picture_files::png(3000, 2000)));
    const QString stored = QStringLiteral("product_images/large.png");
    const auto [first, firstCentre] = paint(stored);
    EXPECT_NE(first, ProductImageShown::picture) << "decoded while painting";
    EXPECT_NE(firstCentre.rgb(), QColor(Qt::red).rgb());
    const auto [shown, centre] = paintRead(stored);
    ASSERT_EQ(shown, ProductImageShown::picture);
    EXPECT_EQ(centre.rgb(), QColor(Qt::red).rgb());

    const QFileInfo before(file);
    const QDateTime modified = before.lastModified();
    {
        QFile spoilt(file);
        ASSERT_TRUE(spoilt.open(QIODevice::ReadWrite | QIODevice::Truncate));
        spoilt.write(QByteArray(before.size(), 'x'));
        ASSERT_TRUE(spoilt.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(file).lastModified(), modified);
    for (const QSize size : {QSize(120, 90), QSize(60, 45), QSize(280, 180)}) {
        const auto [again, againCentre] = paint(stored, size);
        EXPECT_EQ(again, ProductImageShown::picture) << size.width() << " read again";
        EXPECT_EQ(againCentre.rgb(), QColor(Qt::red).rgb());
    }
    EXPECT_EQ(productImagePixmap(file, QSize(120, 90)).pixmap.size(), QSize(120, 90));
    EXPECT_EQ(productImagePixmap(file, QSize(45, 300)).pixmap.size(), QSize(45, 300));

    // A replaced file is read again.
    ASSERT_TRUE(picture_files::write(file, picture_files::png(3000, 2001, Qt::blue)));
    EXPECT_EQ(paintRead(stored).second.rgb(), QColor(Qt::blue).rgb());
    writeImage(support.filePath(QStringLiteral("product_images/small.png")), Qt::green);
    EXPECT_EQ(
        readPixmap(support.filePath(QStringLiteral("product_images/small.png")), QSize(120, 90))
            .pixmap.size(),
        QSize(40, 30))
        << "a small picture is not enlarged to be kept";
}
