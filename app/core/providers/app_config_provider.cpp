/*
 * Supplies the configuration that AppConfig::forThisBuild() returns, depending on no other
 * provider.
 */
#include "core/providers/app_config_provider.h"

const Provider<AppConfig> appConfigProvider(QStringLiteral("appConfigProvider"),
                                            [](Ref&) { return AppConfig::forThisBuild(); });
