#pragma once

#include <QString>
#include <memory>
#include <optional>

class QWidget;

// Where a picked image comes from.
enum class ImagePickerSource { gallery, camera };

// Picks one image file; none when the user cancels. A desktop has neither a camera roll nor
// a camera, so the desktop one offers a file dialog for both sources. Screens take it as a
// parameter, so tests hand in a file of their own.
class ImageFilePicker {
public:
    virtual ~ImageFilePicker() = default;
    virtual std::optional<QString> pick(QWidget* parent, ImagePickerSource source) = 0;
};

std::shared_ptr<ImageFilePicker> desktopImageFilePicker();
