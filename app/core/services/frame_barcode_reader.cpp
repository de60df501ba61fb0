/*
 * Passes single frames to a one-thread pool and reports the result through a future watcher. The
 * flags, counters and timer are changed outside the pool's work, which touches only its own copy
 * of the frame.
 */
#include "core/services/frame_barcode_reader.h"

#include <QtConcurrent>

FrameBarcodeReader::FrameBarcodeReader(int minIntervalMs, QObject* parent)
    : QObject(parent), minIntervalMs_(minIntervalMs) {
    pool_.setMaxThreadCount(1);
    connect(&watcher_, &QFutureWatcherBase::finished, this, &FrameBarcodeReader::finished);
}

FrameBarcodeReader::~FrameBarcodeReader() {
    // Disconnected first so that no result reaches a half-destroyed reader; then the running
    // decode is waited for.
    watcher_.disconnect(this);
    pool_.waitForDone();
}

bool FrameBarcodeReader::wantsFrame() const {
    if (paused_ || decoding_) return false;
    return !sinceLast_.isValid() || sinceLast_.elapsed() >= minIntervalMs_;
}

bool FrameBarcodeReader::offer(const QImage& frame) {
    return offer([&frame] { return frame; });
}

bool FrameBarcodeReader::offer(const std::function<QImage()>& takeFrame) {
    if (!wantsFrame()) {
        ++droppedFrames_;
        return false;
    }
    // A null picture leaves the timer untouched, so the next frame may be tried at once.
    const QImage frame = takeFrame();
    if (frame.isNull()) {
        ++droppedFrames_;
        return false;
    }
    decoding_ = true;
    sinceLast_.start();
    watcher_.setFuture(QtConcurrent::run(&pool_, [frame] { return decodeBarcodes(frame); }));
    return true;
}

void FrameBarcodeReader::setPaused(bool paused) { paused_ = paused; }

void FrameBarcodeReader::finished() {
    // Cleared before any return, or wantsFrame() would refuse every later frame.
    decoding_ = false;
    ++decodedFrames_;
    QList<DecodedBarcode> found;
    try {
        found = watcher_.future().result();
    } catch (...) {
        return;  // a frame the reader cannot read is a frame without a barcode
    }
    if (paused_ || found.isEmpty()) return;
    emit decoded(found);
}
