#include "shared/one_shot_timer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer(std::chrono::milliseconds delay, std::function<void()> action) {
        // Owned by the application, so a timer kept in static state past the event loop is
        // already gone when the statics are torn down.
        timer_ = new QTimer(QCoreApplication::instance());
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(action));
        timer_->start(delay);
    }
    ~QtOneShotTimer() override { cancel(); }

    void cancel() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
            timer_.clear();
        }
    }

private:
    QPointer<QTimer> timer_;
};

}  // namespace

std::unique_ptr<OneShotTimer> startQtOneShotTimer(std::chrono::milliseconds delay,
                                                  std::function<void()> action) {
    return std::make_unique<QtOneShotTimer>(delay, std::move(action));
}
