#pragma once

#include <QByteArray>
#include <QDir>
#include <QFuture>
#include <QString>

// Stores picked business logos in the "business_logos" folder below the application support
// folder, each under a new random name. A stored logo file is an image Qt decodes and never
// exceeds kMaxLogoBytes: the receipts and the asset upload take it as it is.

inline constexpr qsizetype kMaxLogoBytes = 524288;
// Larger inputs are never decoded: a small file can still unpack to a huge bitmap, and a
// logo that large is not what anybody meant to pick.
inline constexpr qsizetype kMaxLogoInputBytes = 12582912;

struct CompressedLogo {
    QByteArray bytes;
    // ".png" for an image with an alpha channel, else ".jpg".
    QString extension;
};

// At most 1024 px on the longer side, PNG when the image has alpha, else JPEG from quality
// 88 down to 48, then shrunk by 15 % steps until it fits. Empty bytes for what is no usable
// logo: bytes Qt cannot decode (a file that only declares a size, a truncated one), a size
// the guard refuses (see logoSizeRefusal), an input over kMaxLogoInputBytes, or an image
// that cannot be brought within kMaxLogoBytes.
CompressedLogo compressBusinessLogoFile(const QByteArray& bytes);

// Reads the picked file, compresses it and writes it flushed to a new file; the stored path
// relative to the support folder ("business_logos/<uuid>.png" or ".jpg"), or empty when the
// file is no usable logo (nothing is stored then: the picker shows its error and the form
// keeps its earlier logo). StateError for a file that cannot be read or written. Runs on
// the calling thread.
QString persistBusinessLogoNow(const QString& pickedFile, const QDir& support);

// The same on a worker thread, below LocalAssetPaths::supportRoot(), so the window does not
// stall on a large photo.
QFuture<QString> persistBusinessLogo(const QString& pickedFile);
