#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "shared/app_icon.h"

class QPainter;
class QRectF;

// What a product image box shows for a stored value; `loading` is the placeholder icon shown
// while the picture's file is still being read.
enum class ProductImageShown { fallbackIcon, remoteImage, picture, loading };

// Paints a stored product image or logo filling `box`: the picture covering it with rounded
// corners, a cloud (36 px) for an image still on the sync server, else the caller's
// placeholder icon (40 px), all centred and in `iconColor`. For painted lists and cards: a
// picture not read yet is read on a worker thread and the painter's widget repainted then.
ProductImageShown paintProductImageTile(QPainter& painter, const QRectF& box,
                                        const std::optional<QString>& storedValue,
                                        AppIcon placeholderIcon, const QColor& iconColor);

// The same as a widget that fills the space its parent gives it; takes no taps.
class ProductImageTile : public QWidget {
    Q_OBJECT
public:
    using Shown = ProductImageShown;

    ProductImageTile(const std::optional<QString>& storedValue, AppIcon placeholderIcon,
                     const QColor& iconColor, QWidget* parent = nullptr);
    void setStoredValue(const std::optional<QString>& storedValue);
    void setPlaceholderIcon(AppIcon icon);
    Shown shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> storedValue_;
    AppIcon placeholderIcon_;
    QColor iconColor_;
};
