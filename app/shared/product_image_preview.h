#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "ui/theme/app_color_scheme.h"

// A fixed-height preview of a stored product image or logo: nothing for no image, a cloud
// for an image still on the sync server, the picture covering the full width with rounded
// corners, or a broken-image mark when the file cannot be read. While the file is read on a
// worker thread the box stays empty (loading).
class ProductImagePreview : public QWidget {
    Q_OBJECT
public:
    enum class Shown { nothing, remote, picture, broken, loading };

    ProductImagePreview(const AppColorScheme& colors, const std::optional<QString>& storedValue,
                        int height, QWidget* parent = nullptr);
    void setStoredValue(const std::optional<QString>& storedValue);
    Shown shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The device pixels the picture covers at the preview's present width.
    QSize pixelSize() const;

    // What the picture file shows as at the present size; starts reading it when needed.
    Shown pictureShown() const;

    QColor iconColor_;
    int height_;
    Shown kind_ = Shown::nothing;  // nothing, remote, or picture for a file
    QString file_;
};
