#pragma once

#include <memory>

#include "core/services/camera_frame_source.h"
#include "core/services/frame_barcode_reader.h"
#include "features/products/presentation/product_form_services.h"

// A scanner made of a camera and the frame reader: the camera's frames go to the reader a few
// times a second, and each frame with barcodes becomes one detection.
class DecodingBarcodeScanner : public CameraBarcodeScanner {
    Q_OBJECT
public:
    explicit DecodingBarcodeScanner(std::unique_ptr<CameraFrameSource> source,
                                    int minIntervalMs = 150);
    ~DecodingBarcodeScanner() override;

    QWidget* cameraView() override { return source_->view(); }
    void start() override;
    void setPaused(bool paused) override;

    const FrameBarcodeReader& reader() const { return reader_; }
    CameraFrameSource& source() const { return *source_; }

    static QList<ScannedBarcode> detectionOf(const QList<DecodedBarcode>& barcodes);

private:
    std::unique_ptr<CameraFrameSource> source_;
    FrameBarcodeReader reader_;
    bool started_ = false;
};
