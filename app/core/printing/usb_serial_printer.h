#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/config/printer_settings.h"
#include "core/printing/async_done.h"
#include "core/printing/usb_serial_service.h"
#include "core/utils/clock.h"

struct UsbAttempt {
    QString driverType;  // as handed to the serial service; "" lets it choose
    QString label;
    int interfaceNumber = -1;
};

// The preferred driver and interface first, then every driver with interfaces -1, 0, 1.
QList<UsbAttempt> buildUsbAttempts(UsbDriverType preferred, int interfaceNumber);

// The key a stored id is compared with: "vendor:product", and "|serial|name" when the
// stored id has that form.
QString usbDeviceKey(const UsbSerialDevice& device, bool withSerialAndName);

// Finds the stored device and tries each attempt, each at five baud rates, until one
// write goes through.
void sendToUsbPrinter(UsbSerialService& service, Clock& clock, const PrinterSettings& settings,
                      const QByteArray& bytes, DoneCallback done);
