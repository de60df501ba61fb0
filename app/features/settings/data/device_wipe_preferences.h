#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>

class AppDatabase;
class PreferencesStore;
class ProviderContainer;

// Set before the wipe's first step and removed after its last: a wipe stopped part-way (the
// process killed) is finished by the next start, before anything else reads the database or
// the preferences. A wipe that fails removes it as it reports the failure, so the next start
// erases nothing entered after it.
inline constexpr char kDeviceWipeStartedKey[] = "tallymar_device_wipe_started";

// The preference keys a device wipe keeps: the device's own settings (appearance, language,
// full screen, printer and receipt template, scan feedback) and its anonymous usage state.
const QStringList& keptPreferenceKeysOnWipe();

// Removes every "tallymar_" key that is not kept (the wipe's own mark is the wipe's to
// remove), one by one, then the old "sync_server_url" key; other keys stay. Fails with the
// first write that fails.
void clearTallymarDataPreferences(PreferencesStore& preferences);

// Whether a device wipe began and did not end.
bool deviceWipeIsPending(const PreferencesStore& preferences);
// What a stopped wipe left to do, for the start that finds it pending: the database emptied
// (again), the data preferences cleared, the cached asset folders below `supportDirectory`
// emptied, then the mark removed. Main thread; fails with the first error, the mark kept.
QFuture<void> finishInterruptedDeviceWipe(AppDatabase& db, PreferencesStore& preferences,
                                          QString supportDirectory);
// The folder the device wipe empties the asset caches below.
QString deviceWipeSupportDirectory();

// The device wipe's steps, in their order.
enum class DeviceWipeStep {
    mark,
    database,
    session,
    selectedBusiness,
    preferences,
    assets,
    freshDatabase,
    unmark,
};
// Runs before each step of wipeTallymarUserDataStores; a hook that throws fails the wipe at that
// step, as a failing disk would. Empty: none.
void setDeviceWipeStepHookForTesting(std::function<void(DeviceWipeStep)> hook);

// The device wipe, each step after the one before has finished: its mark set, every business with
// its sales and stock emptied from the database, the session signed out, the selected business
// cleared, the data preferences cleared, the cached asset folders "product_images" and
// "business_logos" below the support folder emptied, then databaseProvider and
// appBootstrapProvider invalidated, so the next read opens a fresh database and runs the
// bootstrap again, and the mark removed. Fails with the first error; the steps before it stay
// done and the mark is removed.
// The caller stops the sync engine first. Main thread.
QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container);
// The same with the folder the asset caches live in.
QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container,
                                         const QString& supportDirectory);
