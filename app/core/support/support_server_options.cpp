/*
 * Provides the options of the support requests, taking the server root from the build's constant
 * and leaving the other fields at their defaults.
 */
#include "core/support/support_server_options.h"

#include "core/sync/sync_server_config.h"

SupportServerOptions SupportServerOptions::build() {
    SupportServerOptions options;
    options.baseUrl = QString::fromLatin1(kSyncServerBaseUrl);
    return options;
}

const Provider<SupportServerOptions> supportServerOptionsProvider(
    QStringLiteral("supportServerOptionsProvider"),
    [](Ref&) { return SupportServerOptions::build(); });
