#pragma once

#include <QStringList>

// The platform services the app relies on, in the order the host registers them.
QStringList hostPlatformServiceNames();
