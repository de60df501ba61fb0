#pragma once

// The longest time the UI thread went without handling its events, from a timer that asks
// every 5 ms (so 5 ms is no stall at all).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        timer_.start();
    }
    // Up to now, the stretch still running included.
    qint64 longestMs() {
        longest_ = std::max(longest_, clock_.restart());
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};
