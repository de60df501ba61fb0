/*
 * Supplies a constant 0 and watches nothing that could recompute it.
 */
#include "core/providers/app_reload_token_provider.h"

const Provider<int> appReloadTokenProvider(QStringLiteral("appReloadTokenProvider"),
                                           [](Ref&) { return 0; });
