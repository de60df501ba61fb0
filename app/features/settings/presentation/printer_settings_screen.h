#pragma once

#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/config/printer_settings.h"
#include "features/business/domain/entities/business_entity.h"

class AppLocalizations;
class BusyButton;
class ProviderContainer;
class QToolButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
struct ReceiptData;

// True for four dot-separated whole numbers of 0 to 255 (leading zeros allowed).
bool isValidIpv4(const QString& text);

// Where the device's receipt printer is chosen, checked with a test print and saved.
// Nothing is stored until a save passes validation.
class PrinterSettingsScreen : public QWidget {
public:
    using CurrentBusiness = std::function<std::optional<BusinessEntity>()>;
    PrinterSettingsScreen(ProviderContainer& container, CurrentBusiness currentBusiness,
                          QWidget* parent = nullptr);

    const std::optional<PrinterSettings>& draft() const { return draft_; }
    bool isBusy() const { return saving_ || picking_ || testing_; }
    void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }

    // The receipt the test print sends.
    ReceiptData buildPrinterTestReceipt() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void loadDraft();
    void save();
    std::optional<PrinterSettings> validatedDraftFromForm();
    void pickBluetoothPrinter();
    void pickUsbPrinter();
    void testPrintSelectedPrinter();
    void setDraft(const PrinterSettings::Changes& changes);
    void rebuild();
    void retranslate();
    using Text = std::function<QString(const AppLocalizations&)>;
    // A label whose text follows the language.
    QLabel* translated(QLabel* label, Text text);
    void endPicking();
    QWidget* buildForm();
    QWidget* buildTemplatePicker();

    ProviderContainer& container_;
    CurrentBusiness currentBusiness_;
    std::function<void()> onBack_;
    std::optional<PrinterSettings> draft_;
    QString usbInterfaceText_;
    bool loading_ = true, saving_ = false, picking_ = false, testing_ = false;
    // The saved template shows selected at once; later choices move to it.
    bool templatesShown_ = false;

    QProgressBar* loadingIndicator_ = nullptr;
    QWidget* content_ = nullptr;
    QFrame* sideCard_ = nullptr;
    QToolButton* back_ = nullptr;
    BusyButton* sideSave_ = nullptr;
    BusyButton* bottomSave_ = nullptr;
    QComboBox* connectionField_ = nullptr;
    QComboBox* paperField_ = nullptr;
    QList<QFrame*> templateCards_;
    QWidget* ipSection_ = nullptr;
    QLineEdit* ipField_ = nullptr;
    QWidget* bluetoothSection_ = nullptr;
    QLabel* bluetoothSubtitle_ = nullptr;
    QPushButton* bluetoothSearch_ = nullptr;
    QWidget* usbSection_ = nullptr;
    QLabel* usbSubtitle_ = nullptr;
    QPushButton* usbSearch_ = nullptr;
    BusyButton* testPrint_ = nullptr;
    std::vector<std::pair<QLabel*, Text>> captions_;
};
