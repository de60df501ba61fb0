#pragma once

#include <QString>

#include "core/state/stream_provider.h"

// What made the live database's file count as damaged, once it does (AsyncValue's data);
// loading while the file is whole. It watches databaseProvider, so a new database (after the
// damaged file was set aside) starts whole again. The session gate shows the damaged page
// from it, whatever screen was up.
using DatabaseDamageProvider = StreamProvider<QString>;
extern const DatabaseDamageProvider databaseDamageProvider;
