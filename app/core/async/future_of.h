#pragma once

#include <QFuture>
#include <exception>
#include <type_traits>

// Runs `work` now and answers a finished future: its result, or the exception it threw. The one
// way to turn synchronous work (or a call that may throw before it returns a future) into a
// future, in place of a try/catch at every call site:
//
//   QFuture<QString> stored = futureOf([&] { return persistProductImage(file); });
//
// When `work` itself returns a QFuture, that future is answered (or a failed one when the call
// threw).
namespace future_of_detail {
template <class>
struct IsFuture : std::false_type {};
template <class T>
struct IsFuture<QFuture<T>> : std::true_type {
    using Value = T;
};
}  // namespace future_of_detail

template <class F>
auto futureOf(F&& work) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        try {
            work();
            return QtFuture::makeReadyFuture();
        } catch (...) {
            return QtFuture::makeExceptionalFuture(std::current_exception());
        }
    } else if constexpr (future_of_detail::IsFuture<R>::value) {
        try {
            return work();
        } catch (...) {
            return QtFuture::makeExceptionalFuture<typename future_of_detail::IsFuture<R>::Value>(
                std::current_exception());
        }
    } else {
        try {
            return QtFuture::makeReadyFuture<R>(work());
        } catch (...) {
            return QtFuture::makeExceptionalFuture<R>(std::current_exception());
        }
    }
}
