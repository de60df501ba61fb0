#include "core/assets/business_logo_storage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>

#include "core/errors/app_exception.h"
#include "core/utils/id_generator.h"
#include "core/utils/local_asset_paths.h"

namespace {

constexpr int kMaxSide = 1024;
constexpr int kSmallestShrunkSide = 128;
constexpr int kFirstJpegQuality = 88;

QByteArray encode(const QImage& image, bool png, int quality) {
    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, png ? "png" : "jpeg");
    if (!png) writer.setQuality(quality);
    if (!writer.write(png ? image : image.convertToFormat(QImage::Format_RGB32))) {
        throw StateError(QStringLiteral("Could not encode the logo: ") + writer.errorString());
    }
    return out;
}

// JPEG from `first`, then `quality` lowered by 8 while the output is too large and the
// quality above `floor`.
QByteArray encodeJpegWithin(const QImage& image, int first, int quality, int floor) {
    QByteArray out = encode(image, false, first);
    while (out.size() > kMaxLogoBytes && quality > floor) {
        quality -= 8;
        out = encode(image, false, quality);
    }
    return out;
}

// The longer side at 85 %, rounded, between 1 and its length; the other in proportion.
QImage shrunk(const QImage& image) {
    const bool wide = image.width() >= image.height();
    const int side = wide ? image.width() : image.height();
    const int next = std::clamp(int(std::lround(side * 0.85)), 1, side);
    return wide ? image.scaledToWidth(next, Qt::SmoothTransformation)
                : image.scaledToHeight(next, Qt::SmoothTransformation);
}

QImage decoded(const QByteArray& bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    return reader.read();
}

QByteArray readWhole(const QString& pickedFile) {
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
    return bytes;
}

}  // namespace

CompressedLogo compressBusinessLogoFile(const QByteArray& bytes) {
    const QString jpg = QStringLiteral(".jpg");
    if (bytes.isEmpty()) return {bytes, jpg};
    QImage image = bytes.size() <= kMaxLogoInputBytes ? decoded(bytes) : QImage();
    if (image.isNull()) {
        if (bytes.size() <= kMaxLogoBytes) return {bytes, jpg};
        return {QByteArray(), jpg};
    }
    if (image.width() > kMaxSide || image.height() > kMaxSide) {
        image = image.width() < image.height()
                    ? image.scaledToHeight(kMaxSide, Qt::SmoothTransformation)
                    : image.scaledToWidth(kMaxSide, Qt::SmoothTransformation);
    }
    const bool png = image.hasAlphaChannel();
    const QString extension = png ? QStringLiteral(".png") : jpg;
    QByteArray out = png ? encode(image, true, 0)
                         : encodeJpegWithin(image, kFirstJpegQuality, kFirstJpegQuality, 55);
    while (out.size() > kMaxLogoBytes) {
        if (image.width() <= kSmallestShrunkSide || image.height() <= kSmallestShrunkSide) break;
        image = shrunk(image);
        out = png ? encode(image, true, 0) : encodeJpegWithin(image, kFirstJpegQuality, 78, 50);
    }
    if (out.size() > kMaxLogoBytes) return {QByteArray(), extension};
    return {out, extension};
}

QString persistBusinessLogoNow(const QString& pickedFile, const QDir& support) {
    const CompressedLogo logo = compressBusinessLogoFile(readWhole(pickedFile));
    const QDir folder =
        LocalAssetPaths::ensureFolder(support, LocalAssetPaths::kBusinessLogosFolder);
    const QString name = generateUuid() + logo.extension;
    QSaveFile out(folder.absoluteFilePath(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(logo.bytes) != logo.bytes.size() ||
        !out.commit()) {
        throw StateError(QStringLiteral("Could not write the logo: ") + out.errorString());
    }
    return QString::fromLatin1(LocalAssetPaths::kBusinessLogosFolder) + QDir::separator() + name;
}

QFuture<QString> persistBusinessLogo(const QString& pickedFile) {
    QDir support;
    try {
        support = LocalAssetPaths::supportRoot();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<QString>(std::current_exception());
    }
    return QtConcurrent::run(
        [pickedFile, support] { return persistBusinessLogoNow(pickedFile, support); });
}
