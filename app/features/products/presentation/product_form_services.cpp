/*
 * Builds the desktop camera barcode scanner and fills the gaps in a ProductFormServices with the
 * desktop pieces.
 */
#include "features/products/presentation/product_form_services.h"

#include "core/services/qt_camera_frame_source.h"
#include "features/products/presentation/camera_barcode_scanner.h"
#include "shared/camera_image_picker.h"

std::unique_ptr<CameraBarcodeScanner> desktopCameraBarcodeScanner() {
    return std::make_unique<DecodingBarcodeScanner>(std::make_unique<QtCameraFrameSource>());
}

// Works on a copy, so the caller's set stays as it was. `newCategory` gets no default and stays
// empty if it came empty.
ProductFormServices ProductFormServices::withDefaults() const {
    ProductFormServices out = *this;
    if (!out.imagePicker) out.imagePicker = cameraOrFileImagePicker();
    if (!out.scannerFactory) out.scannerFactory = [] { return desktopCameraBarcodeScanner(); };
    return out;
}
