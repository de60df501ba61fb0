#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "shared/one_shot_timer.h"

// Timers that fire only when the test says so. The actions live here, not in the timer objects,
// so an action may destroy its own timer while it runs.
class FakeTimers {
public:
    struct Record {
        std::chrono::milliseconds delay;
        std::function<void()> action;
        bool cancelled = false;
        bool fired = false;
    };

    OneShotTimerFactory factory() {
        return [this](std::chrono::milliseconds delay, std::function<void()> action) {
            records_.push_back(std::make_shared<Record>(Record{delay, std::move(action)}));
            return std::make_unique<Timer>(records_.back());
        };
    }

    std::size_t size() const { return records_.size(); }
    Record& at(std::size_t i) { return *records_.at(i); }

    // Fires timer i as a real timer would: only when it was not cancelled.
    void fire(std::size_t i) {
        auto record = records_.at(i);
        if (record->cancelled || record->fired) return;
        record->fired = true;
        auto action = record->action;
        action();
    }
    // Calls the action even after cancellation: a late tick that raced the cancel.
    void fireLate(std::size_t i) {
        auto action = records_.at(i)->action;
        action();
    }
    void fireAllPending() {
        for (std::size_t i = 0; i < records_.size(); ++i) fire(i);
    }

private:
    class Timer : public OneShotTimer {
    public:
        explicit Timer(std::shared_ptr<Record> record) : record_(std::move(record)) {}
        ~Timer() override { cancel(); }
        void cancel() override { record_->cancelled = true; }

    private:
        std::shared_ptr<Record> record_;
    };

    std::vector<std::shared_ptr<Record>> records_;
};
