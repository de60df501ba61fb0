#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

#include "core/assets/jpeg_frame.h"

class QImageReader;

// Logos and product pictures reach the screens and receipts from a picked file, the camera, a
// file stored by an older version or another device's upload. Their size is read from the
// file's header before a pixel is decoded, so a small file that unpacks into a huge bitmap, or
// into a sliver thousands of times longer than wide, is refused instead of stalling the till.

// The most pixels a picture is decoded into: far above any picture this app stores (logos at
// most 1024 px a side when picked, product images 1200, uploads 2048), far below what would hold
// the till's memory for seconds. A JPEG is decoded at a half, a quarter or an eighth of its size
// when it is read for a smaller box, so a camera photo passes where a PNG of its size does not.
inline constexpr qint64 kMaxLogoPixels = qint64(4096) * 4096;
// The most pixels a picture may declare at all: above the 200-megapixel phones, far below the
// sizes a crafted header announces.
inline constexpr qint64 kMaxDeclaredPixels = 200'000'000;
// The most memory one decode may take: the pixels it writes and, for a JPEG whose decoder holds
// the whole picture (a progressive one), the coefficients it keeps. A progressive photo is taken
// up to about 64 million pixels (colour at the cameras' usual half resolution of colour, 3 bytes
// a pixel), 34 million with colour at full resolution (6 bytes) and 100 million in grey (2).
inline constexpr qint64 kMaxDecodeBytes = qint64(200) << 20;
// A decode that takes more than this waits until no other such decode runs, wherever it is
// asked for (the card pictures' threads, a picked picture, a receipt's logo): two of them at
// once would hold twice the memory a till is meant to spare for one.
inline constexpr qint64 kLargeDecodeBytes = qint64(32) << 20;
// The longer side at most this many times the shorter. Past it a logo prints as a thin line on
// the roll and a product card shows a smear; a banner logo of 10 to 1 still passes.
inline constexpr int kMaxLogoAspect = 20;

// Whether neither side is more than kMaxLogoAspect times the other (false for an empty size).
bool logoAspectAcceptable(QSize size);

// Whether `format`, as the reader names it after reading the bytes, is one of the raster
// formats a camera, phone or scanner writes (JPEG, PNG, WebP, HEIF, TIFF, BMP). Vector
// pictures are never kept: drawing one can take minutes and no header tells how long.
bool isKeptPictureFormat(const QByteArray& format);

// The file name patterns ("*.jpg", "*.png", ...) of the kept formats that a reader on this
// machine takes: what a file chooser offers.
QStringList readablePicturePatterns();

// Whether the file at `path` holds, by its bytes, a picture in a kept format that a reader on
// this machine takes; false too for a file that cannot be read. Decodes nothing.
bool isReadablePictureFile(const QString& path);

// A picture whose declared size no decoding here may take on: more than kMaxDeclaredPixels,
// or more than kMaxLogoPixels once the decoder has done what it can to shrink it.
class PictureTooLarge : public std::exception {
public:
    explicit PictureTooLarge(QSize size) : size_(size) {}
    QSize size() const { return size_; }
    const char* what() const noexcept override { return "picture too large"; }

private:
    QSize size_;
};

// The pixels a picture of `size` in `format` decodes into when read at `scaled` (invalid: its
// own size): a JPEG read for a smaller box is decoded at the smallest of its half, quarter or
// eighth that still covers it.
qint64 decodedPixels(QSize size, const QByteArray& format, QSize scaled);

// The memory a decode of that picture takes: its pixels at 4 bytes and, for a JPEG, the
// coefficients its decoder holds for `frame` (none: a frame that could not be read, counted at
// the most a decoder may hold).
qint64 decodeBytes(QSize size, const QByteArray& format, QSize scaled,
                   const std::optional<JpegFrame>& frame);

// What `reader` decodes, its format and size read and its scaled size set, when that takes at
// most kMaxDecodeBytes (else a null image); a large decode waits for any other to finish.
// `head` is the start of its bytes, read before the reader read its size.
QImage readWithinMemory(QImageReader& reader, QByteArrayView head);

// Why a picture of this size is refused, or none when it is acceptable. An empty size is
// refused. `what` names the picture in the reason ("logo of 1x100000 px refused: ...").
std::optional<QString> imageSizeRefusal(QSize size, const QString& what);
std::optional<QString> logoSizeRefusal(QSize size);

// What the header of `bytes` says about the image: a refusal when the bytes are a picture in a
// format that is not kept, or one whose announced size is refused or does not decode within
// kMaxLogoPixels when read at `readAt` (invalid: at its own size; the default, a pixel, counts
// what a decoder shrinks while it reads at the smallest fraction it reads at, as for pictures
// shown and printed at a few hundred pixels); none for an acceptable picture and for bytes that
// are no image at all. Decodes nothing.
std::optional<QString> imageHeaderRefusal(const QByteArray& bytes, const QString& what,
                                          QSize readAt = QSize(1, 1));
// For decodeLogoImage, which reads a logo whole.
std::optional<QString> logoHeaderRefusal(const QByteArray& bytes);

// The image `reader` decodes, or a null image when it is no image, not in a kept format, its
// header gives no size or the size is refused; `refusal`, when given, receives the reason of a
// refused format or size. The format is read from the bytes, never from the file's name.
QImage decodeGuardedImage(QImageReader& reader, const QString& what, QString* refusal = nullptr);
QImage decodeGuardedImage(const QByteArray& bytes, const QString& what, bool applyOrientation,
                          QString* refusal = nullptr);
QImage decodeLogoImage(const QByteArray& bytes, QString* refusal = nullptr);

// A picked or photographed picture decoded with its longer side at most `longest` (never
// enlarged; the other side from `otherSide(side, other side)`), turned upright as its camera
// recorded it; a JPEG is shrunk while it decodes. Null when it is no picture or its format or
// proportions are refused; PictureTooLarge when its size cannot be decoded within bounds.
QImage decodePictureForStorage(const QByteArray& bytes, int longest, const QString& what,
                               int (*scaledSide)(int side, int otherSide, int longest));

// `size` scaled to fit inside `box`, its proportions kept, neither side below 1. Also
// enlarges: the receipt logo takes the full width of its box.
QSize fittedLogoSize(QSize size, QSize box);

// The logo file at `path` decoded straight at its size fitted inside `box` (never enlarged);
// null when it cannot be read or is refused.
QImage readFittedLogo(const QString& path, QSize box);
