#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/printing/async_done.h"

struct NetworkPrinterOptions {
    quint16 port = 9100;
    int connectTimeoutMs = 5000;
    // Bounds handing every byte to the connection and closing it gracefully.
    int sendTimeoutMs = 5000;
};

// Sends raw bytes over TCP. Succeeds only when every byte was written and the
// connection closed; a connection that breaks or stalls first is a failure.
void sendToNetworkPrinter(const std::optional<QString>& address, const QByteArray& bytes,
                          const NetworkPrinterOptions& options, DoneCallback done);
