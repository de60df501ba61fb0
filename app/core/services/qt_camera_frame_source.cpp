/*
 * Turns the default camera's pictures into a live preview, a readable latest frame and single
 * stills. The constructor links camera, still capture and sink through one session; from then on
 * the sink's signal drives onFrame(), which stores the frame, repaints the preview and then tells
 * listeners. Without a camera those objects stay null, and the other methods test for that. Both
 * error paths share failed_, so at most one failure is emitted and start() has no effect after it.
 */
#include "core/services/qt_camera_frame_source.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QTimer>
#include <QVideoSink>
#include <QWidget>

// Paints the latest frame over its whole area, scaled to cover it and cropped, as a camera
// page shows its picture.
class CameraPreview : public QWidget {
public:
    explicit CameraPreview(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("cameraPreview"));
        // Qt does not clear the widget before painting now, so paintEvent() must cover the whole
        // area itself; its black fill does so even before the first frame.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Hides QWidget::show(), so making the widget visible goes through a QWidget pointer, such as
    // view() returns.
    void show(const QVideoFrame& frame) {
        frame_ = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!frame_.isValid() || frame_.width() <= 0 || frame_.height() <= 0) return;
        // A 1920x1080 frame in a 400x400 widget becomes about 711x400 and starts near x = -156, so
        // both sides are cut equally.
        const QSizeF covered = QSizeF(frame_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(
            QPointF((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
        painter.setClipRect(rect());
        QVideoFrame::PaintOptions options;
        frame_.paint(&painter, target, options);
    }

private:
    QVideoFrame frame_;
};

QString noCameraMessage() { return QStringLiteral("No camera is available on this device."); }

bool cameraAvailable() { return !QMediaDevices::videoInputs().isEmpty(); }

QtCameraFrameSource::QtCameraFrameSource(QObject* parent) : CameraFrameSource(parent) {
    preview_ = new CameraPreview();
    // Without a camera no pipeline is made at all: start() reports the missing camera.
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) return;
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = new QVideoSink(this);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &QtCameraFrameSource::onFrame);
    session_->setVideoSink(sink_);
    camera_ = std::make_unique<QCamera>(device);
    capture_ = std::make_unique<QImageCapture>();
    session_->setCamera(camera_.get());
    session_->setImageCapture(capture_.get());
    connect(camera_.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& message) {
                if (failed_) return;
                failed_ = true;
                emit failed(message.isEmpty() ? std::nullopt : std::optional<QString>(message),
                            QStringLiteral("CameraError: ") + message);
            });
}

QtCameraFrameSource::~QtCameraFrameSource() {
    if (camera_) camera_->stop();
    // The preview belongs to the page that took it; one never taken goes with the source.
    if (preview_ != nullptr && preview_->parent() == nullptr) delete preview_;
}

QWidget* QtCameraFrameSource::view() { return preview_; }

void QtCameraFrameSource::start() {
    if (!camera_) {
        // Reported from the event loop, after start() has returned. The check inside covers
        // several start() calls queued before the first report.
        QTimer::singleShot(0, this, [this] {
            if (failed_) return;
            failed_ = true;
            emit failed(noCameraMessage(), QStringLiteral("CameraError: no camera device"));
        });
        return;
    }
    if (!failed_) camera_->start();
}

void QtCameraFrameSource::stop() {
    if (camera_) camera_->stop();
}

QImage QtCameraFrameSource::latestFrame() const {
    return latest_.isValid() ? latest_.toImage() : QImage();
}

// When capture is not ready, done runs before this returns, with a null image; otherwise it waits
// for the first image or error.
void QtCameraFrameSource::captureStill(std::function<void(const QImage&)> done) {
    if (!capture_ || !capture_->isReadyForCapture()) {
        done(QImage());
        return;
    }
    auto once = std::make_shared<std::function<void(const QImage&)>>(std::move(done));
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    // The first signal cuts both connections and empties the shared callback before calling it, so
    // a later signal finds nothing to run.
    const auto finish = [once, connections](const QImage& image) {
        for (const QMetaObject::Connection& c : *connections) QObject::disconnect(c);
        if (*once) std::exchange(*once, nullptr)(image);
    };
    // Connected before capture(), so an error raised inside that call is still heard.
    connections->append(connect(capture_.get(), &QImageCapture::imageCaptured, this,
                                [finish](int, const QImage& image) { finish(image); }));
    connections->append(
        connect(capture_.get(), &QImageCapture::errorOccurred, this,
                [finish](int, QImageCapture::Error, const QString&) { finish(QImage()); }));
    capture_->capture();
}

void QtCameraFrameSource::onFrame(const QVideoFrame& frame) {
    // Stored before the signal, so a listener that calls latestFrame() gets this frame.
    latest_ = frame;
    if (preview_ != nullptr) preview_->show(frame);
    emit frameAvailable();
}
