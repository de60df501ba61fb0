#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

class QImageReader;

// Logos and product pictures reach the screens and receipts from a picked file, the camera, a
// file stored by an older version or another device's upload. Their size is read from the
// file's header before a pixel is decoded, so a small file that unpacks into a huge bitmap, or
// into a sliver thousands of times longer than wide, is refused instead of stalling the till.

// Far above any picture this app stores (logos at most 1024 px a side when picked, product
// images 1200, uploads 2048), far below what would hold the till's memory for seconds.
inline constexpr qint64 kMaxLogoPixels = qint64(4096) * 4096;
// The longer side at most this many times the shorter. Past it a logo prints as a thin line on
// the roll and a product card shows a smear; a banner logo of 10 to 1 still passes.
inline constexpr int kMaxLogoAspect = 20;

// Whether neither side is more than kMaxLogoAspect times the other (false for an empty size).
bool logoAspectAcceptable(QSize size);

// Why a picture of this size is refused, or none when it is acceptable. An empty size is
// refused. `what` names the picture in the reason ("logo of 1x100000 px refused: ...").
std::optional<QString> imageSizeRefusal(QSize size, const QString& what);
std::optional<QString> logoSizeRefusal(QSize size);

// What the header of `bytes` says about the image's size: a refusal when the bytes are an
// image whose announced size is refused, none for an acceptable image and for bytes that are
// no image at all. Decodes nothing.
std::optional<QString> imageHeaderRefusal(const QByteArray& bytes, const QString& what);
std::optional<QString> logoHeaderRefusal(const QByteArray& bytes);

// The image `reader` decodes, or a null image when it is no image, its header gives no size or
// the size is refused; `refusal`, when given, receives the reason of a refused size.
QImage decodeGuardedImage(QImageReader& reader, const QString& what, QString* refusal = nullptr);
QImage decodeGuardedImage(const QByteArray& bytes, const QString& what, bool applyOrientation,
                          QString* refusal = nullptr);
QImage decodeLogoImage(const QByteArray& bytes, QString* refusal = nullptr);

// `size` scaled to fit inside `box`, its proportions kept, neither side below 1. Also
// enlarges: the receipt logo takes the full width of its box.
QSize fittedLogoSize(QSize size, QSize box);

// The logo file at `path` decoded straight at its size fitted inside `box` (never enlarged);
// null when it cannot be read or is refused.
QImage readFittedLogo(const QString& path, QSize box);

// The picture file at `path` decoded straight at `box`: scaled to cover it, never enlarged,
// and cut to it around the centre (smaller than `box` only for a picture smaller than it).
// Null when it cannot be read or is refused.
QImage readCoveringImage(const QString& path, QSize box);
