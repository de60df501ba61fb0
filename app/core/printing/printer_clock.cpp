/*
 * Printer waits run on Qt single-shot timers and times come from one process-wide elapsed timer,
 * so nowMs() counts from the first system() call and only differences between readings carry
 * meaning.
 */
#include "core/printing/printer_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

class SystemPrinterClock : public PrinterClock {
public:
    SystemPrinterClock() { timer_.start(); }
    qint64 nowMs() const override { return timer_.elapsed(); }
    void after(int ms, std::function<void()> fn) override {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
    }

private:
    QElapsedTimer timer_;
};

}  // namespace

PrinterClock& PrinterClock::system() {
    static SystemPrinterClock clock;
    return clock;
}
