#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "features/products/presentation/product_form_services.h"
#include "ui/theme/app_theme.h"

class AppLifecycleObserver;
class QLabel;
class QToolButton;

// A full-screen camera page that reads one barcode or QR code and hands its text back. When
// the camera cannot run it shows the scanner's own error and stays open until closed.
class BarcodeScannerScreen : public QWidget {
    Q_OBJECT
public:
    BarcodeScannerScreen(const AppTheme& theme, std::unique_ptr<CameraBarcodeScanner> scanner,
                         std::function<void(const std::optional<QString>&)> done,
                         QWidget* parent = nullptr);
    ~BarcodeScannerScreen() override;

    QToolButton* closeButton() const { return close_; }
    CameraBarcodeScanner* scanner() const { return scanner_.get(); }
    // The error shown in place of the camera, or empty.
    QString errorText() const;

    // The first barcode with a usable text (raw, else display value), trimmed; none when no
    // barcode has one.
    static std::optional<QString> firstCode(const QList<ScannedBarcode>& barcodes);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onDetect(const QList<ScannedBarcode>& barcodes);
    void finish(const std::optional<QString>& code);

    std::unique_ptr<CameraBarcodeScanner> scanner_;
    std::function<void(const std::optional<QString>&)> done_;
    bool handled_ = false;
    bool reported_ = false;
    QToolButton* close_;
    QLabel* error_;
    AppLifecycleObserver* lifecycle_ = nullptr;
};

// Pushes the scanner page over `from`'s window; `done` hears the scanned text, or none when
// the page closes without one. It hears once.
void openBarcodeScanner(const AppTheme& theme, QWidget* from,
                        const std::function<std::unique_ptr<CameraBarcodeScanner>()>& factory,
                        std::function<void(const std::optional<QString>&)> done);
