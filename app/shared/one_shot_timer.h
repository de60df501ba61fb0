#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A timer that calls its action once after a delay unless cancelled first. Behind an interface so
// tests can fire it by hand instead of waiting.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // After cancel() (or destruction) the action is never called.
    virtual void cancel() = 0;
};

using OneShotTimerFactory = std::function<std::unique_ptr<OneShotTimer>(
    std::chrono::milliseconds delay, std::function<void()> action)>;

// The real timer, on the Qt event loop of the calling thread.
std::unique_ptr<OneShotTimer> startQtOneShotTimer(std::chrono::milliseconds delay,
                                                  std::function<void()> action);
