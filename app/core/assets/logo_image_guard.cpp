#include "core/assets/logo_image_guard.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace {

QString sizeText(QSize size) {
    return QStringLiteral("%1x%2 px").arg(size.width()).arg(size.height());
}

}  // namespace

bool logoAspectAcceptable(QSize size) {
    const qint64 w = size.width();
    const qint64 h = size.height();
    return w > 0 && h > 0 && std::max(w, h) <= qint64(kMaxLogoAspect) * std::min(w, h);
}

std::optional<QString> logoSizeRefusal(QSize size) {
    if (size.width() <= 0 || size.height() <= 0)
        return QStringLiteral("logo of ") + sizeText(size) + QStringLiteral(" refused: empty");
    const qint64 w = size.width();
    const qint64 h = size.height();
    if (w * h > kMaxLogoPixels)
        return QStringLiteral("logo of %1 refused: more than %2 pixels")
            .arg(sizeText(size))
            .arg(kMaxLogoPixels);
    if (!logoAspectAcceptable(size))
        return QStringLiteral("logo of %1 refused: one side more than %2 times the other")
            .arg(sizeText(size))
            .arg(kMaxLogoAspect);
    return std::nullopt;
}

std::optional<QString> logoHeaderRefusal(const QByteArray& bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return logoSizeRefusal(size);
}

QImage decodeLogoImage(const QByteArray& bytes, QString* refusal) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    if (!reader.canRead()) return {};
    const QSize announced = reader.size();
    // A format that cannot tell its size before decoding cannot be checked: no logo.
    if (!announced.isValid()) return {};
    std::optional<QString> refused = logoSizeRefusal(announced);
    QImage image;
    if (!refused) {
        image = reader.read();
        // The decoder keeps to the header's size; checked again all the same.
        if (!image.isNull()) refused = logoSizeRefusal(image.size());
    }
    if (refused) {
        if (refusal) *refusal = *refused;
        return {};
    }
    return image;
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
