#pragma once

#include <QFuture>

// Asks the cloud sync for one pass before the history reloads, so that sales made on other
// devices appear. The pass completes normally in every case: a pass already running, a
// failure backoff or sync switched off all end it at once, and failures stay inside it.
class SyncPassRequester {
public:
    virtual ~SyncPassRequester() = default;
    // Forgets an earlier failure's backoff, then runs one pass.
    virtual QFuture<void> requestPass() = 0;
};

// Until the app has a sync engine to ask: no pass, a finished future.
class IdleSyncPassRequester : public SyncPassRequester {
public:
    QFuture<void> requestPass() override;
};
