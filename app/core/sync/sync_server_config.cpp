/*
 * Wraps the compiled-in server root in an already finished future, without I/O.
 */
#include "core/sync/sync_server_config.h"

#include <QFuture>

QFuture<QString> readSyncServerUrl() {
    return QtFuture::makeReadyFuture(QString::fromLatin1(kSyncServerBaseUrl));
}
