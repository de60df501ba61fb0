#pragma once

#include <QByteArray>
#include <QDir>
#include <QFuture>
#include <QString>
#include <optional>

// Stores picked product images in the "product_images" folder below the application
// support folder, as JPEG at quality 70 with the longer side at most 1200 px, each under a
// new random name.

// A side scaled so that the longer of the two is at most 1200 px.
int scaledProductImageDimension(int side, int otherSide);

// The bytes re-encoded; none when they do not decode as a kept raster picture, or when the
// size guard refuses it (see imageSizeRefusal); PictureTooLarge for a size no decoding here
// takes on.
std::optional<QByteArray> compressProductImage(const QByteArray& bytes);

// Reads the picked file, compresses it and writes it flushed to a new file; the stored
// path relative to the support folder ("product_images/<uuid>.jpg"), or none when the file
// is not an image (nothing is stored then). StateError for a file that cannot be read or
// written. Runs on the calling thread.
std::optional<QString> persistProductImageNow(const QString& pickedFile, const QDir& support);

// The same on a worker thread, below LocalAssetPaths::supportRoot(), so the window does
// not stall on a large photo.
QFuture<std::optional<QString>> persistProductImage(const QString& pickedFile);
