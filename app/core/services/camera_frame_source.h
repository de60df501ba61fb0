#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// A camera as the scanner and the photo page use it: a live view, the latest frame on request,
// and one failure when the camera cannot run. The desktop one drives the machine's camera;
// tests hand in frames of their own.
class CameraFrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The live view, owned by the source until a page takes it; none when there is nothing to
    // show.
    virtual QWidget* view() { return nullptr; }
    virtual void start() = 0;
    virtual void stop() = 0;
    // The frame last shown, as a picture (converted only when asked).
    virtual QImage latestFrame() const = 0;
    // Takes one still; `done` hears the picture, or a null image when none could be taken.
    // A camera without a still mode hands over the frame it shows.
    virtual void captureStill(std::function<void(const QImage&)> done) { done(latestFrame()); }

signals:
    void frameAvailable();
    // The camera cannot run: its own message when it gave one, and the failure's text.
    void failed(const std::optional<QString>& message, const QString& text);
};
