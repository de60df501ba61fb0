/*
 * Prints by trial over USB serial: it finds the stored device among those listed now, then works
 * through driver and interface pairs until one write reports no error. Control passes through
 * callbacks. runAttempts starts one Attempt, and that Attempt's done callback either ends the job
 * or calls runAttempts with the next index. The attempt list and the collected error texts are
 * shared along this chain. The service and clock are held by reference, so both must outlive the
 * whole job, including its timers.
 */
#include "core/printing/usb_serial_printer.h"

#include <memory>

#include "core/printing/printer_errors.h"

namespace {

struct DriverRow {
    UsbDriverType type;
    const char* text;
    const char* label;
};

// Row order matters: buildUsbAttempts falls back to the first row when no row matches the
// preferred type, and tries the rows from top to bottom.
constexpr DriverRow kDrivers[] = {{UsbDriverType::autoDetect, "", "Auto"},
                                  {UsbDriverType::cdc, "cdc", "CDC"},
                                  {UsbDriverType::ch34x, "ch34x", "CH34x"},
                                  {UsbDriverType::cp210x, "cp210x", "CP210x"},
                                  {UsbDriverType::ftdi, "ftdi", "FTDI"}};

constexpr int kBaudRates[] = {9600, 19200, 38400, 57600, 115200};
constexpr int kSettleMs = 40;
constexpr int kAfterWriteMs = 180;

QString textOf(std::exception_ptr e) { return errorDisplayText(e); }

// One driver and interface pair on one device. It must be created through make_shared, because
// tryRate calls shared_from_this.
struct Attempt : std::enable_shared_from_this<Attempt> {
    UsbSerialService& service;
    Clock& clock;
    QByteArray bytes;
    UsbSerialDevice device;
    UsbAttempt attempt;
    DoneCallback done;
    std::unique_ptr<UsbSerialPort> port;
    QStringList notes;

    Attempt(UsbSerialService& s, Clock& c) : service(s), clock(c) {}

    void run() {
        // A negative number means no interface is named: -1 becomes nullopt, while 0 stays a real
        // interface 0.
        const std::optional<int> iface = attempt.interfaceNumber < 0
                                             ? std::nullopt
                                             : std::optional<int>(attempt.interfaceNumber);
        try {
            port = service.createPort(device, attempt.driverType, iface);
        } catch (...) {
            return done(std::current_exception());
        }
        // This goes straight to done, since end() would dereference the null port.
        if (!port)
            return done(
                makeError<PrinterConnectionError>(QStringLiteral("create() returned null port")));
        bool opened = false;
        try {
            opened = port->open();
        } catch (...) {
            return done(std::current_exception());
        }
        if (!opened)
            return done(
                makeError<PrinterConnectionError>(QStringLiteral("port.open() returned false")));
        tryRate(0);
    }

    // Closes before reporting, because done may at once start the next attempt on the same device.
    void end(std::exception_ptr error) {
        port->close();
        done(error);
    }

    // Leaves the port open, as the next rate only reconfigures it. A failure at index 1 is noted
    // under baud=19200 and 38400 follows.
    void rateFailed(int index, std::exception_ptr error) {
        notes << QStringLiteral("baud=%1 => %2").arg(kBaudRates[index]).arg(textOf(error));
        tryRate(index + 1);
    }

