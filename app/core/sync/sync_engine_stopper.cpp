/*
 * Backs the provider with a stateless stopper: each stop call writes one line to Qt's info log and
 * ends nothing itself.
 */
#include "core/sync/sync_engine_stopper.h"

#include <QDebug>

namespace {

class LoggingSyncEngineStopper : public SyncEngineStopper {
public:
    void stop() override { qInfo().noquote() << "Sync service stopped"; }
};

}  // namespace

const Provider<std::shared_ptr<SyncEngineStopper>> syncEngineStopperProvider(
    QStringLiteral("syncEngineStopperProvider"), [](Ref&) -> std::shared_ptr<SyncEngineStopper> {
        return std::make_shared<LoggingSyncEngineStopper>();
    });
