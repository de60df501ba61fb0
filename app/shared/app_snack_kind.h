#pragma once

#include <QColor>
#include <chrono>

#include "shared/app_icon.h"

struct AppTheme;

enum class AppSnackKind { success, error, warning, info };

// How a notice of one kind looks and how long it stays when no duration is given.
struct AppSnackLook {
    QColor background;
    QColor foreground;
    AppIcon icon;
    std::chrono::milliseconds defaultDuration;
};

AppSnackLook appSnackLook(AppSnackKind kind, const AppTheme& theme);
