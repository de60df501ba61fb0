#pragma once

#include <QString>

// A staff PIN has 4 to 8 digits.
inline constexpr int kMinPinLength = 4;
inline constexpr int kMaxPinLength = 8;

// True when `pin` (already trimmed) has an allowed number of characters.
inline bool isValidPinLength(const QString& pin) {
    return pin.size() >= kMinPinLength && pin.size() <= kMaxPinLength;
}
