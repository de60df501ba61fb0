#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QWidget>
#include <utility>

#include "core/async/task.h"
#include "core/state/provider_container.h"

// How a screen's steps wait. A step for a screen waits with the screen as its context, so that
// a screen closed meanwhile ends the step quietly instead of resuming into freed widgets:
//
//     co_await awaitFuture(f, this);          // in the screen's own member
//     co_await awaitOnScreen(f, view);        // in a helper handed the screen
//
// A road that must finish after its screen has closed (a sale being stored, an account the
// server has already let go of, a save and the sync it switched on) waits beyond the screen,
// with a lifetime as long as the app's, and asks after every wait whether the screen is still
// there before it touches it:
//
//     const BeyondScreen road(container);
//     co_await awaitBeyondScreen(f, road);
//     if (!shown(view)) co_return;
//
// The check of the screens' code (tools/checks/presentation_awaits.py) takes `this` as the
// only context of a plain `awaitFuture` there, so that every other choice reads as one.
class BeyondScreen {
public:
    // As long as the container that serves the app's screens.
    explicit BeyondScreen(const ProviderContainer& container) : lifetime_(container.context()) {}
    // As long as the application.
    static BeyondScreen application() { return BeyondScreen(QCoreApplication::instance()); }

    QObject* lifetime() const { return lifetime_; }

private:
    explicit BeyondScreen(QObject* lifetime) : lifetime_(lifetime) {}
    QObject* lifetime_;
};

template <class T>
auto awaitOnScreen(QFuture<T> future, QWidget* screen) {
    return awaitFuture(std::move(future), static_cast<QObject*>(screen));
}

template <class T>
auto awaitBeyondScreen(QFuture<T> future, const BeyondScreen& road) {
    return awaitFuture(std::move(future), road.lifetime());
}
