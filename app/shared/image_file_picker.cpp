/*
 * The picker opens a file dialog in the user's pictures folder, filtered to the readable picture
 * patterns, and turns the empty answer of a cancelled dialog into no value.
 */
#include "shared/image_file_picker.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QStringList>

#include "core/assets/logo_image_guard.h"
#include "core/services/system_dialog_scope.h"

namespace {

class FileDialogPicker : public ImageFilePicker {
public:
    std::optional<QString> pick(QWidget* parent, ImagePickerSource) override {
        // Only the raster formats that are kept and read here: a vector picture is never taken.
        const QStringList patterns = readablePicturePatterns();
        // Lives until pick() returns, so it spans the whole time the dialog blocks here.
        SystemDialogScope systemDialog;
        const QString file = QFileDialog::getOpenFileName(
            parent, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
        if (file.isEmpty()) return std::nullopt;
        return file;
    }
};

}  // namespace

std::shared_ptr<ImageFilePicker> desktopImageFilePicker() {
    return std::make_shared<FileDialogPicker>();
}
