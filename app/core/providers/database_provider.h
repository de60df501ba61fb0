#pragma once

#include <memory>

#include "core/database/app_database.h"
#include "core/state/provider.h"

// The app's one live database. Kept alive; made on first read (no file access until the
// first job), closed when the provider is disposed. Invalidating it (the device wipe)
// closes the old instance, so statements on it fail, and the next read makes a new one
// on the same file.
extern const Provider<std::shared_ptr<AppDatabase>> databaseProvider;
