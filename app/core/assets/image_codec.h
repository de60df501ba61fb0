#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The image reading and writing that stored logos, product images and uploads share.

enum class ImageEncoding { png, jpeg };

// The decoded image, null when the bytes are not a kept raster picture (see
// isKeptPictureFormat), the reader refuses it for its size or its decode would take more than
// kMaxDecodeBytes. `applyOrientation` turns a photo upright as its camera recorded it. With
// `longest`, a picture larger than that is decoded with its longer side at `longest` (a JPEG
// shrunk while it decodes); `declared`, when given, receives the size its header declares.
QImage decodeImageBytes(const QByteArray& bytes, bool applyOrientation, int longest = 0,
                        QSize* declared = nullptr);

// The image as PNG, or as JPEG at `quality` drawn on an opaque copy; empty when the writer
// fails, with its reason in `failure` when given.
QByteArray encodeImageBytes(const QImage& image, ImageEncoding encoding, int quality,
                            QString* failure = nullptr);

// The longer side (the height when the image is narrower than tall) set to `side`, the other
// in proportion.
QImage scaledLongerSide(const QImage& image, int side);

// A side of a picture brought within `longest`: itself when both sides are within it, `longest`
// for the longer (or equal) side, else in proportion, rounded, at least 1.
int scaledSideWithin(int side, int otherSide, int longest);

// The longer side at 85 %, rounded, between 1 and its length; the other in proportion.
QImage shrunkByAStep(const QImage& image);
