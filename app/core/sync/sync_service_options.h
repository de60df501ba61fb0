#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "core/sync/sync_http.h"
#include "core/sync/sync_log.h"
#include "core/sync/sync_server_config.h"
#include "core/utils/clock.h"

// The run loop's timing, in milliseconds (the backoff in seconds).
struct SyncIntervals {
    int periodicMs = 10000;
    // After the last local table change, when an enabled business has rows waiting.
    int localChangeDebounceMs = 500;
    // While every business is switched off, ordinary passes wait this long after a full one.
    int allOffPolicyProbeSeconds = 180;
    int backoffMinSeconds = 2;
    int backoffMaxSeconds = 120;
    // Realtime sockets: a notice asks for a pass this long after it arrived; a socket must
    // open within the connect limit and is pinged at the ping interval; reconnections wait
    // 2, 2, 4, 8, 16, then 32 of the reconnect unit.
    int realtimeSyncDelayMs = 250;
    // A notice that reaches a till holding rows edited here waits a random time below this
    // besides: tills woken by one notice then seldom pass at the same moment.
    int realtimeEditedSpreadMs = 2000;
    int realtimeConnectTimeoutMs = 12000;
    int realtimePingMs = 25000;
    int realtimeReconnectUnitMs = 1000;
};

// Everything the engine takes from its surroundings. The shipped app uses the defaults;
// tests (the engine's only seam for it) point baseUrl at their loopback server and replace
// clock, intervals and time-outs so that nothing waits.
struct SyncServiceOptions {
    QString baseUrl = QString::fromLatin1(kSyncServerBaseUrl);
    // The build's app type ("app_type" of every request); empty in the retail build.
    QString appType;
    std::shared_ptr<Clock> clock = Clock::system();
    SyncIntervals intervals;
    SyncTimeouts timeouts;
    SyncLogSink log = debugConsoleSyncLog();
    // The folder stored image paths are relative to; empty: the platform's support folder.
    QString assetDirectory;
    // The largest snapshot of a business the engine downloads (to disk, never to memory): a
    // safety bound far above any shop, 200,000 sales taking about 540 MB.
    qint64 maxSnapshotBytes = qint64(4) << 30;
};
