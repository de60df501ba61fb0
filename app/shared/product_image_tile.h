#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

#include "shared/app_icon.h"

class QPainter;

// What a product image box shows for a stored image value.
enum class ProductImageShown { fallbackIcon, remoteImage, picture };

// Paints a stored product image into `box`, as lists of products show it: without a usable
// value, or while the file cannot be read, the fallback icon (40 px) centred in `iconColor`;
// for an image still held by the sync server ("sync_asset:"), a cloud (36 px); otherwise
// the file (a relative value is looked for below the application support folder, then the
// documents folder) cropped to cover the box, its corners rounded by 12. Decoded pictures
// are kept in the pixmap cache, so a grid of thousands repaints from memory.
ProductImageShown paintProductImageTile(QPainter& painter, const QRectF& box,
                                        const std::optional<QString>& storedImage,
                                        AppIcon fallbackIcon, const QColor& iconColor);
