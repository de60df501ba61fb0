/*
 * Turns a picked picture into logo bytes within a size limit and stores them as a new file.
 * persistBusinessLogo hands the work to a worker thread, where persistBusinessLogoNow reads,
 * compresses and then writes only a result that is not empty. Compression gives up JPEG quality
 * before it gives up pixels; a PNG has only pixels to give.
 */
#include "core/assets/business_logo_storage.h"

#include "core/assets/asset_file_io.h"
#include "core/assets/image_codec.h"
#include "core/assets/logo_image_guard.h"
#include "core/errors/app_exception.h"

namespace {

constexpr int kMaxSide = 1024;
constexpr int kSmallestShrunkSide = 128;
constexpr int kFirstJpegQuality = 88;

QByteArray encode(const QImage& image, bool png, int quality) {
    QString failure;
    QByteArray out =
        encodeImageBytes(image, png ? ImageEncoding::png : ImageEncoding::jpeg, quality, &failure);
    if (out.isEmpty()) throw StateError(QStringLiteral("Could not encode the logo: ") + failure);
    return out;
}

// JPEG from `first`, then `quality` lowered by 8 while the output is too large and the
// quality above `floor`.
QByteArray encodeJpegWithin(const QImage& image, int first, int quality, int floor) {
    QByteArray out = encode(image, false, first);
    // The floor is tested before the step, so the last quality can end below it: from 88 with
    // floor 55 the tries are 80, 72, 64, 56 and 48.
    while (out.size() > kMaxLogoBytes && quality > floor) {
        quality -= 8;
        out = encode(image, false, quality);
    }
    return out;
}

}  // namespace

CompressedLogo compressBusinessLogoFile(const QByteArray& bytes) {
    const QString jpg = QStringLiteral(".jpg");
    // Read through the size guard: a huge bitmap or a sliver far longer than wide (it would
    // still be one after the scaling below, 1 x 1024) is no logo the receipts could print.
    QImage image =
        bytes.size() <= kMaxLogoInputBytes
            ? decodePictureForStorage(bytes, kMaxSide, QStringLiteral("logo"), scaledSideWithin)
            : QImage();
    if (image.isNull()) return {QByteArray(), jpg};
    // The scaled decode normally meets this bound already; the check holds it even if a larger
    // image came back.
    if (image.width() > kMaxSide || image.height() > kMaxSide) {
        image = scaledLongerSide(image, kMaxSide);
    }
    // Asks whether the pixel format has an alpha channel, not whether any pixel is transparent.
    const bool png = image.hasAlphaChannel();
    const QString extension = png ? QStringLiteral(".png") : jpg;
    QByteArray out = png ? encode(image, true, 0)
                         : encodeJpegWithin(image, kFirstJpegQuality, kFirstJpegQuality, 55);
    while (out.size() > kMaxLogoBytes) {
        // The shorter side decides: a picture 120 high is not shrunk at all, however wide it is.
        if (image.width() <= kSmallestShrunkSide || image.height() <= kSmallestShrunkSide) break;
        image = shrunkByAStep(image);
        // Each smaller image starts again at 88, then goes on with 70, 62, 54 and 46.
        out = png ? encode(image, true, 0) : encodeJpegWithin(image, kFirstJpegQuality, 78, 50);
    }
    if (out.size() > kMaxLogoBytes) return {QByteArray(), extension};
    return {out, extension};
}

QString persistBusinessLogoNow(const QString& pickedFile, const QDir& support) {
    const CompressedLogo logo = compressBusinessLogoFile(readPickedFile(pickedFile));
    if (logo.bytes.isEmpty()) return QString();
    return writeNewAssetFile(support, LocalAssetPaths::kBusinessLogosFolder, logo.extension,
                             logo.bytes, QStringLiteral("logo"));
}

QFuture<QString> persistBusinessLogo(const QString& pickedFile) {
    return storeBelowSupportRoot(
        [pickedFile](const QDir& support) { return persistBusinessLogoNow(pickedFile, support); });
}
