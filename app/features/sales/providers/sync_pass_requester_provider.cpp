/*
 * Supplies an IdleSyncPassRequester by default, from a builder that watches no other provider.
 */
#include "features/sales/providers/sync_pass_requester_provider.h"

const SyncPassRequesterProvider syncPassRequesterProvider(
    QStringLiteral("syncPassRequesterProvider"),
    [](Ref&) { return std::shared_ptr<SyncPassRequester>(new IdleSyncPassRequester); });
