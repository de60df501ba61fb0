// A device wipe killed between its steps: runs the app's wipe on the given files and kills
// itself (SIGKILL) right after the wipe's database step has committed, before its main thread
// could take the next step: the preferences are then as the wipe found them.
//
//   reliability_wipe_child <database file> <preferences file> <support folder>
//
// Prints "database wiped" just before the kill.

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "features/settings/data/device_wipe_preferences.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    const QString database = QString::fromLocal8Bit(argv[1]);
    auto preferences = std::make_shared<PreferencesStore>(QString::fromLocal8Bit(argv[2]));
    ProviderContainer container({
        appConfigProvider.overrideWithValue(AppConfig::retail()),
        preferencesStoreProvider.overrideWithValue(preferences),
        databaseProvider.overrideWith([database, preferences](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(database, preferences);
            ref.onDispose([db] { db->close(); });
            return db;
        }),
    });
    const std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    // Opened first, so the wipe's own job is the next one the worker runs.
    db->run([](DbSession& s) { return s.selectInt("SELECT 1"); }).waitForFinished();
    QFuture<void> wipe = wipeTallymarUserDataStores(container, QString::fromLocal8Bit(argv[3]));
    // Queued behind the wipe's database job; the main thread does not turn its event loop, so
    // the wipe's next step cannot run before this.
    db->run([](DbSession&) {
        std::fputs("database wiped\n", stdout);
        std::fflush(stdout);
        std::raise(SIGKILL);
    });
    std::this_thread::sleep_for(std::chrono::seconds(120));
    return wipe.isFinished() ? 0 : 3;
}
