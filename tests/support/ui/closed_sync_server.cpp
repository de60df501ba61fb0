#include "support/ui/closed_sync_server.h"

#include <QHostAddress>
#include <QTcpServer>

#include "core/sync/sync_service_provider.h"

QString closedLoopbackSyncUrl() {
    // A port the system just handed out and took back is free, so nothing answers on it.
    static const quint16 port = [] {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return quint16(9);
        const quint16 free = probe.serverPort();
        probe.close();
        return free;
    }();
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
}

ProviderOverride closedSyncServerOptions() {
    return syncServiceOptionsProvider.overrideWith([](Ref&) {
        SyncServiceOptions options;
        options.baseUrl = closedLoopbackSyncUrl();
        return options;
    });
}
