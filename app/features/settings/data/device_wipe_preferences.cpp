/*
 * Erases the user's data from the device in ordered steps, and finishes an erasure that was cut
 * short. runWipe works through the ProviderContainer and sets a mark in the preferences before it
 * removes anything. If the process dies before the mark is removed, deviceWipeIsPending reports it
 * at the next start, and runFinish repeats the erasing directly on the database and preferences.
 * Both paths share clearTallymarDataPreferences, which spares the mark so that it outlives the
 * clearing.
 */
#include "features/settings/data/device_wipe_preferences.h"

#include <QDir>
#include <QStandardPaths>
#include <mutex>

#include "core/async/task.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/user_data_generation_provider.h"
#include "core/utils/local_asset_paths.h"
#include "features/auth/providers/auth_session_provider.h"

namespace {

// A function-local static is built on first use, under the language's own thread guard, so it is
// ready whichever caller comes first.
std::mutex& stepHookMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(DeviceWipeStep)>& stepHookSlot() {
    static std::function<void(DeviceWipeStep)> hook;
    return hook;
}

// Copies the hook under the lock but calls it after the lock is released: the mutex is not
// recursive, so a hook that set another hook would otherwise deadlock.
void beginStep(DeviceWipeStep step) {
    std::function<void(DeviceWipeStep)> hook;
    {
        std::lock_guard lock(stepHookMutex());
        hook = stepHookSlot();
    }
    if (hook) hook(step);
}

// The directory is taken by value because the coroutine goes on after its caller has returned,
// when a reference could dangle.
Task<void> runWipe(ProviderContainer* container, QString supportDirectory) {
    // The steps wait on the container's own object: a container gone mid-wipe ends the task.
    QObject* context = container->context();
    // This shared_ptr keeps the old database, and with it the preferences reference, usable after
    // databaseProvider is invalidated below; the mark is still removed through that reference.
    const std::shared_ptr<AppDatabase> db = container->read(databaseProvider);
    PreferencesStore& preferences = db->preferences();
    try {
        // Written before anything is removed: a wipe killed from here on is finished by the
        // next start rather than left half done (an empty database beside the data
        // preferences).
        beginStep(DeviceWipeStep::mark);
        preferences.setBool(QLatin1String(kDeviceWipeStartedKey), true);
        beginStep(DeviceWipeStep::database);
        // Each awaited step rethrows its failure here. If emptying the database fails, for
        // example, the logout is never reached and the session and preferences stay as they were.
        co_await awaitFuture(db->wipeAllUserData(), context);
        beginStep(DeviceWipeStep::session);
        co_await awaitFuture(notifierOf(*container, authSessionProvider).logout(), context);
        beginStep(DeviceWipeStep::selectedBusiness);
        notifierOf(*container, userDataGenerationProvider).renew();
        beginStep(DeviceWipeStep::preferences);
        clearTallymarDataPreferences(preferences);
        beginStep(DeviceWipeStep::assets);
        LocalAssetPaths::clearCachedAssetDirectories(QDir(supportDirectory));
        beginStep(DeviceWipeStep::freshDatabase);
        container->invalidate(databaseProvider);
        container->invalidate(appBootstrapProvider);
        beginStep(DeviceWipeStep::unmark);
        preferences.remove(QLatin1String(kDeviceWipeStartedKey));
    } catch (...) {
        // The failure is shown and the app goes on with what the wipe left: the mark would
        // make the next start erase without asking whatever is entered from here on.
        try {
            // Has its own try block so that a second failure is only logged and the rethrow below
            // still carries the error that stopped the wipe.
            preferences.remove(QLatin1String(kDeviceWipeStartedKey));
        } catch (const std::exception& e) {
            CrashLogger::breadcrumb(
                QStringLiteral("The failed device wipe's mark could not be removed: ") +
                errorDisplayText(e));
        }
        throw;
    }
}

}  // namespace

