/*
 * Judges from a picture's header whether it may be decoded, and runs the decodes that pass.
 * guardedRead checks the format, then the announced size and proportions, then the pixels and
 * bytes the decode would take; the public decode functions set up a reader and go through it.
 * imageHeaderRefusal makes the same checks without decoding. The actual read happens in
 * readWithinMemory, which also lets expensive decodes run only one at a time across all threads.
 */
#include "core/assets/logo_image_guard.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

namespace {

QString sizeText(QSize size) {
    return QStringLiteral("%1x%2 px").arg(size.width()).arg(size.height());
}

const QString& logoWord() {
    static const QString word = QStringLiteral("logo");
    return word;
}

// A reader that takes the format from the bytes only: a picture named ".png" is read as what it
// is.
void readFormatFromContent(QImageReader& reader) { reader.setDecideFormatFromContent(true); }

// The start of what `reader` reads, taken before it reads the size: its frame is found there.
QByteArray peekedHead(QImageReader& reader) {
    QIODevice* device = reader.device();
    // peek() leaves the device's position alone, so the reader still starts at the first byte.
    return device && reader.format() == "jpeg" ? device->peek(kJpegHeaderBytes) : QByteArray();
}

std::optional<JpegFrame> frameIn(const QByteArray& format, QByteArrayView head) {
    // No frame for a JPEG means it could not be found, and decodeBytes then assumes the highest
    // cost.
    return format == "jpeg" ? readJpegFrame(head) : std::nullopt;
}

std::optional<QString> decodeRefusal(QSize size, const QByteArray& format, QSize scaled,
                                     const std::optional<JpegFrame>& frame, const QString& what) {
    if (decodedPixels(size, format, scaled) > kMaxLogoPixels)
        return QStringLiteral("%1 of %2 refused: more than %3 pixels to decode")
            .arg(what, sizeText(size))
            .arg(kMaxLogoPixels);
    if (decodeBytes(size, format, scaled, frame) > kMaxDecodeBytes)
        return QStringLiteral("%1 of %2 refused: more than %3 bytes to decode")
            .arg(what, sizeText(size))
            .arg(kMaxDecodeBytes);
    return std::nullopt;
}

// Held by every decode over kLargeDecodeBytes while it runs.
std::mutex& largeDecodeGate() {
    static std::mutex gate;
    return gate;
}

// Reads through the guard; `prepare` may ask the reader, once the announced size has passed,
// to scale or cut while it decodes. `tooLarge` receives the announced size of a picture whose
// size cannot be decoded within bounds.
QImage guardedRead(QImageReader& reader, const QString& what, QString* refusal,
                   const std::function<void(QImageReader&, QSize)>& prepare = {},
                   QSize* tooLarge = nullptr) {
    readFormatFromContent(reader);
    // Bytes no reader takes give a null image with `refusal` left untouched; a text is set only
    // for a picture that was recognised and turned down.
    if (!reader.canRead()) return {};
    const QByteArray format = reader.format();
    if (!isKeptPictureFormat(format)) {
        if (refusal)
            *refusal = what + QStringLiteral(" refused: ") + QString::fromLatin1(format) +
                       QStringLiteral(" is not a raster picture");
        return {};
    }
    const QByteArray head = peekedHead(reader);
    const QSize announced = reader.size();
    // A format that cannot tell its size before decoding cannot be checked: no picture.
    if (!announced.isValid()) return {};
    std::optional<QString> refused = imageSizeRefusal(announced, what);
    if (!refused) {
        // Runs between the two checks because the cost depends on the scaled size set here: a JPEG
        // too large to decode in full may pass when reduced.
        if (prepare) prepare(reader, announced);
        refused =
            decodeRefusal(announced, format, reader.scaledSize(), frameIn(format, head), what);
    }
    if (refused) {
        if (refusal) *refusal = *refused;
        // Slivers and empty sizes are left out: they are refused for their shape, which a smaller
        // copy of the picture would not change.
        if (tooLarge && logoAspectAcceptable(announced)) *tooLarge = announced;
        return {};
    }
    const bool scaled = reader.scaledSize().isValid();
    // Works out the cost once more and can return a null image without a refusal text.
    QImage image = readWithinMemory(reader, head);
    // The decoder keeps to the header's size; checked again all the same (a scaled read has the
    // size asked for, rounded).
    if (!image.isNull() && !scaled) {
        if (std::optional<QString> late = imageSizeRefusal(image.size(), what)) {
            if (refusal) *refusal = *late;
            return {};
        }
    }
    return image;
}

}  // namespace

