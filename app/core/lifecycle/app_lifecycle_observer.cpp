/*
 * Turns window events and application activation into paused and resumed calls to one listener.
 * The event filter and the applicationStateChanged handler both feed moveTo, which drops a repeat
 * of the current state, so overlapping signals for one return to the window give one call.
 */
#include "core/lifecycle/app_lifecycle_observer.h"

#include <QGuiApplication>
#include <QWidget>

AppLifecycleObserver::AppLifecycleObserver(QWidget* window, Listener listener, QObject* parent)
    : QObject(parent), window_(window), listener_(std::move(listener)) {
    if (window_ != nullptr) window_->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && window_ != nullptr && window_->isVisible() &&
                    !window_->isMinimized()) {
                    moveTo(AppLifecycleState::resumed);
                }
            });
}

bool AppLifecycleObserver::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::WindowStateChange:
            if (window_->isMinimized()) moveTo(AppLifecycleState::paused);
            break;
        case QEvent::Close:
            // Quitting is no trip to the background: the saved sign-in must stay usable.
            closing_ = true;
            break;
        case QEvent::Show:
            // A window shown again after a close is in use once more, so its next hide counts as
            // paused.
            closing_ = false;
            break;
        case QEvent::Hide:
            if (!closing_) moveTo(AppLifecycleState::paused);
            break;
        case QEvent::WindowActivate:
            if (!window_->isMinimized()) moveTo(AppLifecycleState::resumed);
            break;
        default:
            break;
    }
    return false;
}

void AppLifecycleObserver::moveTo(AppLifecycleState next) {
    if (next == state_) return;
    // Stored before the call, so a listener that reads state() or sets off another event meets the
    // new state.
    state_ = next;
    if (listener_) listener_(next);
}
