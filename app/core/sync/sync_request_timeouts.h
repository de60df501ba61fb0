#pragma once

#include <chrono>

// The time limits every request to the sync server keeps, so that no request waits for
// ever. Tests give shorter ones.
struct SyncRequestTimeouts {
    // From the start until the request is on its way.
    std::chrono::milliseconds connect{12000};
    // No byte moving in either direction for this long.
    std::chrono::milliseconds idle{30000};
    // From the request on its way until the answer's head has arrived.
    std::chrono::milliseconds send{30000};
    // From the answer's head until its whole body has arrived.
    std::chrono::milliseconds read{30000};
};
