/*
 * Makes changed copies of the printer record, and turns a system printer's URL into a prefixed id
 * and back.
 */
#include "core/config/printer_settings.h"

namespace {
const QString kSystemPrinterPrefix = QStringLiteral("system-printer:");
}

PrinterSettings PrinterSettings::copyWith(const Changes& c) const {
    PrinterSettings s = *this;
    if (c.connectionType) s.connectionType = *c.connectionType;
    if (c.paperSize) s.paperSize = *c.paperSize;
    // The clear flag wins over an address given in the same change. It is needed because an empty
    // optional already means "keep the current one".
    if (c.clearNetworkIpAddress)
        s.networkIpAddress.reset();
    else if (c.networkIpAddress)
        s.networkIpAddress = c.networkIpAddress;
    if (c.bluetoothAddress) s.bluetoothAddress = c.bluetoothAddress;
    if (c.bluetoothName) s.bluetoothName = c.bluetoothName;
    if (c.usbDeviceId) s.usbDeviceId = c.usbDeviceId;
    if (c.usbDeviceName) s.usbDeviceName = c.usbDeviceName;
    if (c.usbInterfaceNumber) s.usbInterfaceNumber = *c.usbInterfaceNumber;
    if (c.receiptTemplate) s.receiptTemplate = *c.receiptTemplate;
    return s;
}

QString systemUsbPrinterId(const QString& printerUrl) { return kSystemPrinterPrefix + printerUrl; }

bool isSystemUsbPrinterId(const std::optional<QString>& id) {
    return id && id->startsWith(kSystemPrinterPrefix, Qt::CaseSensitive);
}

std::optional<QString> systemUsbPrinterUrl(const std::optional<QString>& id) {
    if (!isSystemUsbPrinterId(id)) return std::nullopt;
    return id->mid(kSystemPrinterPrefix.size());
}
