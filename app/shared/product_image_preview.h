#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "ui/theme/app_color_scheme.h"

// A fixed-height preview of a stored product image or logo: nothing for no image, a cloud
// for an image still on the sync server, the picture covering the full width with rounded
// corners, or a broken-image mark when the file cannot be read.
class ProductImagePreview : public QWidget {
    Q_OBJECT
public:
    enum class Shown { nothing, remote, picture, broken };

    ProductImagePreview(const AppColorScheme& colors, const std::optional<QString>& storedValue,
                        int height, QWidget* parent = nullptr);
    void setStoredValue(const std::optional<QString>& storedValue);
    Shown shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The device pixels the picture covers at the preview's present width.
    QSize pixelSize() const;

    QColor iconColor_;
    int height_;
    Shown shown_ = Shown::nothing;
    QString file_;
};
