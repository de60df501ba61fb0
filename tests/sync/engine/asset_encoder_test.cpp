/*
 * Checks what the asset encoder makes of a file before upload: passed on unchanged, scaled down,
 * encoded again or refused. The helpers build pictures in memory, flat ones that compress well and
 * noise that does not, so a test can choose pixel size and file size separately. The results are
 * decoded again to check their dimensions.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include "core/sync/sync_asset_encoder.h"
#include "support/ui/picture_files.h"

namespace {

// Noise does not compress, so the size of the encoded file follows the pixel count.
QImage noise(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run, so the file sizes the tests rely on do
    // not vary.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // With alpha, the top bit is forced on and the rest stays random, giving 128 to 255;
        // without it, every pixel is opaque.
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | (alpha ? 0x80000000u : 0xff000000u);
    }
    return image;
}

QImage plain(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(10, 200, 30, 100) : QColor(10, 200, 30));
    return image;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return out;
}

QImage decoded(const QByteArray& bytes) { return QImage::fromData(bytes); }

TEST(SyncAssetEncoder, SmallImagesAndSmallNonImagesGoUnchangedUnderTheirSafeName) {
    const QByteArray jpeg = encoded(plain(1600, 1200, false), "JPEG");
    // Both sides are under 2048 and the file is small, so the bytes stay as they are and only the
    // folder is cut from the name.
    const PreparedSyncAsset same =
        prepareSyncAssetUploadBytes(jpeg, "/data/product_images/tea.jpg");
    EXPECT_EQ(same.bytes, jpeg);
    EXPECT_EQ(same.fileName, "tea.jpg");

    // No image, but at 1 MiB under the upload limit, so it passes; the same filler at 3 MiB is
    // refused further down.
    const QByteArray text(1024 * 1024, 'x');
    EXPECT_EQ(prepareSyncAssetUploadBytes(text, "notes.txt").bytes, text);

    // Both kinds of slash end a folder, a quote becomes an underscore, line breaks are dropped,
    // and an empty result gets the fallback name.
    const std::pair<const char*, const char*> names[] = {{"C:\\pics\\a\"b.png", "a_b.png"},
                                                         {"a\r\nb.jpg", "ab.jpg"},
                                                         {"", "sync_upload.jpg"},
                                                         {"folder/", "sync_upload.jpg"}};
    for (const auto& [given, sent] : names) EXPECT_EQ(syncAssetSafeBasename(given), sent) << given;
}

TEST(SyncAssetEncoder, AWideImageIsScaledToTheLongestSideAndKeepsItsAlphaAsPng) {
    const PreparedSyncAsset out =
        prepareSyncAssetUploadBytes(encoded(plain(4000, 1000, true), "PNG"), "wide.png");
    EXPECT_EQ(out.fileName, "sync_upload.png");
    const QImage image = decoded(out.bytes);
    // The scale is 2048 / 4000 = 0.512, which takes 1000 down to 512.
    EXPECT_EQ(image.size(), QSize(2048, 512));
    EXPECT_TRUE(image.hasAlphaChannel());

    const PreparedSyncAsset tall =
        prepareSyncAssetUploadBytes(encoded(plain(1000, 3000, false), "PNG"), "tall.png");
    // Without alpha the PNG is sent as a JPEG, and the name follows the new format.
    EXPECT_EQ(tall.fileName, "sync_upload.jpg");
    // 1000 x 2048 / 3000 is 682.67, rounded to 683.
    EXPECT_EQ(decoded(tall.bytes).size(), QSize(683, 2048));
}

TEST(SyncAssetEncoder, ALargeJpegIsReencodedUnderTheLimit) {
    const QByteArray big = encoded(noise(2000, 1500, false), "JPEG", 100);
    // These two guard the test itself: the input must be too big to send as it is, yet small
    // enough to be decoded at all.
    ASSERT_GT(big.size(), kSyncAssetUploadLimitBytes);
    ASSERT_LE(big.size(), kSyncAssetLargestReencodedInputBytes);
    const PreparedSyncAsset out = prepareSyncAssetUploadBytes(big, "photo.jpg");
    EXPECT_EQ(out.fileName, "sync_upload.jpg");
    EXPECT_LE(out.bytes.size(), kSyncAssetUploadLimitBytes);
    EXPECT_EQ(decoded(out.bytes).size(), QSize(2000, 1500));  // the quality steps sufficed
}

TEST(SyncAssetEncoder, WhatCannotBeBroughtUnderTheLimitIsRefused) {
    struct Case {
        QByteArray bytes;
        const char* what;
    };
    const Case cases[] = {
        {QByteArray(12 * 1024 * 1024, 'x'), "over 10 MiB, never decoded"},
        {QByteArray(3 * 1024 * 1024, 'x'), "over 2 MiB and not an image"},
        // Noise with alpha stays PNG and cannot shrink under 2 MiB once a side is 256 px.
        {encoded(noise(2048, 256, true), "PNG"), "a short side already at 256 px"},
    };
    for (const Case& c : cases) {
        try {
            prepareSyncAssetUploadBytes(c.bytes, "x.png");
            // Reached only when nothing was thrown, so a file let through fails the test under its
            // description.
            ADD_FAILURE() << c.what;
        } catch (const SyncAssetTooLargeException& e) {
            EXPECT_EQ(e.sourceBytes(), c.bytes.size()) << c.what;
            EXPECT_EQ(e.displayText(),
                      QStringLiteral("Asset could not be safely reduced below 2097152 bytes "
                                     "(source: %1 bytes)")
                          .arg(c.bytes.size()))
                << c.what;
        }
    }
}

}  // namespace

// A progressive photo is decoded for its upload at the size it is sent at: one whose full-size
// decode would not fit the decoder's bound is still sent at 2048 pixels, and one no decode
// fits (14,000 x 14,000) goes as it is, small on the wire, never decoded.
TEST(SyncAssetEncoder, AProgressivePhotoIsDecodedAtTheSizeItIsSentAt) {
    // The header declares 8000 x 6000 around a picture of 64 x 48, the same 4:3 shape. Scaled by
    // 2048 / 8000 = 0.256, it gives 2048 x 1536.
    const PreparedSyncAsset large = prepareSyncAssetUploadBytes(
        picture_files::jpegDeclaring(picture_files::progressiveJpeg(64, 48), 8000, 6000),
        "big.jpg");
    EXPECT_EQ(large.fileName, "sync_upload.jpg");
    EXPECT_EQ(QImage::fromData(large.bytes).size(), QSize(2048, 1536));
    const QByteArray giant =
        picture_files::jpegDeclaring(picture_files::progressiveJpeg(64, 64), 14000, 14000);
    const PreparedSyncAsset asIs = prepareSyncAssetUploadBytes(giant, "giant.jpg");
    // The kept name and the equal bytes together show that nothing was encoded again.
    EXPECT_EQ(asIs.fileName, "giant.jpg");
    EXPECT_EQ(asIs.bytes, giant);
}
