#pragma once

#include <cstdint>
#include <optional>

// 64-bit sums, differences and products that report an overflow instead of wrapping: a
// quantity or stock level near the limit must be refused, never turned into its opposite.
inline std::optional<int64_t> checkedAdd(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
    return out;
}

inline std::optional<int64_t> checkedSubtract(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) return std::nullopt;
    return out;
}

inline std::optional<int64_t> checkedMultiply(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
    return out;
}
