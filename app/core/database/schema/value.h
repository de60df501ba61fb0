#pragma once

#include <concepts>
#include <optional>
#include <utility>

#include "core/errors/app_exception.h"

// One member of a change set: absent (the write leaves the column alone) or present
// with a value. For a nullable column T is std::optional<...>, and a present
// std::nullopt writes NULL; a NOT NULL column cannot be given an empty value.
//
//   Value<QString> name = QStringLiteral("Drinks");            // present
//   Value<std::optional<QString>> logo = std::nullopt;         // present, writes NULL
//   Value<QString> absent;                                     // absent
template <typename T>
class Value {
public:
    Value() = default;
    template <typename U>
    requires std::constructible_from<T, U&&> &&
        (!std::same_as<std::remove_cvref_t<U>, Value>)Value(U&& value)
        : value_(std::in_place, std::forward<U>(value)) {}

    static Value absent() { return Value(); }

    bool isPresent() const { return value_.has_value(); }
    // The value of a present member; StateError when absent.
    const T& value() const {
        if (!value_) throw StateError(QStringLiteral("Value is absent"));
        return *value_;
    }

private:
    std::optional<T> value_;
};

// One member of a copyWith argument: not given (the copy keeps the old member) unless
// set, and then the new member in any of its three states. Kept apart from
// std::optional so that std::nullopt means "set empty", never "not given".
template <typename T>
class Replacement {
public:
    Replacement() = default;
    template <typename U>
    requires std::constructible_from<Value<T>, U &&> &&
        (!std::same_as<std::remove_cvref_t<U>, Replacement>)Replacement(U&& value)
        : value_(std::in_place, std::forward<U>(value)) {}

    bool isGiven() const { return value_.has_value(); }
    const Value<T>& value() const { return *value_; }

private:
    std::optional<Value<T>> value_;
};

// One member an insert requires: always given, so a designated initialiser that leaves it
// out fails to compile instead of writing a default.
template <typename T>
struct Required {
    template <typename U>
    requires std::constructible_from<T, U&&> Required(U&& given) : value(std::forward<U>(given)) {}

    T value;
};
