/*
 * Switches the main window in and out of full screen. The window is held by a QPointer, which
 * turns null when the widget is destroyed, so both methods check it on each call and answer with a
 * failed future if it is gone.
 */
#include "desktop_window_manager.h"

#include "core/errors/app_exception.h"

namespace {

QFuture<void> noWindow() {
    return QtFuture::makeExceptionalFuture<void>(
        std::make_exception_ptr(StateError(QStringLiteral("The main window does not exist"))));
}

}  // namespace

QFuture<void> DesktopWindowManager::ensureInitialized() {
    return window_ != nullptr ? QtFuture::makeReadyFuture() : noWindow();
}

QFuture<void> DesktopWindowManager::setFullScreen(bool fullScreen) {
    if (window_ == nullptr) return noWindow();
    if (window_->isVisible()) {
        if (fullScreen) {
            window_->showFullScreen();
        } else {
            window_->showNormal();
        }
    } else {
        // showFullScreen() would make a hidden window visible, so only its state is set; the other
        // flags, such as maximized, are kept.
        const Qt::WindowStates state = window_->windowState();
        window_->setWindowState(fullScreen ? (state | Qt::WindowFullScreen)
                                           : (state & ~Qt::WindowFullScreen));
    }
    return QtFuture::makeReadyFuture();
}
