#pragma once

#include <QString>
#include <optional>

enum class PrinterConnectionType { network, bluetooth, usb };
enum class PrinterPaperSize { mm58, mm80 };
enum class UsbDriverType { autoDetect, cdc, ch34x, cp210x, ftdi };
enum class ReceiptTemplate { classic, modern, minimal };

// The device's receipt-printer configuration; device-wide, not per business.
struct PrinterSettings {
    PrinterConnectionType connectionType = PrinterConnectionType::network;
    PrinterPaperSize paperSize = PrinterPaperSize::mm58;
    std::optional<QString> networkIpAddress;
    std::optional<QString> bluetoothAddress;
    std::optional<QString> bluetoothName;
    std::optional<QString> usbDeviceId;
    std::optional<QString> usbDeviceName;
    UsbDriverType usbDriverType = UsbDriverType::autoDetect;
    int usbInterfaceNumber = -1;
    ReceiptTemplate receiptTemplate = ReceiptTemplate::classic;

    struct Changes {
        std::optional<PrinterConnectionType> connectionType;
        std::optional<PrinterPaperSize> paperSize;
        std::optional<QString> networkIpAddress;
        bool clearNetworkIpAddress = false;
        std::optional<QString> bluetoothAddress;
        std::optional<QString> bluetoothName;
        std::optional<QString> usbDeviceId;
        std::optional<QString> usbDeviceName;
        std::optional<int> usbInterfaceNumber;
        std::optional<ReceiptTemplate> receiptTemplate;
    };
    // Unset changes keep the current value; the driver type is always kept.
    PrinterSettings copyWith(const Changes& changes) const;

    bool operator==(const PrinterSettings&) const = default;
};

// The record with every default; the starting point whenever nothing is loaded yet.
inline const PrinterSettings kDefaultPrinterSettings{};

// Installed system printers chosen under "USB" are stored as this prefix + printer URL.
QString systemUsbPrinterId(const QString& printerUrl);
bool isSystemUsbPrinterId(const std::optional<QString>& id);
std::optional<QString> systemUsbPrinterUrl(const std::optional<QString>& id);
