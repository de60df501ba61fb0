/*
 * Empties the app's local data in a fixed order and reports the outcome through one future. The
 * database wipe runs first; the rest follows in a continuation on the container's context, and the
 * providers are invalidated last, once nothing here needs the old database. The shorter overload
 * only supplies the platform's application data folder.
 */
#include "core/utils/user_data_wipe.h"

#include <QDir>
#include <QPromise>
#include <QStandardPaths>

#include "core/errors/app_exception.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/user_data_generation_provider.h"
#include "core/utils/local_asset_paths.h"

QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container,
                                         const QString& supportDirectory) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Both the outer catch and the continuation end the promise through this, so a waiting caller
    // gets the error instead of waiting forever.
    auto fail = [promise](std::exception_ptr error) {
        promise->setException(error);
        promise->finish();
    };
    try {
        const std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
        ProviderContainer* c = &container;
        // The continuation holds db itself, which keeps the database object alive while the steps
        // below still use it.
        db->wipeAllUserData().then(
            container.context(), [c, db, supportDirectory, promise, fail](QFuture<void> wiped) {
                try {
                    // Rethrows a failed wipe, so the selection, preferences and folders stay
                    // untouched in that case.
                    wiped.waitForFinished();
                    notifierOf(*c, userDataGenerationProvider).renew();
                    db->preferences().clear();
                    LocalAssetPaths::clearCachedAssetDirectories(QDir(supportDirectory));
                    c->invalidate(databaseProvider);
                    c->invalidate(appBootstrapProvider);
                } catch (...) {
                    fail(std::current_exception());
                    // Leaves here because fail() has already finished the promise.
                    return;
                }
                promise->finish();
            });
    } catch (...) {
        // An error thrown before the continuation is attached reaches the caller through the same
        // future.
        fail(std::current_exception());
    }
    return promise->future();
}

QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container) {
    return wipeTallymarUserDataStores(
        container, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
