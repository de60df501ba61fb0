#pragma once

#include <exception>
#include <optional>

#include "core/errors/app_exception.h"

// The value of a future or stream provider: loading, data or error. A provider that
// reloads keeps its last data (and a failed one its last data too), so a screen can keep
// showing rows while fresh ones are on their way.
//
//   AsyncValue<int> v = AsyncValue<int>::loading();
//   if (v.hasValue()) use(v.value());
//   else if (v.hasError()) show(errorDisplayText(v.error()));
template <class T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(true, std::nullopt, nullptr); }
    static AsyncValue data(T value) { return AsyncValue(false, std::move(value), nullptr); }
    static AsyncValue error(std::exception_ptr error) {
        return AsyncValue(false, std::nullopt, error);
    }

    // Loading (or error) that keeps the data of prev, as a reloading provider does.
    AsyncValue withPrevious(const AsyncValue& prev) const {
        if (!isLoading_ && !error_) return *this;
        AsyncValue out = *this;
        if (!out.value_) out.value_ = prev.value_;
        if (isLoading_ && !out.error_) out.error_ = prev.error_;
        return out;
    }

    bool isLoading() const { return isLoading_; }
    // Loading again while the data or error of an earlier load is still at hand.
    bool isReloading() const { return isLoading_ && (value_.has_value() || error_ != nullptr); }
    bool hasValue() const { return value_.has_value(); }
    bool hasError() const { return error_ != nullptr; }
    std::exception_ptr error() const { return error_; }
    const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
    // The data; throws the error when there is one and no data, else a state error.
    const T& value() const {
        if (value_) return *value_;
        if (error_) std::rethrow_exception(error_);
        throw StateError(QStringLiteral("The value is still loading"));
    }

private:
    AsyncValue(bool loading, std::optional<T> value, std::exception_ptr error)
        : isLoading_(loading), value_(std::move(value)), error_(error) {}

    bool isLoading_;
    std::optional<T> value_;
    std::exception_ptr error_;
};
