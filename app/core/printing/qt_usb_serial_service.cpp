/*
 * Lists serial ports that carry USB identifiers and writes to them through QSerialPort. A port is
 * created closed; the caller opens it, sets its parameters and then writes. Failures surface in
 * three ways: open() returns false, the setters throw PrinterConnectionError, and write() passes
 * the error to its callback.
 */
#include "core/printing/qt_usb_serial_service.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>
#include <stdexcept>

#include "core/printing/printer_errors.h"

namespace {

constexpr int kWriteTimeoutMs = 10000;

class QtUsbSerialPort : public UsbSerialPort {
public:
    explicit QtUsbSerialPort(const QString& location) { port_.setPortName(location); }
    ~QtUsbSerialPort() override { close(); }

    bool open() override { return port_.open(QIODevice::WriteOnly); }
    void setPortParameters(int baudRate) override {
        // The chain stops at the first setting that the port refuses, and check() throws with that
        // error's text.
        check(port_.setBaudRate(baudRate) && port_.setDataBits(QSerialPort::Data8) &&
              port_.setStopBits(QSerialPort::OneStop) && port_.setParity(QSerialPort::NoParity));
    }
    void setFlowControlNone() override { check(port_.setFlowControl(QSerialPort::NoFlowControl)); }
    void setDtr(bool on) override { check(port_.setDataTerminalReady(on)); }
    void setRts(bool on) override { check(port_.setRequestToSend(on)); }

    void write(const QByteArray& bytes, DoneCallback done) override {
        // A short count or -1 means the port did not take the whole job, so it fails here without
        // waiting.
        if (port_.write(bytes) != bytes.size())
            return done(makeError<PrinterConnectionError>(port_.errorString()));
        // With nothing pending, as after an empty write on an idle port, no bytesWritten signal
        // would follow to end the wait.
        if (port_.bytesToWrite() == 0) return done(nullptr);
        // Waits for the bytes to leave, bounded, without blocking the UI thread.
        auto* context = new QObject(&port_);
        // The three handlers below hold separate copies of finish; the shared flag lets only the
        // first outcome reach done.
        auto finished = std::make_shared<bool>(false);
        auto finish = [context, finished, done](std::exception_ptr error) {
            if (*finished) return;
            *finished = true;
            // Deleting the context removes both connections and the timer. It is deferred because
            // this code runs inside one of their handlers.
            context->deleteLater();
            done(error);
        };
        // The signal can come several times for one job as chunks leave, so the job ends only once
        // the buffer is empty.
        QObject::connect(&port_, &QSerialPort::bytesWritten, context, [this, finish](qint64) {
            if (port_.bytesToWrite() == 0) finish(nullptr);
        });
        QObject::connect(&port_, &QSerialPort::errorOccurred, context,
                         [this, finish](QSerialPort::SerialPortError e) {
                             if (e != QSerialPort::NoError)
                                 finish(makeError<PrinterConnectionError>(port_.errorString()));
                         });
        // Tied to the context, a child of port_, so the timer cannot fire after the port is
        // destroyed.
        QTimer::singleShot(kWriteTimeoutMs, context, [finish] {
            finish(makeError<PrinterConnectionError>(QStringLiteral("serial write timed out")));
        });
    }

    void close() override {
        if (port_.isOpen()) port_.close();
    }

private:
    void check(bool ok) {
        if (!ok) throw PrinterConnectionError(port_.errorString());
    }
    QSerialPort port_;
};

}  // namespace

QList<UsbSerialDevice> QtUsbSerialService::listDevices() {
    QList<UsbSerialDevice> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // Ports without both USB identifiers, such as built-in serial ports, are left out.
        if (!info.hasVendorIdentifier() || !info.hasProductIdentifier()) continue;
        out.append({info.portName(), info.vendorIdentifier(), info.productIdentifier(),
                    info.serialNumber(), info.systemLocation()});
    }
    return out;
}

std::unique_ptr<UsbSerialPort> QtUsbSerialService::createPort(const UsbSerialDevice& device,
                                                              const QString&, std::optional<int>) {
    // The device id serves as the port name, so an empty one gives no port and callers must check
    // for null.
    if (device.deviceId.isEmpty()) return nullptr;
    return std::make_unique<QtUsbSerialPort>(device.deviceId);
}
