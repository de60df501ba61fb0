#include "features/products/presentation/product_form_services.h"

#include <QTimer>

namespace {

class NoCameraScanner : public CameraBarcodeScanner {
public:
    void start() override {
        QTimer::singleShot(0, this, [this] {
            emit failed(QStringLiteral("No camera is available on this device."),
                        QStringLiteral("CameraError: no camera device"));
        });
    }
};

}  // namespace

std::unique_ptr<CameraBarcodeScanner> desktopCameraBarcodeScanner() {
    return std::make_unique<NoCameraScanner>();
}

ProductFormServices ProductFormServices::withDefaults() const {
    ProductFormServices out = *this;
    if (!out.imagePicker) out.imagePicker = desktopImageFilePicker();
    if (!out.scannerFactory) out.scannerFactory = [] { return desktopCameraBarcodeScanner(); };
    return out;
}
