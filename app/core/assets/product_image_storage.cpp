#include "core/assets/product_image_storage.h"

#include "core/assets/asset_file_io.h"
#include "core/assets/image_codec.h"
#include "core/assets/logo_image_guard.h"
#include "core/errors/app_exception.h"

namespace {

constexpr int kMaxSide = 1200;
constexpr int kQuality = 70;

}  // namespace

int scaledProductImageDimension(int side, int otherSide) {
    return scaledSideWithin(side, otherSide, kMaxSide);
}

std::optional<QByteArray> compressProductImage(const QByteArray& bytes) {
    // Through the size guard, as every picture from outside: a picked or camera file that
    // unpacks into a huge bitmap or a sliver is refused before it is decoded. A camera photo is
    // decoded straight at the stored size.
    QImage image =
        decodePictureForStorage(bytes, kMaxSide, QStringLiteral("product image"), scaledSideWithin);
    if (image.isNull()) return std::nullopt;
    if (image.width() > kMaxSide || image.height() > kMaxSide) {
        const int width = scaledProductImageDimension(image.width(), image.height());
        const int height = scaledProductImageDimension(image.height(), image.width());
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QString failure;
    QByteArray out = encodeImageBytes(image, ImageEncoding::jpeg, kQuality, &failure);
    if (out.isEmpty()) throw StateError(QStringLiteral("Could not encode the image: ") + failure);
    return out;
}

std::optional<QString> persistProductImageNow(const QString& pickedFile, const QDir& support) {
    const std::optional<QByteArray> stored = compressProductImage(readPickedFile(pickedFile));
    if (!stored) return std::nullopt;
    return writeNewAssetFile(support, LocalAssetPaths::kProductImagesFolder, QStringLiteral(".jpg"),
                             *stored, QStringLiteral("image"));
}

QFuture<std::optional<QString>> persistProductImage(const QString& pickedFile) {
    return storeBelowSupportRoot(
        [pickedFile](const QDir& support) { return persistProductImageNow(pickedFile, support); });
}
