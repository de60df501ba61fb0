/*
 * Shows one stored product image in a box of fixed height. setStoredValue sorts the value into
 * kind_ and file_, and both painting and shown() start from those two fields. For a file, kind_
 * stays at picture whatever becomes of the read: whether it is loading, broken or ready is asked
 * anew at the present size each time.
 */
#include "shared/product_image_preview.h"

#include <QPainter>

#include "core/assets/product_image_pixmap.h"
#include "shared/app_icon.h"

ProductImagePreview::ProductImagePreview(const AppColorScheme& colors,
                                         const std::optional<QString>& storedValue, int height,
                                         QWidget* parent)
    : QWidget(parent), iconColor_(colors.onSurfaceVariant), height_(height) {
    setObjectName(QStringLiteral("productImagePreview"));
    setStoredValue(storedValue);
}

void ProductImagePreview::setStoredValue(const std::optional<QString>& storedValue) {
    const ProductImageSource source = productImageSource(storedValue);
    // Cleared first, so that a change from a file to a remote image or none leaves no old path
    // behind.
    file_.clear();
    switch (source.kind) {
        case ProductImageSource::Kind::none:
            kind_ = Shown::nothing;
            break;
        case ProductImageSource::Kind::remote:
            kind_ = Shown::remote;
            break;
        case ProductImageSource::Kind::file:
            file_ = source.absolutePath;
            kind_ = Shown::picture;
            // The answer is dropped; the call is made to start the read now instead of at the
            // first paint.
            pictureShown();
            break;
    }
    setFixedHeight(kind_ == Shown::nothing ? 0 : height_);
    update();
}

ProductImagePreview::Shown ProductImagePreview::shown() const {
    return kind_ == Shown::picture ? pictureShown() : kind_;
}

ProductImagePreview::Shown ProductImagePreview::pictureShown() const {
    const KeptPicture kept =
        productImagePixmap(file_, pixelSize(), const_cast<ProductImagePreview*>(this));
    // Readiness is tested before the pixmap, since a null pixmap means a broken file only once the
    // read is over.
    if (!kept.ready) return Shown::loading;
    return kept.pixmap.isNull() ? Shown::broken : Shown::picture;
}

// Takes height_ and not height(), because setStoredValue asks for the picture before it sets the
// fixed height.
QSize ProductImagePreview::pixelSize() const {
    return pixelsOfBox(QSizeF(width(), height_), devicePixelRatioF());
}

void ProductImagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // In a 300 x 120 box the icon is 48 wide and its top left corner lies at (126, 36).
    const qreal iconSize = 0.4 * height_;
    const QRectF iconRect(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2,
                          iconSize, iconSize);
    switch (kind_) {
        case Shown::nothing:
        case Shown::loading:
            return;
        case Shown::picture:
            switch (paintPictureCovering(p, box, file_, 12, this)) {
                case PicturePainted::picture:
                case PicturePainted::pending:
                    return;
                case PicturePainted::none:
                    break;
            }
            // A file that gives no picture gets the broken-image mark.
            [[fallthrough]];
        case Shown::broken:
            paintAppIcon(p, iconRect, AppIcon::brokenImage, iconColor_);
            return;
        case Shown::remote:
            paintAppIcon(p, iconRect, AppIcon::cloudQueue, iconColor_);
            return;
    }
}
