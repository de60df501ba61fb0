/*
 * Moves printer settings between the preferences store, which holds ten separate keys, and one
 * PrinterSettings record. Enum fields pass through word tables, used by parse() on the way in and
 * word() on the way out, so both directions agree. The notifier builds its state from
 * readPrinterSettings() and saves through writePrinterSettings(), publishing only after the write
 * has returned. The work runs synchronously, so the futures handed out are already finished.
 */
#include "core/providers/printer_settings_provider.h"

#include <QPromise>
#include <limits>

#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"

namespace {

// These names are the storage format: after renaming one, the value a device saved under the old
// name is no longer found.
const QString kConnectionType = QStringLiteral("tallymar_printer_connection_type");
const QString kPaperSize = QStringLiteral("tallymar_printer_paper_size");
const QString kNetworkIp = QStringLiteral("tallymar_printer_network_ip");
const QString kBluetoothAddress = QStringLiteral("tallymar_printer_bluetooth_address");
const QString kBluetoothName = QStringLiteral("tallymar_printer_bluetooth_name");
const QString kUsbDeviceId = QStringLiteral("tallymar_printer_usb_device_id");
const QString kUsbDeviceName = QStringLiteral("tallymar_printer_usb_device_name");
const QString kUsbDriverType = QStringLiteral("tallymar_printer_usb_driver_type");
const QString kUsbInterfaceNumber = QStringLiteral("tallymar_printer_usb_interface_number");
const QString kReceiptTemplate = QStringLiteral("tallymar_receipt_template");

// Pairs an enum member with its stored text. The order of a table matters, since its first row is
// the fallback of both parse() and word().
template <class E>
struct Word {
    E value;
    const char* text;
};

constexpr Word<PrinterConnectionType> kConnectionWords[] = {
    {PrinterConnectionType::network, "network"},
    {PrinterConnectionType::bluetooth, "bluetooth"},
    {PrinterConnectionType::usb, "usb"}};
// A stored "80" gives mm80; "80mm" or a missing value gives mm58, the first row.
constexpr Word<PrinterPaperSize> kPaperWords[] = {{PrinterPaperSize::mm58, "58"},
                                                  {PrinterPaperSize::mm80, "80"}};
constexpr Word<UsbDriverType> kDriverWords[] = {{UsbDriverType::autoDetect, "auto"},
                                                {UsbDriverType::cdc, "cdc"},
                                                {UsbDriverType::ch34x, "ch34x"},
                                                {UsbDriverType::cp210x, "cp210x"},
                                                {UsbDriverType::ftdi, "ftdi"}};
constexpr Word<ReceiptTemplate> kTemplateWords[] = {{ReceiptTemplate::classic, "classic"},
                                                    {ReceiptTemplate::modern, "modern"},
                                                    {ReceiptTemplate::minimal, "minimal"}};

// Exact, case-sensitive; the first member is the fallback.
template <class E, std::size_t N>
E parse(const Word<E> (&words)[N], const std::optional<QString>& stored) {
    if (stored)
        for (const auto& w : words)
            if (*stored == QLatin1String(w.text)) return w.value;
    return words[0].value;
}

// A value without a row is saved as the first row's text and so reads back as that other member; a
// new enum member therefore needs a row in its table.
template <class E, std::size_t N>
QString word(const Word<E> (&words)[N], E value) {
    for (const auto& w : words)
        if (w.value == value) return QString::fromLatin1(w.text);
    return QString::fromLatin1(words[0].text);
}

// Missing text and text of spaces only both come out empty, which the writer takes as "remove the
// key".
QString trimmedOrEmpty(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

}  // namespace

PrinterSettings readPrinterSettings(const PreferencesStore& store) {
    PrinterSettings s;
    s.connectionType = parse(kConnectionWords, store.getString(kConnectionType));
    s.paperSize = parse(kPaperWords, store.getString(kPaperSize));
    s.networkIpAddress = store.getString(kNetworkIp);
    s.bluetoothAddress = store.getString(kBluetoothAddress);
    s.bluetoothName = store.getString(kBluetoothName);
    s.usbDeviceId = store.getString(kUsbDeviceId);
    s.usbDeviceName = store.getString(kUsbDeviceName);
    s.usbDriverType = parse(kDriverWords, store.getString(kUsbDriverType));
    const std::optional<int64_t> iface = store.getInt(kUsbInterfaceNumber);
    // The range is checked on the 64-bit value before narrowing: 3 stays 3, while 3000000000, -5
    // or a missing key becomes -1 instead of a wrapped number.
    s.usbInterfaceNumber =
        iface && *iface >= -1 && *iface <= std::numeric_limits<int>::max() ? int(*iface) : -1;
    s.receiptTemplate = parse(kTemplateWords, store.getString(kReceiptTemplate));
    return s;
}

void writePrinterSettings(PreferencesStore& store, const PrinterSettings& s) {
    store.setString(kConnectionType, word(kConnectionWords, s.connectionType));
    store.setString(kPaperSize, word(kPaperWords, s.paperSize));

    const QString ip = trimmedOrEmpty(s.networkIpAddress);
    if (ip.isEmpty())
        store.remove(kNetworkIp);
    else
        store.setString(kNetworkIp, ip);

    // The address decides for the pair: without one the name goes too, and with one the name is
    // rewritten even when blank, so the name of an earlier device can't stay beside a new address.
    const QString address = trimmedOrEmpty(s.bluetoothAddress);
    if (address.isEmpty()) {
        store.remove(kBluetoothAddress);
        store.remove(kBluetoothName);
    } else {
        store.setString(kBluetoothAddress, address);
        store.setString(kBluetoothName, trimmedOrEmpty(s.bluetoothName));
    }

    // The same pairing as for Bluetooth, with the device id deciding.
    const QString usbId = trimmedOrEmpty(s.usbDeviceId);
    if (usbId.isEmpty()) {
        store.remove(kUsbDeviceId);
        store.remove(kUsbDeviceName);
    } else {
        store.setString(kUsbDeviceId, usbId);
        store.setString(kUsbDeviceName, trimmedOrEmpty(s.usbDeviceName));
    }

    store.setString(kUsbDriverType, word(kDriverWords, s.usbDriverType));
    store.setInt(kUsbInterfaceNumber, s.usbInterfaceNumber);
    store.setString(kReceiptTemplate, word(kTemplateWords, s.receiptTemplate));
}

QFuture<PrinterSettings> loadPrinterSettingsFromPrefs(const PreferencesStore& store) {
    return QtFuture::makeReadyFuture(readPrinterSettings(store));
}

QFuture<PrinterSettings> PrinterSettingsNotifier::build(Ref& ref) {
    return loadPrinterSettingsFromPrefs(*ref.read(preferencesStoreProvider));
}

QFuture<void> PrinterSettingsNotifier::applyPrinterSettings(const PrinterSettings& settings) {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    try {
        // The write comes before setState(), so an exception from it skips the publishing and
        // reaches the caller through the future, not as a throw.
        writePrinterSettings(*ref().read(preferencesStoreProvider), settings);
        setState(AsyncValue<PrinterSettings>::data(settings));
    } catch (...) {
        promise.setException(std::current_exception());
    }
    // Reached on both paths; a QPromise destroyed without finish() would cancel its future.
    promise.finish();
    return future;
}

const AsyncNotifierProvider<PrinterSettingsNotifier> printerSettingsProvider(
    QStringLiteral("printerSettingsProvider"));
