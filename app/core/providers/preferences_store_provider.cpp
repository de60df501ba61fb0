/*
 * Creates the shared preferences store on its default file path, with the clock coming from
 * clockProvider so that an overridden clock reaches it.
 */
#include "core/providers/preferences_store_provider.h"

#include "core/providers/clock_provider.h"

const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider(
    QStringLiteral("preferencesStoreProvider"), [](Ref& ref) {
        return std::make_shared<PreferencesStore>(PreferencesStore::defaultFilePath(),
                                                  ref.watch(clockProvider));
    });
