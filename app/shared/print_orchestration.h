#pragma once

#include <QFuture>
#include <QString>
#include <optional>

#include "core/config/printer_settings.h"
#include "core/printing/printer_transports.h"
#include "core/printing/receipt_asset_locator.h"
#include "core/services/share_service.h"
#include "core/state/provider.h"
#include "ui/receipt_templates/receipt_print_service.h"

class AppLocalizations;
class QObject;
class QWidget;
struct ReceiptData;

struct ReceiptPrintResult {
    bool printed = false;
};

// What the print and share routines talk to: the services of the desktop from
// printEnvironmentProvider, unless a test overrides it with fakes.
struct PrintEnvironment {
    ReceiptPrintService* printService = nullptr;
    const PrinterTransports* transports = nullptr;
    const ReceiptAssetLocator* assets = nullptr;
    ShareService* share = nullptr;
};

extern const Provider<PrintEnvironment> printEnvironmentProvider;
// The desktop's services, which serve the whole process; what the provider gives by default.
PrintEnvironment desktopPrintEnvironment();

// Prints on the printer of the settings (saved ones when none are given): an installed
// printer gets the PDF receipt, a network or Bluetooth printer the ESC/POS one. Reports
// the outcome as a notice while `context` lives; never fails.
QFuture<ReceiptPrintResult> printReceiptWithSelectedPrinterOrNotify(
    QWidget* context, ProviderContainer& container, const ReceiptData& receipt,
    const std::optional<PrinterSettings>& settings = std::nullopt);

// The system print dialog with the PDF receipt. Reports failures itself; never fails.
QFuture<void> printReceiptPdfOrNotify(QWidget* context, ProviderContainer& container,
                                      const ReceiptData& receipt);

// Hands the PDF receipt (80 mm roll) to the share service. Reports failures; never fails.
QFuture<void> shareReceiptPdfOrNotify(QWidget* context, ProviderContainer& container,
                                      const QString& fileName, const ReceiptData& receipt,
                                      const QString& subject);

// The catalogue of the nearest language scope of `context`, else English.
const AppLocalizations& receiptTexts(const QObject* context);
