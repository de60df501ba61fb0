/*
 * Turns a camera's frames into barcode detections: each new frame is offered to the reader with a
 * callback that fetches the image, and decoded results and camera failures are passed on as
 * signals.
 */
#include "features/products/presentation/camera_barcode_scanner.h"

DecodingBarcodeScanner::DecodingBarcodeScanner(std::unique_ptr<CameraFrameSource> source,
                                               int minIntervalMs)
    : source_(std::move(source)), reader_(minIntervalMs) {
    connect(source_.get(), &CameraFrameSource::frameAvailable, this,
            [this] { reader_.offer([this] { return source_->latestFrame(); }); });
    connect(source_.get(), &CameraFrameSource::failed, this, &CameraBarcodeScanner::failed);
    connect(
        &reader_, &FrameBarcodeReader::decoded, this,
        [this](const QList<DecodedBarcode>& barcodes) { emit detected(detectionOf(barcodes)); });
}

// Members are destroyed after this body runs, reader_ before source_, so the camera is told to
// stop while both still exist.
DecodingBarcodeScanner::~DecodingBarcodeScanner() { source_->stop(); }

void DecodingBarcodeScanner::start() {
    started_ = true;
    if (!reader_.paused()) source_->start();
}

void DecodingBarcodeScanner::setPaused(bool paused) {
    if (paused == reader_.paused()) return;
    reader_.setPaused(paused);
    // Before start() only the reader's state changes; start() then leaves the camera off if the
    // reader is paused.
    if (!started_) return;
    if (paused) {
        source_->stop();
    } else {
        source_->start();
    }
}

QList<ScannedBarcode> DecodingBarcodeScanner::detectionOf(const QList<DecodedBarcode>& barcodes) {
    QList<ScannedBarcode> out;
    for (const DecodedBarcode& barcode : barcodes) out.append({barcode.text, barcode.text});
    return out;
}
