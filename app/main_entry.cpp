#include "main_entry.h"

#include "core/database/schema/local_date_times.h"
#include "startup/bootstrap.h"

namespace {

// The app's main: it takes no options of its own.
int appMain(TallymarHost& host) {
    bootstrapTallymar(host);
    return 0;
}

}  // namespace

int tallymarAppMain(TallymarHost* host, int, const char* const*) {
    if (host == nullptr) return 1;
    // Before the app starts any thread of its own.
    local_date_times::pinLocalZoneToSystemFile();
    try {
        return appMain(*host);
    } catch (...) {
        return 1;
    }
}
