#pragma once

#include <QString>

#include "core/state/provider_container.h"

// A base URL on loopback where nothing listens: a request to it is refused at once.
QString closedLoopbackSyncUrl();

// For tests that build the whole app: the sync engine, the server probe and the usage
// heartbeat aim at closedLoopbackSyncUrl(), so starting the app never reaches for the
// build's server on the network.
ProviderOverride closedSyncServerOptions();
