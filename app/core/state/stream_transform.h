#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/state/stream.h"

// Derived streams. Each listen() of a derived stream listens to its sources anew and
// cancels them when it is cancelled itself.

// Every value of `source` passed through `fn`, in order; errors pass unchanged.
template <class T, class F>
auto mapStream(Stream<T> source, F fn) -> Stream<std::invoke_result_t<F&, const T&>> {
    using R = std::invoke_result_t<F&, const T&>;
    return Stream<R>([source = std::move(source), fn](StreamSink<R> sink) -> std::function<void()> {
        auto sub = std::make_shared<StreamSubscription>(source.listen(
            [sink, fn](const T& value) mutable {
                try {
                    sink.add(fn(value));
                } catch (...) {
                    sink.addError(std::current_exception());
                }
            },
            [sink](std::exception_ptr error) { sink.addError(error); }));
        return [sub] { sub->cancel(); };
    });
}

// Silent until both sources have delivered a value; from then on each new value of
// either source emits fn(latest a, latest b). Errors of either pass unchanged.
template <class A, class B, class F>
auto combineLatest(Stream<A> first, Stream<B> second, F fn)
    -> Stream<std::invoke_result_t<F&, const A&, const B&>> {
    using R = std::invoke_result_t<F&, const A&, const B&>;
    return Stream<R>([first = std::move(first), second = std::move(second),
                      fn](StreamSink<R> sink) -> std::function<void()> {
        struct Latest {
            std::optional<A> a;
            std::optional<B> b;
        };
        auto latest = std::make_shared<Latest>();
        auto publish = [sink, fn, latest]() mutable {
            if (!latest->a || !latest->b) return;
            try {
                sink.add(fn(*latest->a, *latest->b));
            } catch (...) {
                sink.addError(std::current_exception());
            }
        };
        auto onError = [sink](std::exception_ptr error) { sink.addError(error); };
        auto subA = std::make_shared<StreamSubscription>(first.listen(
            [latest, publish](const A& value) mutable {
                latest->a = value;
                publish();
            },
            onError));
        auto subB = std::make_shared<StreamSubscription>(second.listen(
            [latest, publish](const B& value) mutable {
                latest->b = value;
                publish();
            },
            onError));
        return [subA, subB] {
            subA->cancel();
            subB->cancel();
        };
    });
}
