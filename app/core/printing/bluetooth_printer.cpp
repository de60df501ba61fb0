/*
 * Sends one print job as a chain of callbacks driven by the clock, so no step blocks the thread.
 * The job connects, polls until the transport reports a connection, writes the bytes in paced
 * chunks and disconnects, and the first error ends the chain. The transport and the clock are held
 * by reference in the scheduled steps, so both must outlive the job's last callback.
 */
#include "core/printing/bluetooth_printer.h"

#include <QDebug>
#include <memory>

#include "core/printing/printer_errors.h"

namespace {

constexpr int kChunkSize = 100;
constexpr int kChunkPauseMs = 20;
constexpr int kBatchPauseMs = 400;
constexpr int kReadyTimeoutMs = 5000;
constexpr int kReadyPollMs = 100;
constexpr int kReadySettleMs = 300;

// Writes one chunk and schedules itself for the next offset. With 250 bytes the chunks are 100,
// 100 and 50; the call at offset 300 then reports success. Empty input succeeds without a write.
// Chunk numbers start at 1, so the long pause follows chunks 10, 20 and so on.
void writeFrom(BluetoothPrinterTransport& transport, Clock& clock,
               std::shared_ptr<const QByteArray> bytes, qsizetype offset, int chunkNumber,
               std::function<void(bool)> done) {
    if (offset >= bytes->size()) return done(true);
    if (!transport.write(bytes->mid(offset, kChunkSize))) return done(false);
    auto next = [&transport, &clock, bytes, offset, chunkNumber, done] {
        writeFrom(transport, clock, bytes, offset + kChunkSize, chunkNumber + 1, done);
    };
    clock.after(kChunkPauseMs, [&clock, chunkNumber, next] {
        if (chunkNumber % 10 == 0)
            clock.after(kBatchPauseMs, next);
        else
            next();
    });
}

void waitForPrinterReady(BluetoothPrinterTransport& transport, Clock& clock, qint64 deadline,
                         DoneCallback done) {
    // The deadline is tested before the connection, so a link first seen at or after it still
    // counts as timed out.
    if (clock.elapsedMs() >= deadline)
        return done(makeError<PrinterConnectionError>(QStringLiteral("Printer connection timeout."),
                                                      PrinterFault::timedOut));
    // A fresh connection gets a short settling time before the first byte is written.
    if (transport.isConnected()) return clock.after(kReadySettleMs, [done] { done(nullptr); });
    clock.after(kReadyPollMs, [&transport, &clock, deadline, done] {
        waitForPrinterReady(transport, clock, deadline, done);
    });
}

}  // namespace

void writeChunked(BluetoothPrinterTransport& transport, Clock& clock, const QByteArray& bytes,
                  std::function<void(bool)> done) {
    // The steps share this one copy, so the caller's array may go away before the last chunk is
    // sent.
    writeFrom(transport, clock, std::make_shared<const QByteArray>(bytes), 0, 1, std::move(done));
}

void sendToBluetoothPrinter(BluetoothPrinterTransport& transport, Clock& clock,
                            const std::optional<QString>& address, const QByteArray& bytes,
                            DoneCallback done) {
    const QString target = address ? address->trimmed() : QString();
    if (target.isEmpty())
        return done(makeError<PrinterConfigurationError>(
            QStringLiteral("Bluetooth printer is not selected."), PrinterFault::notSetUp));

    // From here on a connection was attempted, so every outcome disconnects.
    auto finish = [&transport, done](std::exception_ptr error) {
        // Disconnecting comes before the report, so a callback that starts the next job does so
        // after this one has let go of the transport.
        transport.disconnect();
        done(error);
    };
    transport.connectTo(target, [&transport, &clock, bytes, finish](bool started) {
        if (!started)
            return finish(makeError<PrinterConnectionError>(
                QStringLiteral("Could not connect to Bluetooth printer."),
                PrinterFault::unreachable));
        waitForPrinterReady(
            transport, clock, clock.elapsedMs() + kReadyTimeoutMs,
            [&transport, &clock, bytes, finish](std::exception_ptr error) {
                if (error) return finish(error);
                writeChunked(transport, clock, bytes, [finish](bool accepted) {
                    qDebug().noquote() << QStringLiteral("Bluetooth print accepted: ") +
                                              (accepted ? "true" : "false");
                    if (!accepted)
                        return finish(makeError<PrinterConnectionError>(
                            QStringLiteral("Bluetooth printer did not accept data.")));
                    finish(nullptr);
                });
            });
    });
}
