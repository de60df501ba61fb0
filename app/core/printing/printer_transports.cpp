/*
 * Routes a finished ESC/POS byte array to the one transport that the settings name. The
 * future-returning overload wraps the callback overload, so both share the same dispatch and
 * report through the same DoneCallback.
 */
#include "core/printing/printer_transports.h"

#include "core/printing/bluetooth_printer.h"
#include "core/printing/qt_bluetooth_printer_transport.h"
#include "core/printing/qt_usb_serial_service.h"
#include "core/printing/usb_serial_printer.h"

PrinterTransports& PrinterTransports::standard() {
    static QtBluetoothPrinterTransport bluetooth;
    static QtUsbSerialService usbSerial;
    // The struct holds plain pointers to the statics above, which live until the process ends.
    // Callers get this one shared instance by reference, so a change to it reaches every later
    // default send.
    static PrinterTransports transports{&bluetooth, &usbSerial, Clock::system().get(), {}};
    return transports;
}

QFuture<void> sendEscPosToSelectedPrinter(const QByteArray& bytes, const PrinterSettings& settings,
                                          const PrinterTransports& t) {
    return futureFromDone([&](DoneCallback done) {
        sendEscPosToSelectedPrinter(bytes, settings, t, std::move(done));
    });
}

void sendEscPosToSelectedPrinter(const QByteArray& bytes, const PrinterSettings& settings,
                                 const PrinterTransports& t, DoneCallback done) {
    {
        // Only the chosen branch dereferences its transport, so the pointers of the other
        // connection types may stay null.
        switch (settings.connectionType) {
            case PrinterConnectionType::network:
                return sendToNetworkPrinter(settings.networkIpAddress, bytes, t.network,
                                            std::move(done));
            case PrinterConnectionType::bluetooth:
                return sendToBluetoothPrinter(*t.bluetooth, *t.clock, settings.bluetoothAddress,
                                              bytes, std::move(done));
            case PrinterConnectionType::usb:
                return sendToUsbPrinter(*t.usbSerial, *t.clock, settings, bytes, std::move(done));
        }
    }
}
