#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/printing/async_done.h"
#include "core/printing/bluetooth_printer_transport.h"
#include "core/utils/clock.h"

// Hands the stream to the transport in chunks of 100 bytes, 20 ms apart and 400 ms
// more after every tenth; `done(false)` as soon as a chunk is refused.
void writeChunked(BluetoothPrinterTransport& transport, Clock& clock, const QByteArray& bytes,
                  std::function<void(bool)> done);

// Connects, waits up to 5 s for the printer to report ready, writes in chunks and
// disconnects, also after a failed connect or a readiness time-out.
void sendToBluetoothPrinter(BluetoothPrinterTransport& transport, Clock& clock,
                            const std::optional<QString>& address, const QByteArray& bytes,
                            DoneCallback done);
