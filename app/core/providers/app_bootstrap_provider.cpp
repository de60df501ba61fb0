#include "core/providers/app_bootstrap_provider.h"

#include <QPromise>

#include "core/database/asset_path_migration.h"
#include "core/database/startup_seed.h"
#include "core/database/writable_check.h"
#include "core/diagnostics/crash_logger.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/utils/when_finished.h"

namespace {

using Promise = std::shared_ptr<QPromise<std::monostate>>;

// Records the error and hands it on as the bootstrap's own. C++ exceptions carry no stack
// trace, so the record has none.
void fail(const Promise& promise, std::exception_ptr error) {
    CrashLogger::recordError(error, QString(), QStringLiteral("Database bootstrap failed"));
    promise->setException(error);
    promise->finish();
}

// Runs next once `step` has succeeded, or fails the bootstrap with the step's error. The step
// finishes on the database's worker while the context may be going on the main thread (the
// app closed mid-start): a watcher owned by the context is safe against that, a continuation
// posted to the context is not.
template <class Next>
void after(QFuture<void> step, QObject* context, Promise promise, Next next) {
    whenFinished(step, context, [promise, next](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            fail(promise, std::current_exception());
            return;
        }
        next();
    });
}

}  // namespace

QFuture<std::monostate> appBootstrap(Ref& ref) {
    CrashLogger::breadcrumb(QStringLiteral("Database bootstrap started"));
    const std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    const AppConfig config = ref.read(appConfigProvider);
    QObject* context = ref.container().context();

    auto promise = std::make_shared<QPromise<std::monostate>>();
    promise->start();
    try {
        // The continuation may hold the last reference: the database's worker lets go of
        // finished jobs, and with them this, off its own thread.
        after(migrateAssetPathsToRelative(*db), context, promise, [db, config, context, promise] {
            CrashLogger::breadcrumb(QStringLiteral("Asset path migration completed"));
            try {
                after(seedDatabaseIfEmpty(*db, config), context, promise, [db, context, promise] {
                    // Reads alone succeed on a read-only file or folder; the first sale would
                    // be the first to find out.
                    try {
                        after(ensureDatabaseWritable(*db), context, promise, [promise] {
                            CrashLogger::breadcrumb(QStringLiteral("Database bootstrap completed"));
                            promise->addResult(std::monostate{});
                            promise->finish();
                        });
                    } catch (...) {
                        fail(promise, std::current_exception());
                    }
                });
            } catch (...) {
                fail(promise, std::current_exception());
            }
        });
    } catch (...) {
        fail(promise, std::current_exception());
    }
    return promise->future();
}

const AppBootstrapProvider appBootstrapProvider(QStringLiteral("appBootstrapProvider"),
                                                &appBootstrap);
