#pragma once

#include <QtGlobal>
#include <functional>

// Time and pauses of the printer transports; tests swap in a clock that advances at once.
class PrinterClock {
public:
    virtual ~PrinterClock() = default;
    virtual qint64 nowMs() const = 0;
    // Runs `fn` on the main thread after `ms` milliseconds.
    virtual void after(int ms, std::function<void()> fn) = 0;

    static PrinterClock& system();
};
