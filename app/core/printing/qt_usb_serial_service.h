#pragma once

#include "core/printing/usb_serial_service.h"

// USB-serial adapters as the system lists them (QSerialPortInfo); the kernel picks the
// driver, so the driver type and interface only label the attempt.
class QtUsbSerialService : public UsbSerialService {
public:
    QList<UsbSerialDevice> listDevices() override;
    std::unique_ptr<UsbSerialPort> createPort(const UsbSerialDevice& device,
                                              const QString& driverType,
                                              std::optional<int> interfaceNumber) override;
};
