#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "shared/app_snack_kind.h"
#include "shared/one_shot_timer.h"

class QWidget;
class AppSnackOverlayEntry;
class ProviderContainer;
struct AppTheme;

// Short-lived notices at the bottom of the window. At most one is on screen: a new notice
// replaces the current one at once, and a replaced notice's timer does nothing. Every call
// returns at once; a notice ends by its timer. A notice takes the colours of the theme in
// `container` at the moment it is shown; work that may end after its container is gone reads
// the theme up front and hands it in instead. UI thread only.
class AppSnackBar {
public:
    static void success(QWidget* context, ProviderContainer& container, const QString& message);
    static void error(QWidget* context, ProviderContainer& container, const QString& message);
    static void warning(QWidget* context, ProviderContainer& container, const QString& message);
    static void info(QWidget* context, ProviderContainer& container, const QString& message,
                     std::optional<std::chrono::milliseconds> duration = std::nullopt);

    static void success(QWidget* context, const AppTheme& theme, const QString& message);
    static void error(QWidget* context, const AppTheme& theme, const QString& message);
    static void warning(QWidget* context, const AppTheme& theme, const QString& message);
    static void info(QWidget* context, const AppTheme& theme, const QString& message,
                     std::optional<std::chrono::milliseconds> duration = std::nullopt);

    // The common operation: with no duration, 5 s for errors and 3 s for every other kind.
    // A null context, or one outside any window, shows nothing.
    static void show(QWidget* context, const AppTheme& theme, const QString& message,
                     std::optional<std::chrono::milliseconds> duration, AppSnackKind kind);

    // Replaces the timers behind notices (tests fire them by hand); an empty factory restores
    // the Qt timer.
    static void setTimerFactory(OneShotTimerFactory factory);

private:
    static void _removeOverlayEntry(AppSnackOverlayEntry* entry);
};
