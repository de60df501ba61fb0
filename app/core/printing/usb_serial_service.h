#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/printing/async_done.h"

struct UsbSerialDevice {
    QString deviceName;
    int vendorId = 0;
    int productId = 0;
    QString serialNumber;
    QString deviceId;
};

// One opened serial port. The setters throw (any std::exception) when the port refuses.
class UsbSerialPort {
public:
    virtual ~UsbSerialPort() = default;
    virtual bool open() = 0;
    virtual void setPortParameters(int baudRate) = 0;  // 8 data bits, 1 stop bit, no parity
    virtual void setFlowControlNone() = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    // Calls `done` once the whole stream went out, or with the error.
    virtual void write(const QByteArray& bytes, DoneCallback done) = 0;
    virtual void close() = 0;
};

// The USB-serial devices of the machine. The real one wraps QSerialPort; tests use a fake.
class UsbSerialService {
public:
    virtual ~UsbSerialService() = default;
    virtual QList<UsbSerialDevice> listDevices() = 0;
    // None when no port can be made for that driver and interface (none = let it choose).
    virtual std::unique_ptr<UsbSerialPort> createPort(const UsbSerialDevice& device,
                                                      const QString& driverType,
                                                      std::optional<int> interfaceNumber) = 0;
};
