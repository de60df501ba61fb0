#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/printing/async_done.h"

struct NetworkPrinterOptions {
    quint16 port = 9100;
    int connectTimeoutMs = 5000;
    // Bounds handing every byte to the connection and the printer acknowledging them.
    int sendTimeoutMs = 5000;
    // How often the acknowledged bytes are looked at once everything is handed over.
    int acknowledgePollMs = 10;
    // After our side is closed, how long the printer's own close is awaited: a reset then
    // means it threw away what it had not read; a printer that keeps the line open past
    // this wait has acknowledged every byte and is taken to have them.
    int closeWaitMs = 2000;
};

// Sends raw bytes over TCP. Succeeds only when the printer acknowledged every byte and the
// connection was not reset; a connection that breaks, is reset or stalls first is a failure.
// Bytes in the local socket buffer are not yet delivered.
void sendToNetworkPrinter(const std::optional<QString>& address, const QByteArray& bytes,
                          const NetworkPrinterOptions& options, DoneCallback done);
