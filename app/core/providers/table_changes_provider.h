#pragma once

#include <cstdint>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"

// Keyed by table name: a count that goes up once the database has committed a change that
// reaches the table (its first value comes at once). It reads no rows, so a screen that
// only needs to know that something changed, to read its own slice again, never pays for
// the whole table.
using TableChangesProvider = StreamProvider<int64_t>;
using TableChangesFamily = ProviderFamily<TableChangesProvider>;
extern const TableChangesFamily tableChangesProvider;
