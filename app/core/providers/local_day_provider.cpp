/*
 * Publishes the local date and keeps it current with a single-shot timer. Both build and each
 * timeout read the clock, then arm the timer for the next look.
 */
#include "core/providers/local_day_provider.h"

#include <algorithm>

#include "core/providers/clock_provider.h"
#include "core/utils/local_day.h"

namespace {

// The longest sleep: how soon a clock or zone change of the machine is noticed.
constexpr qint64 kLongestWaitMs = 60'000;

}  // namespace

QDate LocalDayNotifier::build(Ref& ref) {
    clock_ = ref.watch(clockProvider);
    // A rebuild keeps the existing timer, so the timeout is not connected twice.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { lookAgain(); });
    }
    const QDate today = localDateOf(clock_->now());
    wakeAtNextDay(today);
    return today;
}

void LocalDayNotifier::lookAgain() {
    const QDate today = localDateOf(clock_->now());
    wakeAtNextDay(today);
    setState(today);
}

void LocalDayNotifier::wakeAtNextDay(const QDate& today) {
    const QDateTime nextDay = endOfLocalDay(today);
    // At 23:59:30 the wait is 30,000 ms; at noon it is cut to 60,000. An invalid day end uses the
    // longest wait, and the lower bound of 1 keeps a passed midnight from giving a negative
    // interval.
    const qint64 untilNextDay = nextDay.isValid() ? clock_->now().msecsTo(nextDay) : kLongestWaitMs;
    timer_->start(int(std::clamp<qint64>(untilNextDay, 1, kLongestWaitMs)));
}

const NotifierProvider<LocalDayNotifier> localDayProvider(QStringLiteral("localDayProvider"));
