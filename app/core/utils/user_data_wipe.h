#pragma once

#include <QFuture>
#include <QString>

class ProviderContainer;

// The device wipe: every table emptied, the selected business cleared (through
// userDataGenerationProvider, which the selection watches), the preferences
// cleared, the cached asset folders "product_images" and "business_logos" below the
// support folder emptied, then databaseProvider and appBootstrapProvider invalidated, so
// the next read opens a fresh database and runs the bootstrap again. Fails with the
// first error and does not go on past it. Main thread.
QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container);
// The same with the folder the asset caches live in.
QFuture<void> wipeTallymarUserDataStores(ProviderContainer& container,
                                         const QString& supportDirectory);