// Keys are compared whole, so a new "tallymar_" setting is erased by a wipe unless it is added
// here. Keys without that prefix need no entry.
const QStringList& keptPreferenceKeysOnWipe() {
    static const QStringList keys = {
        QStringLiteral("tallymar_theme_mode_preference"),
        QStringLiteral("tallymar_locale_preference"),
        QStringLiteral("tallymar_fullscreen_enabled"),
        QStringLiteral("tallymar_printer_connection_type"),
        QStringLiteral("tallymar_printer_paper_size"),
        QStringLiteral("tallymar_printer_network_ip"),
        QStringLiteral("tallymar_printer_bluetooth_address"),
        QStringLiteral("tallymar_printer_bluetooth_name"),
        QStringLiteral("tallymar_printer_usb_device_id"),
        QStringLiteral("tallymar_printer_usb_device_name"),
        QStringLiteral("tallymar_printer_usb_driver_type"),
        QStringLiteral("tallymar_printer_usb_interface_number"),
        QStringLiteral("tallymar_receipt_template"),
        QStringLiteral("tallymar_pos_sounds_enabled"),
        QStringLiteral("tallymar_pos_haptics_enabled"),
        QStringLiteral("tallymar_anonymous_usage_enabled"),
        QStringLiteral("tallymar_anonymous_installation_id"),
        QStringLiteral("tallymar_anonymous_usage_last_sent_day"),
        QStringLiteral("tallymar_anonymous_usage_deletion_pending"),
    };
    return keys;
}

void clearTallymarDataPreferences(PreferencesStore& preferences) {
    const QStringList& kept = keptPreferenceKeysOnWipe();
    for (const QString& key : preferences.keys()) {
        // For example, "tallymar_receipt_template" stays because it is listed, while an unlisted
        // key with the prefix goes. The mark is excluded by name, since losing it here would hide
        // a wipe killed before its last step.
        if (key.startsWith(QLatin1String("tallymar_")) && !kept.contains(key) &&
            key != QLatin1String(kDeviceWipeStartedKey)) {
            preferences.remove(key);
        }
    }
    // Has no "tallymar_" prefix, so the loop above passes it over.
    preferences.remove(QStringLiteral("sync_server_url"));
}

bool deviceWipeIsPending(const PreferencesStore& preferences) {
    // No stored value counts as no wipe pending.
    return preferences.getBool(QLatin1String(kDeviceWipeStartedKey)).value_or(false);
}

// Qt derives this path from the application and organisation names, so they must be set before the
// call, or the folder differs from the one the app uses.
QString deviceWipeSupportDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

namespace {
// Holds plain pointers, so the database and the preferences must stay alive until the returned
// future finishes.
Task<void> runFinish(AppDatabase* db, PreferencesStore* preferences, QString supportDirectory) {
    // The session keys go with the data preferences: nobody is signed in after a wipe.
    co_await awaitFuture(db->wipeAllUserData());
    clearTallymarDataPreferences(*preferences);
    LocalAssetPaths::clearCachedAssetDirectories(QDir(supportDirectory));
    // Removed last: an error or a kill in an earlier step leaves the mark, and the next start runs
    // the whole sequence again.
    preferences->remove(QLatin1String(kDeviceWipeStartedKey));
}
}  // namespace

QFuture<void> finishInterruptedDeviceWipe(AppDatabase& db, PreferencesStore& preferences,
                                          QString supportDirectory) {
    return runFinish(&db, &preferences, std::move(supportDirectory)).future();
}

void setDeviceWipeStepHookForTesting(std::function<void(DeviceWipeStep)> hook) {
    // Takes the same lock as beginStep, so a step on another thread copies either the old hook or
    // the new one, never one half replaced.
    std::lock_guard lock(stepHookMutex());
    stepHookSlot() = std::move(hook);
}

QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container,
                                         const QString& supportDirectory) {
    return runWipe(&container, supportDirectory).future();
}

QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container) {
    return wipeTallymarUserDataStores(container, deviceWipeSupportDirectory());
}