    void tryRate(int index) {
        // Index 5 is past the last rate, so the attempt fails with the notes of all five.
        if (index >= int(std::size(kBaudRates)))
            return end(
                makeError<PrinterConnectionError>(QStringLiteral("all baud candidates failed: ") +
                                                  notes.join(QStringLiteral(" ; "))));
        try {
            port->setPortParameters(kBaudRates[index]);
            port->setFlowControlNone();
            port->setDtr(true);
            port->setRts(true);
        } catch (...) {
            return rateFailed(index, std::current_exception());
        }
        // The callbacks hold this reference so that the port and bytes survive the waits after
        // run() has returned.
        auto self = shared_from_this();
        clock.after(kSettleMs, [self, index] {
            self->port->write(self->bytes, [self, index](std::exception_ptr error) {
                // The pause follows a failed write as well, so the port is neither closed nor set
                // to another rate right after a write.
                self->clock.after(kAfterWriteMs, [self, index, error] {
                    // Success means only that the write reported no error; nothing is read back
                    // from the printer.
                    if (error) return self->rateFailed(index, error);
                    self->end(nullptr);
                });
            });
        });
    }
};

void runAttempts(UsbSerialService& service, Clock& clock, const UsbSerialDevice& device,
                 std::shared_ptr<const QByteArray> bytes,
                 std::shared_ptr<QList<UsbAttempt>> attempts, int index,
                 std::shared_ptr<QStringList> errors, DoneCallback done) {
    if (index >= attempts->size())
        return done(makeError<UsbPrintFailure>(
            QStringLiteral("USB print failed after %1 attempts").arg(attempts->size()), *errors));
    auto attempt = std::make_shared<Attempt>(service, clock);
    attempt->bytes = *bytes;
    attempt->device = device;
    attempt->attempt = (*attempts)[index];
    // The callback copies the shared lists but not the Attempt that stores it, which avoids a
    // reference cycle.
    attempt->done = [&service, &clock, device, bytes, attempts, index, errors,
                     done](std::exception_ptr error) {
        if (!error) return done(nullptr);
        const UsbAttempt& a = (*attempts)[index];
        errors->append(QStringLiteral("driver=%1, iface=%2: %3")
                           .arg(a.label)
                           .arg(a.interfaceNumber)
                           .arg(textOf(error)));
        runAttempts(service, clock, device, bytes, attempts, index + 1, errors, done);
    };
    attempt->run();
}

}  // namespace

// Duplicates are dropped, so an earlier place in the order wins. Preferring ftdi with interface 2
// gives ftdi 2, then ftdi -1, 0 and 1, then three entries for each of the other four drivers: 16
// in all. A preferred interface of -1, 0 or 1 gives 15.
QList<UsbAttempt> buildUsbAttempts(UsbDriverType preferred, int interfaceNumber) {
    QList<UsbAttempt> out;
    const auto add = [&out](const DriverRow& d, int iface) {
        for (const UsbAttempt& a : out)
            if (a.driverType == QLatin1String(d.text) && a.interfaceNumber == iface) return;
        out.append({QString::fromLatin1(d.text), QString::fromLatin1(d.label), iface});
    };
    const DriverRow* first = &kDrivers[0];
    for (const DriverRow& d : kDrivers)
        if (d.type == preferred) first = &d;
    add(*first, interfaceNumber);
    for (int iface : {-1, 0, 1}) add(*first, iface);
    for (const DriverRow& d : kDrivers)
        for (int iface : {-1, 0, 1}) add(d, iface);
    return out;
}

// The ids are written in decimal, so vendor 12 and product 34 give "12:34". Changing this format
// would stop stored ids from matching.
QString usbDeviceKey(const UsbSerialDevice& d, bool withSerialAndName) {
    QString key = QStringLiteral("%1:%2").arg(d.vendorId).arg(d.productId);
    if (withSerialAndName)
        key +=
            QLatin1Char('|') + d.serialNumber.trimmed() + QLatin1Char('|') + d.deviceName.trimmed();
    return key;
}

void sendToUsbPrinter(UsbSerialService& service, Clock& clock, const PrinterSettings& settings,
                      const QByteArray& bytes, DoneCallback done) {
    const QString id = settings.usbDeviceId ? settings.usbDeviceId->trimmed() : QString();
    if (id.isEmpty())
        return done(makeError<PrinterConfigurationError>(
            QStringLiteral("USB printer is not selected."), PrinterFault::notSetUp));
    // A stored id with a bar is compared in the long form. The short form takes the first listed
    // device with that vendor and product, so it cannot tell two units of one model apart.
    const bool full = id.contains(QLatin1Char('|'));
    std::optional<UsbSerialDevice> match;
    try {
        for (const UsbSerialDevice& d : service.listDevices()) {
            if (usbDeviceKey(d, full) == id) {
                match = d;
                break;
            }
        }
    } catch (...) {
        return done(std::current_exception());
    }
    if (!match)
        return done(makeError<PrinterConnectionError>(
            QStringLiteral("Selected USB printer is not connected."), PrinterFault::unreachable));
    runAttempts(service, clock, *match, std::make_shared<const QByteArray>(bytes),
                std::make_shared<QList<UsbAttempt>>(
                    buildUsbAttempts(settings.usbDriverType, settings.usbInterfaceNumber)),
                0, std::make_shared<QStringList>(), std::move(done));
}
