/*
 * Backs Clock with the machine's time, through one shared instance made on first use. Its steady
 * count starts when that instance is constructed.
 */
#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

class SystemClock : public Clock {
public:
    SystemClock() { timer_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 elapsedMs() const override { return timer_.elapsed(); }
    void after(int ms, std::function<void()> fn) override {
        // With the application object as context, the callback runs in that object's thread and is
        // dropped if the object is destroyed first.
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
    }

private:
    QElapsedTimer timer_;
};

}  // namespace

const std::shared_ptr<Clock>& Clock::system() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
