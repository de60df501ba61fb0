#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "shared/image_file_picker.h"

class ProviderContainer;
class QWidget;

// One barcode of a camera detection.
struct ScannedBarcode {
    std::optional<QString> rawValue;
    std::optional<QString> displayValue;
};

// A live camera that reads barcodes. It reports detections, or one failure when the camera
// cannot run (no device, no permission, no support), with an optional message and the
// failure's own text.
class CameraBarcodeScanner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The view the page shows over its whole body (none: the page shows its own ground).
    virtual QWidget* cameraView() { return nullptr; }
    virtual void start() = 0;
    // While the app is in the background the camera rests and nothing is read.
    virtual void setPaused(bool) {}

signals:
    void detected(const QList<ScannedBarcode>& barcodes);
    void failed(const std::optional<QString>& message, const QString& text);
};
// The machine's default camera, read by the frame reader; with no camera it fails at start.
std::unique_ptr<CameraBarcodeScanner> desktopCameraBarcodeScanner();

// The platform pieces the product form uses; empty members take the desktop ones.
struct ProductFormServices {
    std::shared_ptr<ImageFilePicker> imagePicker;
    std::function<std::unique_ptr<CameraBarcodeScanner>()> scannerFactory;
    // Asks for a new category of the business over `parent`; `done` hears its id, or none.
    // The categories feature's dialog, handed in from above (the shell fills it), since the
    // form does not reach into another feature's screens. Left empty, the form offers no
    // "new category" button.
    std::function<void(ProviderContainer& container, const QString& businessId, QWidget* parent,
                       std::function<void(const std::optional<QString>&)> done)>
        newCategory;

    ProductFormServices withDefaults() const;
};
