#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

struct BluetoothPrinterDevice {
    QString name;
    QString address;
};

// A paired Bluetooth printer reached over RFCOMM. The real one wraps QtBluetooth;
// tests use a fake since no device exists here.
class BluetoothPrinterTransport {
public:
    virtual ~BluetoothPrinterTransport() = default;

    // Starts connecting; `done(false)` when the attempt could not even start.
    virtual void connectTo(const QString& address, std::function<void(bool)> done) = 0;
    virtual bool isConnected() = 0;
    // True when the device accepted the bytes.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual void disconnect() = 0;

    virtual bool isPermissionGranted() = 0;
    virtual bool isBluetoothOn() = 0;
    // The paired devices, or an error text.
    virtual void pairedDevices(
        std::function<void(QList<BluetoothPrinterDevice>, QString error)> done) = 0;
};
