#pragma once

#include <QByteArray>
#include <QFuture>

#include "core/config/printer_settings.h"
#include "core/printing/bluetooth_printer_transport.h"
#include "core/printing/network_printer.h"
#include "core/printing/usb_serial_service.h"
#include "core/utils/clock.h"

// The devices and timing the print paths use; tests build their own with fakes.
struct PrinterTransports {
    BluetoothPrinterTransport* bluetooth = nullptr;
    UsbSerialService* usbSerial = nullptr;
    Clock* clock = nullptr;
    NetworkPrinterOptions network;

    // QTcpSocket on port 9100, QtBluetooth RFCOMM, QSerialPort and the system clock.
    static PrinterTransports& standard();
};

// Sends ESC/POS bytes by the settings' connection type: network, Bluetooth or USB-serial.
QFuture<void> sendEscPosToSelectedPrinter(
    const QByteArray& bytes, const PrinterSettings& settings,
    const PrinterTransports& transports = PrinterTransports::standard());
void sendEscPosToSelectedPrinter(const QByteArray& bytes, const PrinterSettings& settings,
                                 const PrinterTransports& transports, DoneCallback done);
