/*
 * Brings an image's bytes under the upload limit, or hands them back unchanged when they and the
 * picture's sides already fit. prepareSyncAssetUploadBytes chooses the path from the byte count
 * and the declared size; resizeAndEncode then gives up quality and dimensions until the result
 * fits, and throws when neither is left to give.
 */
#include "core/sync/sync_asset_encoder.h"

#include <QImage>
#include <algorithm>
#include <optional>

#include "core/assets/image_codec.h"

namespace {

constexpr int kLongestSide = 2048;
constexpr int kSmallestSide = 256;

// Decoded at most kLongestSide a side, so a large photo costs what its upload keeps;
// `declared` receives the size the picture declares.
std::optional<QImage> decode(const QByteArray& bytes, QSize* declared = nullptr) {
    QImage image = decodeImageBytes(bytes, false, kLongestSide, declared);
    if (image.isNull()) return std::nullopt;
    return image;
}

QByteArray encode(const QImage& image, bool png, int quality) {
    return encodeImageBytes(image, png ? ImageEncoding::png : ImageEncoding::jpeg, quality);
}

bool tooLarge(const QByteArray& bytes) { return bytes.size() > kSyncAssetUploadLimitBytes; }

// JPEG from `start`, lowered by 10 while too large and still above `floor`.
QByteArray encodeJpegDown(const QImage& image, int start, int floor) {
    // The floor is tested before the step, so the last try can fall below it: 85 with floor 45
    // tries 85, 75, 65, 55, 45, but 75 with floor 40 ends at 35. The result may still be too
    // large; the caller checks.
    int quality = start;
    QByteArray out = encode(image, false, quality);
    while (tooLarge(out) && quality > floor) {
        quality -= 10;
        out = encode(image, false, quality);
    }
    return out;
}

PreparedSyncAsset resizeAndEncode(QImage image, qint64 sourceBytes) {
    if (image.width() > kLongestSide || image.height() > kLongestSide) {
        image = scaledLongerSide(image, kLongestSide);
    }
    // Decided by the presence of an alpha channel, not by whether a pixel is transparent. PNG has
    // no quality steps here, so it can only lose size.
    const bool png = image.hasAlphaChannel();
    QByteArray out = png ? encode(image, true, 0) : encodeJpegDown(image, 85, 45);
    while (tooLarge(out)) {
        // One short side is enough to stop: a 2048 by 200 picture is encoded at that size and not
        // shrunk further.
        if (image.width() <= kSmallestSide || image.height() <= kSmallestSide) break;
        image = shrunkByAStep(image);
        out = png ? encode(image, true, 0) : encodeJpegDown(image, 75, 40);
    }
    if (tooLarge(out)) throw SyncAssetTooLargeException(sourceBytes);
    return {out, png ? QStringLiteral("sync_upload.png") : QStringLiteral("sync_upload.jpg")};
}

}  // namespace

SyncAssetTooLargeException::SyncAssetTooLargeException(qint64 sourceBytes)
    : AppException(QStringLiteral("Asset could not be safely reduced below %1 bytes "
                                  "(source: %2 bytes)")
                       .arg(kSyncAssetUploadLimitBytes)
                       .arg(sourceBytes)),
      sourceBytes_(sourceBytes) {}

QString syncAssetSafeBasename(const QString& fileName) {
    QString name = fileName;
    // lastIndexOf gives -1 when nothing is found, so the later of the two separators wins and a
    // name without either is kept whole.
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) name = name.mid(cut + 1);
    name.replace(QLatin1Char('"'), QLatin1Char('_'));
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    return name.isEmpty() ? QStringLiteral("sync_upload.jpg") : name;
}

PreparedSyncAsset prepareSyncAssetUploadBytes(const QByteArray& bytes, const QString& fileName) {
    const QString name = syncAssetSafeBasename(fileName);
    const qint64 n = bytes.size();
    if (n > kSyncAssetUploadLimitBytes) {
        // Nothing over 10 MiB is decoded at all.
        if (n > kSyncAssetLargestReencodedInputBytes) throw SyncAssetTooLargeException(n);
        std::optional<QImage> image = decode(bytes);
        if (!image) throw SyncAssetTooLargeException(n);
        return resizeAndEncode(std::move(*image), n);
    }
    QSize declared;
    std::optional<QImage> image = decode(bytes, &declared);
    // The declared size is compared because the decoded image has already been limited to
    // kLongestSide and would not show that the source is larger.
    if (image && (declared.width() > kLongestSide || declared.height() > kLongestSide)) {
        return resizeAndEncode(std::move(*image), n);
    }
    return {bytes, name};
}
