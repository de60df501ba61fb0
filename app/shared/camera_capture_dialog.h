#pragma once

#include <QDialog>
#include <QImage>
#include <memory>

#include "core/services/camera_frame_source.h"

class QLabel;
class QPushButton;

// A small page for one photo: the camera's live view, a shutter and Cancel. The shutter takes
// one still and closes the page with it; Cancel, Escape and a closed window take none. When the
// camera cannot run the page shows its message and only Cancel is left.
class CameraCaptureDialog : public QDialog {
    Q_OBJECT
public:
    explicit CameraCaptureDialog(std::unique_ptr<CameraFrameSource> camera,
                                 QWidget* parent = nullptr);
    ~CameraCaptureDialog() override;

    // The still taken, or a null image.
    QImage still() const { return still_; }
    QPushButton* shutterButton() const { return shutter_; }
    QString errorText() const;

private:
    void shoot();

    std::unique_ptr<CameraFrameSource> camera_;
    QImage still_;
    QPushButton* shutter_;
    QLabel* error_;
};
