/*
 * Declares a Bluetooth transport with at most one current socket and one current device search,
 * each replaced when the next one starts.
 */
#pragma once

#include <QObject>
#include <memory>

#include "core/printing/bluetooth_printer_transport.h"

class QBluetoothSocket;
class QBluetoothDeviceDiscoveryAgent;

// RFCOMM (serial port profile) to a paired printer through QtBluetooth.
class QtBluetoothPrinterTransport : public QObject, public BluetoothPrinterTransport {
public:
    QtBluetoothPrinterTransport();
    ~QtBluetoothPrinterTransport() override;

    void connectTo(const QString& address, std::function<void(bool)> done) override;
    bool isConnected() override;
    bool write(const QByteArray& bytes) override;
    void disconnect() override;
    bool isPermissionGranted() override;
    bool isBluetoothOn() override;
    void pairedDevices(
        std::function<void(QList<BluetoothPrinterDevice>, QString error)> done) override;

private:
    // Child of this object; null means that no connection has been started or that the last one
    // was dropped.
    QBluetoothSocket* socket_ = nullptr;
    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
};
