#include "features/products/presentation/product_form_services.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>
#include <QTimer>

#include "core/theme/app_dialog_frame.h"

namespace {

class FileDialogImagePicker : public ProductImagePicker {
public:
    std::optional<QString> pick(QWidget* parent, ImagePickSource) override {
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        }
        SystemDialogScope systemDialog;
        const QString file = QFileDialog::getOpenFileName(
            parent, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
        if (file.isEmpty()) return std::nullopt;
        return file;
    }
};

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

std::shared_ptr<ProductImagePicker> desktopProductImagePicker() {
    return std::make_shared<FileDialogImagePicker>();
}

std::unique_ptr<CameraBarcodeScanner> desktopCameraBarcodeScanner() {
    return std::make_unique<NoCameraScanner>();
}

ProductFormServices ProductFormServices::withDefaults() const {
    ProductFormServices out = *this;
    if (!out.imagePicker) out.imagePicker = desktopProductImagePicker();
    if (!out.scannerFactory) out.scannerFactory = [] { return desktopCameraBarcodeScanner(); };
    return out;
}
