#include "core/assets/logo_image_guard.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QString sizeText(QSize size) {
    return QStringLiteral("%1x%2 px").arg(size.width()).arg(size.height());
}

const QString& logoWord() {
    static const QString word = QStringLiteral("logo");
    return word;
}

// Reads through the guard; `prepare` may ask the reader, once the announced size has passed,
// to scale or cut while it decodes.
QImage guardedRead(QImageReader& reader, const QString& what, QString* refusal,
                   const std::function<void(QImageReader&, QSize)>& prepare = {}) {
    if (!reader.canRead()) return {};
    const QSize announced = reader.size();
    // A format that cannot tell its size before decoding cannot be checked: no picture.
    if (!announced.isValid()) return {};
    std::optional<QString> refused = imageSizeRefusal(announced, what);
    QImage image;
    if (!refused) {
        if (prepare) prepare(reader, announced);
        const bool scaled = reader.scaledSize().isValid();
        image = reader.read();
        // The decoder keeps to the header's size; checked again all the same (a scaled read
        // has the size asked for, rounded).
        if (!image.isNull() && !scaled) refused = imageSizeRefusal(image.size(), what);
    }
    if (refused) {
        if (refusal) *refusal = *refused;
        return {};
    }
    return image;
}

}  // namespace

bool logoAspectAcceptable(QSize size) {
    const qint64 w = size.width();
    const qint64 h = size.height();
    return w > 0 && h > 0 && std::max(w, h) <= qint64(kMaxLogoAspect) * std::min(w, h);
}

std::optional<QString> imageSizeRefusal(QSize size, const QString& what) {
    if (size.width() <= 0 || size.height() <= 0)
        return what + QStringLiteral(" of ") + sizeText(size) + QStringLiteral(" refused: empty");
    const qint64 w = size.width();
    const qint64 h = size.height();
    if (w * h > kMaxLogoPixels)
        return QStringLiteral("%1 of %2 refused: more than %3 pixels")
            .arg(what, sizeText(size))
            .arg(kMaxLogoPixels);
    if (!logoAspectAcceptable(size))
        return QStringLiteral("%1 of %2 refused: one side more than %3 times the other")
            .arg(what, sizeText(size))
            .arg(kMaxLogoAspect);
    return std::nullopt;
}

std::optional<QString> logoSizeRefusal(QSize size) { return imageSizeRefusal(size, logoWord()); }

std::optional<QString> imageHeaderRefusal(const QByteArray& bytes, const QString& what) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return imageSizeRefusal(size, what);
}

std::optional<QString> logoHeaderRefusal(const QByteArray& bytes) {
    return imageHeaderRefusal(bytes, logoWord());
}

QImage decodeGuardedImage(QImageReader& reader, const QString& what, QString* refusal) {
    return guardedRead(reader, what, refusal);
}

QImage decodeGuardedImage(const QByteArray& bytes, const QString& what, bool applyOrientation,
                          QString* refusal) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(applyOrientation);
    return guardedRead(reader, what, refusal);
}

QImage decodeLogoImage(const QByteArray& bytes, QString* refusal) {
    return decodeGuardedImage(bytes, logoWord(), false, refusal);
}

QSize fittedLogoSize(QSize size, QSize box) {
    if (size.isEmpty() || box.isEmpty()) return {};
    const qint64 w = size.width(), h = size.height();
    const auto part = [](qint64 side, qint64 to, qint64 from, int limit) {
        return std::clamp(int(std::lround(double(side) * to / from)), 1, limit);
    };
    // The full width when the height then fits, else the full height.
    if (h * box.width() <= qint64(box.height()) * w)
        return {box.width(), part(h, box.width(), w, box.height())};
    return {part(w, box.height(), h, box.width()), box.height()};
}

QImage readFittedLogo(const QString& path, QSize box) {
    if (box.isEmpty()) return {};
    QImageReader reader(path);
    return guardedRead(reader, logoWord(), nullptr, [box](QImageReader& r, QSize announced) {
        const QSize fitted = fittedLogoSize(announced, box);
        if (fitted.width() < announced.width()) r.setScaledSize(fitted);
    });
}

QImage readCoveringImage(const QString& path, QSize box) {
    if (box.isEmpty()) return {};
    QImageReader reader(path);
    static const QString picture = QStringLiteral("picture");
    return guardedRead(reader, picture, nullptr, [box](QImageReader& r, QSize announced) {
        const double scale = std::max(double(box.width()) / announced.width(),
                                      double(box.height()) / announced.height());
        // A picture smaller than the box is drawn enlarged; it is small already.
        if (scale >= 1) return;
        const QSize scaled(std::max(box.width(), int(std::lround(announced.width() * scale))),
                           std::max(box.height(), int(std::lround(announced.height() * scale))));
        r.setScaledSize(scaled);
        r.setScaledClipRect(QRect(
            QPoint((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2), box));
    });
}
