#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <functional>

#include "core/services/barcode_image_decoder.h"

// Reads barcodes from a stream of camera frames off the UI thread. A camera offers 30 frames a
// second; the reader takes one only when no decode is running and `minInterval` has passed
// since the last one began, and drops the rest, so the UI thread pays for a hand-over and
// never for a decode.
class FrameBarcodeReader : public QObject {
    Q_OBJECT
public:
    explicit FrameBarcodeReader(int minIntervalMs = 150, QObject* parent = nullptr);
    ~FrameBarcodeReader() override;

    // Whether offer() would take a frame now; ask before converting a camera frame.
    bool wantsFrame() const;
    // Starts decoding `frame` when wantsFrame(); answers whether it was taken.
    bool offer(const QImage& frame);
    // The same, asking `frame` for the picture only when it is taken (a camera frame's
    // conversion costs the UI thread a few milliseconds).
    bool offer(const std::function<QImage()>& frame);
    // A paused reader takes nothing, and a decode that was running reports nothing.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    int decodedFrames() const { return decodedFrames_; }
    int droppedFrames() const { return droppedFrames_; }

signals:
    // The barcodes of one frame; frames without a barcode report nothing.
    void decoded(const QList<DecodedBarcode>& barcodes);

private:
    void finished();

    int minIntervalMs_;
    bool paused_ = false;
    bool decoding_ = false;
    int decodedFrames_ = 0;
    int droppedFrames_ = 0;
    QElapsedTimer sinceLast_;
    QThreadPool pool_;
    QFutureWatcher<QList<DecodedBarcode>> watcher_;
};
