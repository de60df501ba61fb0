#include "core/assets/product_image_storage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QtConcurrent>
#include <cmath>

#include "core/errors/app_exception.h"
#include "core/utils/id_generator.h"
#include "core/utils/local_asset_paths.h"

namespace {

constexpr int kMaxSide = 1200;
constexpr int kQuality = 70;

}  // namespace

int scaledProductImageDimension(int side, int otherSide) {
    if (side <= kMaxSide && otherSide <= kMaxSide) return side;
    if (side >= otherSide) return kMaxSide;
    return std::max(1, int(std::lround(double(side) * kMaxSide / double(otherSide))));
}

std::optional<QByteArray> compressProductImage(const QByteArray& bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    // The reader refuses images whose pixels would pass its allocation limit.
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (image.width() > kMaxSide || image.height() > kMaxSide) {
        const int width = scaledProductImageDimension(image.width(), image.height());
        const int height = scaledProductImageDimension(image.height(), image.width());
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(kQuality);
    if (!writer.write(image)) {
        throw StateError(QStringLiteral("Could not encode the image: ") + writer.errorString());
    }
    return out;
}

std::optional<QString> persistProductImageNow(const QString& pickedFile, const QDir& support) {
    QFile file(pickedFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError(QStringLiteral("Could not read ") + pickedFile + QStringLiteral(": ") +
                         file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw StateError(QStringLiteral("Could not read ") + pickedFile + QStringLiteral(": ") +
                         file.errorString());
    }
    const std::optional<QByteArray> stored = compressProductImage(bytes);
    if (!stored) return std::nullopt;
    const QDir folder =
        LocalAssetPaths::ensureFolder(support, LocalAssetPaths::kProductImagesFolder);
    const QString name = generateUuid() + QStringLiteral(".jpg");
    QSaveFile out(folder.absoluteFilePath(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(*stored) != stored->size() || !out.commit()) {
        throw StateError(QStringLiteral("Could not write the image: ") + out.errorString());
    }
    return QString::fromLatin1(LocalAssetPaths::kProductImagesFolder) + QDir::separator() + name;
}

QFuture<std::optional<QString>> persistProductImage(const QString& pickedFile) {
    QDir support = LocalAssetPaths::supportRoot();
    return QtConcurrent::run(
        [pickedFile, support] { return persistProductImageNow(pickedFile, support); });
}
