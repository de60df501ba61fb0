/*
 * Offers one picker for two sources: a gallery pick goes on to the desktop file picker, a camera
 * pick runs the photo page and writes its still to disk. Either way the caller gets a file path;
 * an empty result means the user backed out, while a failure is thrown.
 */
#include "shared/camera_image_picker.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUuid>

#include "core/errors/app_exception.h"
#include "core/services/qt_camera_frame_source.h"
#include "l10n/app_localizations.h"
#include "shared/camera_capture_dialog.h"
#include "shared/ui_support.h"

namespace {

class CameraOrFilePicker : public ImageFilePicker {
public:
    explicit CameraOrFilePicker(std::function<std::unique_ptr<CameraFrameSource>()> camera)
        : camera_(std::move(camera)), files_(desktopImageFilePicker()) {}

    std::optional<QString> pick(QWidget* parent, ImagePickerSource source) override {
        if (source == ImagePickerSource::gallery) return files_->pick(parent, source);
        std::unique_ptr<CameraFrameSource> camera;
        if (camera_) {
            camera = camera_();
        } else {
            // Asked just for the default camera; one made by the factory skips this check.
            if (!cameraAvailable()) throw PlainException(textsFor(parent).noCameraAvailable());
            camera = std::make_unique<QtCameraFrameSource>();
        }
        CameraCaptureDialog page(std::move(camera), parent);
        // Blocks in the page's own event loop. An accepted page with a null still counts as
        // cancelled, so no empty picture is written.
        if (page.exec() != QDialog::Accepted || page.still().isNull()) return std::nullopt;
        const std::optional<QString> file = writeCameraStill(page.still());
        if (!file) throw PlainException(QStringLiteral("Could not write the camera picture"));
        return file;
    }

private:
    std::function<std::unique_ptr<CameraFrameSource>()> camera_;
    std::shared_ptr<ImageFilePicker> files_;
};

}  // namespace

std::shared_ptr<ImageFilePicker> cameraOrFileImagePicker(
    std::function<std::unique_ptr<CameraFrameSource>()> camera) {
    return std::make_shared<CameraOrFilePicker>(std::move(camera));
}

std::optional<QString> writeCameraStill(const QImage& still) {
    QDir folder(QDir::temp().filePath(QStringLiteral("tallymar-camera")));
    if (!folder.mkpath(QStringLiteral("."))) return std::nullopt;
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QFileInfo& old :
         folder.entryInfoList({QStringLiteral("still-*.png")}, QDir::Files)) {
        // A still last written 25 hours ago goes, one of 23 hours stays. A failed removal is
        // ignored and does not fail the pick.
        if (old.lastModified().toUTC() < dayAgo) QFile::remove(old.absoluteFilePath());
    }
    // The name must keep matching the filter above, or old stills would pile up.
    const QString path = folder.filePath(QStringLiteral("still-") +
                                         QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                         QStringLiteral(".png"));
    if (!still.save(path, "PNG")) return std::nullopt;
    return path;
}
