#pragma once

#include <functional>

// Sets the engine's busy flag for the lifetime of one restore or refresh, however it ends.
class SyncBusyScope {
public:
    explicit SyncBusyScope(const std::function<void(bool)>& setBusy) : setBusy_(setBusy) {
        if (setBusy_) setBusy_(true);
    }
    ~SyncBusyScope() {
        if (setBusy_) setBusy_(false);
    }
    SyncBusyScope(const SyncBusyScope&) = delete;
    SyncBusyScope& operator=(const SyncBusyScope&) = delete;

private:
    std::function<void(bool)> setBusy_;
};
