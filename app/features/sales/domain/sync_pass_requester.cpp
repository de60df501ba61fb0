/*
 * Answers a sync request at once with an already finished future.
 */
#include "features/sales/domain/sync_pass_requester.h"

QFuture<void> IdleSyncPassRequester::requestPass() { return QtFuture::makeReadyFuture(); }
