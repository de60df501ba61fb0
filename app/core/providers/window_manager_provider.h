#pragma once

#include <QFuture>
#include <memory>

#include "core/state/provider.h"

// The window manager of the desktop: the one place that switches the host's main window in and
// out of full screen. The app's start-up overrides windowManagerProvider with the manager of
// the host's window; without it every call fails with a state error.
class WindowManager {
public:
    virtual ~WindowManager() = default;
    // Completes once the window can take requests.
    virtual QFuture<void> ensureInitialized() = 0;
    virtual QFuture<void> setFullScreen(bool fullScreen) = 0;
};

extern const Provider<std::shared_ptr<WindowManager>> windowManagerProvider;
