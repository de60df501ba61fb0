#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// A logo reaches the receipts from a picked file, a file stored by an older version or another
// device's upload. Its size is read from the file's header before a pixel is decoded, so a
// small file that unpacks into a huge bitmap, or into a sliver thousands of times longer than
// wide, is refused instead of stalling the till and flooding the printer.

// Far above any logo this app stores (at most 1024 px a side when picked, 2048 when
// uploaded), far below what would hold the till's memory for seconds.
inline constexpr qint64 kMaxLogoPixels = qint64(4096) * 4096;
// The longer side at most this many times the shorter. Past it the logo prints as a thin
// line on the roll; a banner logo of 10 to 1 still passes.
inline constexpr int kMaxLogoAspect = 20;

// Whether neither side is more than kMaxLogoAspect times the other (false for an empty size).
bool logoAspectAcceptable(QSize size);

// Why a logo of this size is refused, or none when it is acceptable. An empty size is refused.
std::optional<QString> logoSizeRefusal(QSize size);

// What the header of `bytes` says about the image's size: a refusal when the bytes are an
// image whose announced size is refused (see logoSizeRefusal), none for an acceptable image
// and for bytes that are no image at all. Decodes nothing.
std::optional<QString> logoHeaderRefusal(const QByteArray& bytes);

// The decoded logo, or a null image when the bytes are not an image, its header gives no size
// or the size is refused; `refusal`, when given, receives the reason of a refused size.
QImage decodeLogoImage(const QByteArray& bytes, QString* refusal = nullptr);

// `size` scaled to fit inside `box`, its proportions kept, neither side below 1. Also
// enlarges: the receipt logo takes the full width of its box.
QSize fittedLogoSize(QSize size, QSize box);
