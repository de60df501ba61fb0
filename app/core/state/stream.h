#pragma once

#include <exception>
#include <functional>
#include <memory>

// A cold stream of values delivered on the thread that listens (the main thread in the
// app). Each listen() starts the producer anew and gets its own values; cancelling the
// subscription (or destroying it) stops the producer and drops anything still in flight.
//
//   Stream<int> s([](StreamSink<int> sink) {
//       sink.add(1);
//       return [] { /* stop producing */ };
//   });
//   StreamSubscription sub = s.listen([](const int& v) { ... });
template <class T>
class StreamSink {
public:
    void add(const T& value) const {
        if (state_->active && state_->onData) state_->onData(value);
    }
    void addError(std::exception_ptr error) const {
        if (state_->active && state_->onError) state_->onError(error);
    }
    bool isActive() const { return state_->active; }

private:
    template <class>
    friend class Stream;
    struct State {
        bool active = true;
        std::function<void(const T&)> onData;
        std::function<void(std::exception_ptr)> onError;
    };
    explicit StreamSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    StreamSubscription(StreamSubscription&& other) noexcept : cancel_(std::move(other.cancel_)) {
        other.cancel_ = nullptr;
    }
    StreamSubscription& operator=(StreamSubscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::move(other.cancel_);
            other.cancel_ = nullptr;
        }
        return *this;
    }
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;
    ~StreamSubscription() { cancel(); }

    void cancel() {
        if (auto c = std::move(cancel_)) {
            cancel_ = nullptr;
            c();
        }
    }
    bool isActive() const { return bool(cancel_); }

private:
    std::function<void()> cancel_;
};

template <class T>
class Stream {
public:
    using Sink = StreamSink<T>;
    // Starts producing into the sink; returns what stops it.
    using Producer = std::function<std::function<void()>(Sink)>;

    explicit Stream(Producer producer) : producer_(std::move(producer)) {}

    StreamSubscription listen(std::function<void(const T&)> onData,
                              std::function<void(std::exception_ptr)> onError = {}) const {
        auto state = std::make_shared<typename Sink::State>();
        state->onData = std::move(onData);
        state->onError = std::move(onError);
        std::function<void()> stop = producer_(Sink(state));
        return StreamSubscription([state, stop = std::move(stop)] {
            state->active = false;
            state->onData = nullptr;
            state->onError = nullptr;
            if (stop) stop();
        });
    }

private:
    Producer producer_;
};
