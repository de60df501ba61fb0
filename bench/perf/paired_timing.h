#pragma once

// An app path and its floor timed in turns within one benchmark, so that whatever else the
// machine does falls on both alike. The benchmark's own time is the app's; the counters give
// the medians of both (milliseconds) and their ratio, which a busy machine disturbs less than
// either figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace paired_timing {

inline double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

template <class F>
double secondsOf(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each turn runs `app(turn)` and `floor(turn)`, the one first on even turns and the other on
// odd ones, after `prepare(turn)`, which is not timed. Use with UseManualTime().
template <class App, class Floor, class Prepare>
void run(benchmark::State& state, App&& app, Floor&& floor, Prepare&& prepare) {
    std::vector<double> appTimes;
    std::vector<double> floorTimes;
    int turn = 0;
    for (auto _ : state) {
        prepare(turn);
        double appSeconds = 0;
        if (turn % 2 == 0) {
            appSeconds = secondsOf([&] { app(turn); });
            floorTimes.push_back(secondsOf([&] { floor(turn); }));
        } else {
            floorTimes.push_back(secondsOf([&] { floor(turn); }));
            appSeconds = secondsOf([&] { app(turn); });
        }
        appTimes.push_back(appSeconds);
        state.SetIterationTime(appSeconds);
        ++turn;
    }
    const double appMedian = medianOf(appTimes);
    const double floorMedian = medianOf(floorTimes);
    state.counters["app_ms"] = appMedian * 1e3;
    state.counters["floor_ms"] = floorMedian * 1e3;
    state.counters["ratio"] = floorMedian > 0 ? appMedian / floorMedian : 0;
}

template <class App, class Floor>
void run(benchmark::State& state, App&& app, Floor&& floor) {
    run(state, std::forward<App>(app), std::forward<Floor>(floor), [](int) {});
}

}  // namespace paired_timing
