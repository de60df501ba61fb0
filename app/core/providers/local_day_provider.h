#pragma once

#include <QDate>
#include <QTimer>
#include <memory>

#include "core/state/notifier_provider.h"
#include "core/utils/clock.h"

// Today's local date by the app's clock. It moves on by itself at the start of the next local
// day, so a "today" figure that watches it rolls over at midnight without waiting for a change
// of data. The timer looks again at least once a minute, so a clock set by hand or a new time
// zone of the machine moves the day within a minute as well.
class LocalDayNotifier : public Notifier<QDate> {
public:
    QDate build(Ref& ref) override;

private:
    void lookAgain();
    void wakeAtNextDay(const QDate& today);

    std::shared_ptr<Clock> clock_;
    std::unique_ptr<QTimer> timer_;
};

extern const NotifierProvider<LocalDayNotifier> localDayProvider;