bool logoAspectAcceptable(QSize size) {
    const qint64 w = size.width();
    const qint64 h = size.height();
    // Multiplying instead of dividing keeps the comparison exact: a side of exactly kMaxLogoAspect
    // times the other still passes.
    return w > 0 && h > 0 && std::max(w, h) <= qint64(kMaxLogoAspect) * std::min(w, h);
}

std::optional<QString> imageSizeRefusal(QSize size, const QString& what) {
    if (size.width() <= 0 || size.height() <= 0)
        return what + QStringLiteral(" of ") + sizeText(size) + QStringLiteral(" refused: empty");
    const qint64 w = size.width();
    const qint64 h = size.height();
    // Needs 64 bits: 65535 x 65535 is 4294836225, more than an int holds.
    if (w * h > kMaxDeclaredPixels)
        return QStringLiteral("%1 of %2 refused: more than %3 pixels")
            .arg(what, sizeText(size))
            .arg(kMaxDeclaredPixels);
    if (!logoAspectAcceptable(size))
        return QStringLiteral("%1 of %2 refused: one side more than %3 times the other")
            .arg(what, sizeText(size))
            .arg(kMaxLogoAspect);
    return std::nullopt;
}

std::optional<QString> logoSizeRefusal(QSize size) { return imageSizeRefusal(size, logoWord()); }

bool isKeptPictureFormat(const QByteArray& format) {
    static const char* const kept[] = {"jpeg", "png", "webp", "heif", "heic", "tiff", "bmp"};
    // An exact, case-sensitive match, so the empty format of an unrecognised file matches none.
    return std::any_of(std::begin(kept), std::end(kept),
                       [&](const char* name) { return format == name; });
}

QStringList readablePicturePatterns() {
    // The names readers give their formats double as the files' suffixes.
    static const char* const suffixes[] = {"jpg",  "jpeg", "png",  "webp", "tif",
                                           "tiff", "bmp",  "heic", "heif"};
    // Depends on the image plugins present at run time, so a suffix such as "heic" is offered only
    // where a reader for it is installed.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const char* suffix : suffixes)
        if (readable.contains(suffix)) patterns << QStringLiteral("*.") + QLatin1String(suffix);
    return patterns;
}

bool isReadablePictureFile(const QString& path) {
    QImageReader reader(path);
    readFormatFromContent(reader);
    // Looks at the format only. A file accepted here can still be refused for its size when it is
    // decoded.
    return reader.canRead() && isKeptPictureFormat(reader.format());
}

qint64 decodedPixels(QSize size, const QByteArray& format, QSize scaled) {
    qint64 w = size.width(), h = size.height();
    // A JPEG decoder can shrink by 8, 4 or 2 while it decodes, so the strongest reduction that
    // still covers the scaled size is counted. For 8000 x 6000 scaled to 1024 x 768, an eighth
    // gives 1000 x 750, which is too small; a quarter gives 2000 x 1500, so 3000000 pixels count
    // instead of 48000000. Other formats, and a JPEG no reduction suits, count in full.
    if (format == "jpeg" && scaled.isValid()) {
        for (int denominator = 8; denominator > 1; denominator /= 2) {
            const qint64 dw = (w + denominator - 1) / denominator;
            const qint64 dh = (h + denominator - 1) / denominator;
            if (dw >= scaled.width() && dh >= scaled.height()) {
                w = dw;
                h = dh;
                break;
            }
        }
    }
    return w * h;
}

