#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

class PreferencesStore;
class ProviderContainer;

// The preference keys a device wipe keeps: the device's own settings (appearance, language,
// full screen, printer and receipt template, scan feedback) and its anonymous usage state.
const QStringList& keptPreferenceKeysOnWipe();

// Removes every "tallymar_" key that is not kept, one by one, then the old
// "sync_server_url" key; other keys stay. Fails with the first write that fails.
void clearTallymarDataPreferences(PreferencesStore& preferences);

// The device wipe, each step after the one before has finished: every business with its
// sales and stock emptied from the database, the session signed out, the selected business
// cleared, the data preferences cleared, the cached asset folders "product_images" and
// "business_logos" below the support folder emptied, then databaseProvider and
// appBootstrapProvider invalidated, so the next read opens a fresh database and runs the
// bootstrap again. Fails with the first error; the steps before it stay done. The caller
// stops the sync engine first. Main thread.
QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container);
// The same with the folder the asset caches live in.
QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container,
                                         const QString& supportDirectory);
