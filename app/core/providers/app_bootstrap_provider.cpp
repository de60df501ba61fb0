#include "core/providers/app_bootstrap_provider.h"

#include "core/async/task.h"
#include "core/database/asset_path_migration.h"
#include "core/database/startup_seed.h"
#include "core/database/unfinished_join_rows.h"
#include "core/database/writable_check.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/utils/local_asset_paths.h"
#include "core/utils/snapshot_download_files.h"

namespace {

// What a join or recovery that was killed left: its download in the support folder and the
// rows it wrote before its business. Neither stops the start when it cannot be removed.
Task<void> removeUnfinishedJoinLeftovers(std::shared_ptr<AppDatabase> db, QObject* context) {
    try {
        const int files = snapshot_download_files::removeLeftovers(LocalAssetPaths::supportRoot());
        if (files > 0) {
            CrashLogger::breadcrumb(
                QStringLiteral("Removed %1 business download(s) left by an unfinished join")
                    .arg(files));
        }
    } catch (const std::exception& e) {
        CrashLogger::breadcrumb(QStringLiteral("Business downloads left in place: ") +
                                errorDisplayText(e));
    }
    QString failure;
    try {
        const int64_t rows =
            co_await awaitFuture(unfinished_join_rows::removeAfterUnfinishedJoins(*db), context);
        if (rows > 0) {
            CrashLogger::breadcrumb(
                QStringLiteral("Removed %1 row(s) an unfinished join wrote without its business")
                    .arg(rows));
        }
        co_return;
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    CrashLogger::breadcrumb(QStringLiteral("Rows of an unfinished join left in place: ") + failure);
}

// The steps finish on the database's worker while the context may be going on the main
// thread (the app closed mid-start): each waits on a watcher the context owns, which is safe
// against that. The frame holds the database, so its last reference goes on the main thread,
// never on the worker that lets go of finished jobs.
Task<std::monostate> runBootstrap(std::shared_ptr<AppDatabase> db, AppConfig config,
                                  QObject* context) {
    try {
        co_await awaitFuture(migrateAssetPathsToRelative(*db), context);
        CrashLogger::breadcrumb(QStringLiteral("Asset path migration completed"));
        co_await awaitFuture(seedDatabaseIfEmpty(*db, config), context);
        // Reads alone succeed on a read-only file or folder; the first sale would be the
        // first to find out.
        co_await awaitFuture(ensureDatabaseWritable(*db), context);
    } catch (...) {
        // C++ exceptions carry no stack trace, so the record has none.
        CrashLogger::recordError(std::current_exception(), QString(),
                                 QStringLiteral("Database bootstrap failed"));
        throw;
    }
    co_await removeUnfinishedJoinLeftovers(db, context);
    CrashLogger::breadcrumb(QStringLiteral("Database bootstrap completed"));
    co_return std::monostate{};
}

}  // namespace

QFuture<std::monostate> appBootstrap(Ref& ref) {
    CrashLogger::breadcrumb(QStringLiteral("Database bootstrap started"));
    const std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    const AppConfig config = ref.read(appConfigProvider);
    return runBootstrap(db, config, ref.container().context()).future();
}

const AppBootstrapProvider appBootstrapProvider(QStringLiteral("appBootstrapProvider"),
                                                &appBootstrap);
