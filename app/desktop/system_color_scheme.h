#pragma once

#include <memory>

// Whether the operating system asks apps for a dark look. The root view asks again when the
// system announces a theme change.
class SystemColorScheme {
public:
    virtual ~SystemColorScheme() = default;
    virtual bool prefersDark() const = 0;
};

// The desktop's answer: on Windows the user's app mode; elsewhere the platform palette the
// application started with (read before the app's own theme replaces it).
std::shared_ptr<SystemColorScheme> desktopColorScheme();
