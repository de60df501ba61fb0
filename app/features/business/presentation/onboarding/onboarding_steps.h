#pragma once

namespace onboarding {

// Welcome, business, details, administrator.
inline constexpr int kStepCount = 4;

}  // namespace onboarding
