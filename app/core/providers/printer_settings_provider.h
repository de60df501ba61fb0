#pragma once

#include <QFuture>

#include "core/config/printer_settings.h"
#include "core/state/notifier_provider.h"

class PreferencesStore;

// Reads the ten printer keys; missing or unknown values give the defaults. Never fails.
PrinterSettings readPrinterSettings(const PreferencesStore& store);

// Writes the keys one after another (texts trimmed; empty ones removed with their name
// key). A failing write raises; the keys written before it stay written.
void writePrinterSettings(PreferencesStore& store, const PrinterSettings& settings);

// The saved settings of this device, read afresh from the app's preferences store.
QFuture<PrinterSettings> loadPrinterSettingsFromPrefs(const PreferencesStore& store);

class PrinterSettingsNotifier : public AsyncNotifier<PrinterSettings> {
public:
    QFuture<PrinterSettings> build(Ref& ref) override;
    // Saves the settings; on success the state holds them exactly as given.
    QFuture<void> applyPrinterSettings(const PrinterSettings& settings);
};

extern const AsyncNotifierProvider<PrinterSettingsNotifier> printerSettingsProvider;
