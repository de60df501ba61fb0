#pragma once

#include <memory>

#include "core/state/provider.h"
#include "features/sales/domain/sync_pass_requester.h"

// The sync pass the sales history asks for on refresh; the idle one until the sync engine
// is wired in (an override of this provider).
using SyncPassRequesterProvider = Provider<std::shared_ptr<SyncPassRequester>>;
extern const SyncPassRequesterProvider syncPassRequesterProvider;
