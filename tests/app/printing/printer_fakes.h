#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QList>
#include <functional>
#include <map>
#include <stdexcept>

#include "core/errors/app_exception.h"
#include "core/printing/bluetooth_printer_transport.h"
#include "core/printing/usb_serial_service.h"
#include "support/future_waits.h"
#include "support/test_clock.h"

class FakeBluetooth : public BluetoothPrinterTransport {
public:
    explicit FakeBluetooth(TestClock& clock) : clock_(clock) {}
    bool connectStarts = true;
    qint64 connectedAfterMs = 0;  // -1: never
    // Counted over the life of the fake: with 2, the second write returns false and the third
    // succeeds again. The refused chunk is still recorded.
    int refuseChunk = -1;         // 1-based chunk number to refuse
    QList<QString> connects;
    QList<QByteArray> writes;
    QList<qint64> writeTimes;
    int disconnects = 0;
    bool permission = true, on = true;
    QList<BluetoothPrinterDevice> paired;
    QString pairedError;

    void connectTo(const QString& address, std::function<void(bool)> done) override {
        connects.append(address);
        // Set before the callback runs, so isConnected() is already right inside it. With the
        // clock at 200 and connectedAfterMs 300, it turns true at 500.
        connectedAt_ = connectedAfterMs < 0 ? -1 : clock_.elapsedMs() + connectedAfterMs;
        done(connectStarts);
    }
    bool isConnected() override { return connectedAt_ >= 0 && clock_.elapsedMs() >= connectedAt_; }
    bool write(const QByteArray& bytes) override {
        writes.append(bytes);
        writeTimes.append(clock_.elapsedMs());
        return writes.size() != refuseChunk;
    }
    void disconnect() override { ++disconnects; }
    bool isPermissionGranted() override { return permission; }
    bool isBluetoothOn() override { return on; }
    void pairedDevices(std::function<void(QList<BluetoothPrinterDevice>, QString)> done) override {
        done(paired, pairedError);
    }

private:
    TestClock& clock_;
    qint64 connectedAt_ = -1;
};

struct FakeUsbLog {
    QList<QString> created;  // "driver/iface"
    QList<int> bauds;
    int closes = 0;
    QByteArray written;
};

class FakeUsbPort : public UsbSerialPort {
public:
    FakeUsbPort(FakeUsbLog& log, bool opens, std::function<bool(int)> writeOk)
        : log_(log), opens_(opens), writeOk_(std::move(writeOk)) {}
    bool open() override { return opens_; }
    void setPortParameters(int baud) override {
        log_.bauds.append(baud);
        baud_ = baud;
    }
    void setFlowControlNone() override {}
    void setDtr(bool) override {}
    void setRts(bool) override {}
    void write(const QByteArray& bytes, DoneCallback done) override {
        // The test's rule sees the last baud rate set, or 0 if none was, so a port can fail at one
        // speed and work at another.
        if (!writeOk_(baud_))
            return done(std::make_exception_ptr(std::runtime_error("write failed")));
        log_.written = bytes;
        done(nullptr);
    }
    void close() override { ++log_.closes; }

private:
    FakeUsbLog& log_;
    bool opens_;
    std::function<bool(int)> writeOk_;
    int baud_ = 0;
};

class FakeUsbService : public UsbSerialService {
public:
    QList<UsbSerialDevice> devices;
    FakeUsbLog log;
    bool createsPorts = true;
    bool portsOpen = true;
    std::function<bool(int)> writeOk = [](int) { return true; };
    UsbSerialDevice used;

    QList<UsbSerialDevice> listDevices() override { return devices; }
    std::unique_ptr<UsbSerialPort> createPort(const UsbSerialDevice& d, const QString& driver,
                                              std::optional<int> iface) override {
        used = d;
        // Logged before the createsPorts check, so refused attempts count too. Without an
        // interface the entry ends in "/none".
        log.created.append(driver + "/" + (iface ? QString::number(*iface) : QString("none")));
        if (!createsPorts) return nullptr;
        return std::make_unique<FakeUsbPort>(log, portsOpen, writeOk);
    }
};
