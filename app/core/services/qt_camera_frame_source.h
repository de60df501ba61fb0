#pragma once

#include <QImage>
#include <QVideoFrame>
#include <functional>
#include <memory>

#include "core/services/camera_frame_source.h"

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoSink;
class CameraPreview;

// The text a page shows when the machine has no camera at all.
QString noCameraMessage();
// Whether the machine lists a camera.
bool cameraAvailable();

// The machine's default camera through Qt Multimedia: a capture session feeding a video sink
// whose frames a painted preview shows filling its area (scaled to cover, cropped). With no
// camera it fails at start with noCameraMessage().
class QtCameraFrameSource : public CameraFrameSource {
    Q_OBJECT
public:
    explicit QtCameraFrameSource(QObject* parent = nullptr);
    ~QtCameraFrameSource() override;

    QWidget* view() override;
    void start() override;
    void stop() override;
    QImage latestFrame() const override;

    void captureStill(std::function<void(const QImage&)> done) override;

private:
    void onFrame(const QVideoFrame& frame);

    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QImageCapture> capture_;
    QVideoSink* sink_ = nullptr;
    CameraPreview* preview_ = nullptr;
    QVideoFrame latest_;
    bool failed_ = false;
};
