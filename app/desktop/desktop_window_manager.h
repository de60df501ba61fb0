#pragma once

#include <QPointer>
#include <QWidget>

#include "core/providers/window_manager_provider.h"

// The window manager of the host's main window. Full screen asked for before the window is
// shown is kept as the window's state, so the first frame already fills the screen.
class DesktopWindowManager : public WindowManager {
public:
    explicit DesktopWindowManager(QWidget* window) : window_(window) {}

    QFuture<void> ensureInitialized() override;
    QFuture<void> setFullScreen(bool fullScreen) override;

private:
    QPointer<QWidget> window_;
};