qint64 decodeBytes(QSize size, const QByteArray& format, QSize scaled,
                   const std::optional<JpegFrame>& frame) {
    // Four bytes for each decoded pixel.
    const qint64 pixels = decodedPixels(size, format, scaled) * 4;
    if (format != "jpeg") return pixels;
    // Scaling lowers only the pixel part; the coefficients follow the full size. A 1000 x 1000
    // JPEG without a known frame counts 4000000 bytes of pixels and 8000000 of coefficients.
    return pixels + (frame ? heldCoefficientBytes(*frame) : heldCoefficientBytesAtMost(size));
}

QImage readWithinMemory(QImageReader& reader, QByteArrayView head) {
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    // Without a size there is no cost to check, so nothing is read.
    if (!size.isValid()) return {};
    const qint64 cost = decodeBytes(size, format, reader.scaledSize(),
                                    format == "jpeg" ? readJpegFrame(head) : std::nullopt);
    if (cost > kMaxDecodeBytes) return {};
    // Left unlocked at first so that small decodes never wait. Once taken, the lock is held until
    // read() has finished, which keeps the memory of two large decodes from adding up.
    std::unique_lock<std::mutex> gate(largeDecodeGate(), std::defer_lock);
    if (cost > kLargeDecodeBytes) gate.lock();
    return reader.read();
}

std::optional<QString> imageHeaderRefusal(const QByteArray& bytes, const QString& what,
                                          QSize readAt) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    readFormatFromContent(reader);
    // No refusal is not a promise that the bytes decode: unreadable data and a header without a
    // size also give none.
    if (!reader.canRead()) return std::nullopt;
    const QByteArray format = reader.format();
    if (!isKeptPictureFormat(format))
        return what + QStringLiteral(" refused: ") + QString::fromLatin1(format) +
               QStringLiteral(" is not a raster picture");
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    if (std::optional<QString> refused = imageSizeRefusal(size, what)) return refused;
    // `readAt` is the size the later decode will ask for; an invalid one stands for a decode at
    // full size.
    return decodeRefusal(size, format, readAt, frameIn(format, bytes), what);
}

std::optional<QString> logoHeaderRefusal(const QByteArray& bytes) {
    return imageHeaderRefusal(bytes, logoWord(), QSize());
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
    // The orientation is not applied, so the pixels come back as they are stored.
    return decodeGuardedImage(bytes, logoWord(), false, refusal);
}

QImage decodePictureForStorage(const QByteArray& bytes, int longest, const QString& what,
                               int (*scaledSide)(int side, int otherSide, int longest)) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    QSize tooLarge;
    QImage image = guardedRead(
        reader, what, nullptr,
        [&](QImageReader& r, QSize announced) {
            if (announced.width() <= longest && announced.height() <= longest) return;
            // Stored orientation: the side lengths are turned upright after scaling.
            r.setScaledSize(QSize(scaledSide(announced.width(), announced.height(), longest),
                                  scaledSide(announced.height(), announced.width(), longest)));
        },
        &tooLarge);
    // Sets a picture that is merely too large apart from one that cannot be read: the first throws
    // with its announced size, the second comes back null. Callers have to handle both.
    if (image.isNull() && tooLarge.isValid()) throw PictureTooLarge(tooLarge);
    return image;
}

QSize fittedLogoSize(QSize size, QSize box) {
    if (size.isEmpty() || box.isEmpty()) return {};
    const qint64 w = size.width(), h = size.height();
    const auto part = [](qint64 side, qint64 to, qint64 from, int limit) {
        // Rounding may not leave the box or reach 0, hence the limits on both ends.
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
        // fittedLogoSize also enlarges, 50 x 50 becoming 200 x 200 in such a box. This test leaves
        // small logos at their own size.
        if (fitted.width() < announced.width()) r.setScaledSize(fitted);
    });
}
