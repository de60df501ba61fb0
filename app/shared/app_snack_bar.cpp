/*
 * Shows one notice at a time over the window that holds the caller's widget. The public calls for
 * each kind all end in show(), which takes down the current notice, builds a new overlay entry and
 * starts a timer that leads to _removeOverlayEntry(). The current entry and its timer are
 * process-wide, so a notice in one window also replaces a notice in another. The entry is owned by
 * its window and may vanish with it, which is why it is held only through guarded pointers.
 */
#include "shared/app_snack_bar.h"

#include <QPointer>
#include <QWidget>

#include "core/state/provider_container.h"
#include "shared/app_snack_overlay.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The process-wide notice state: the entry on screen and its removal timer.
QPointer<AppSnackOverlayEntry> g_currentEntry;
// Belongs to the entry in g_currentEntry; show() replaces the two together.
std::unique_ptr<OneShotTimer> g_removalTimer;

// The static local is built on first use. It starts out empty, which startTimer() reads as a
// request for the Qt timer.
OneShotTimerFactory& timerFactory() {
    static OneShotTimerFactory factory;
    return factory;
}

std::unique_ptr<OneShotTimer> startTimer(std::chrono::milliseconds delay,
                                         std::function<void()> action) {
    if (timerFactory()) return timerFactory()(delay, std::move(action));
    return startQtOneShotTimer(delay, std::move(action));
}

// Hides the entry at once, so two notices are not seen together, but leaves deletion to the event
// loop so that events still being handled for it can finish. Null is accepted because the window
// may already have destroyed the entry.
void takeDown(AppSnackOverlayEntry* entry) {
    if (!entry) return;
    entry->hide();
    entry->deleteLater();
}

}  // namespace

// Reads the theme during the call and passes it on; the container is not kept for the notice's
// lifetime.
void AppSnackBar::success(QWidget* context, ProviderContainer& container, const QString& message) {
    success(context, container.read(appThemeProvider), message);
}

void AppSnackBar::error(QWidget* context, ProviderContainer& container, const QString& message) {
    error(context, container.read(appThemeProvider), message);
}

void AppSnackBar::warning(QWidget* context, ProviderContainer& container, const QString& message) {
    warning(context, container.read(appThemeProvider), message);
}

void AppSnackBar::info(QWidget* context, ProviderContainer& container, const QString& message,
                       std::optional<std::chrono::milliseconds> duration) {
    info(context, container.read(appThemeProvider), message, duration);
}

void AppSnackBar::success(QWidget* context, const AppTheme& theme, const QString& message) {
    show(context, theme, message, std::nullopt, AppSnackKind::success);
}

void AppSnackBar::error(QWidget* context, const AppTheme& theme, const QString& message) {
    show(context, theme, message, std::nullopt, AppSnackKind::error);
}

void AppSnackBar::warning(QWidget* context, const AppTheme& theme, const QString& message) {
    show(context, theme, message, std::nullopt, AppSnackKind::warning);
}

// The one kind whose shorthand lets the caller choose the duration; the others pass nullopt and
// get the default of their kind.
void AppSnackBar::info(QWidget* context, const AppTheme& theme, const QString& message,
                       std::optional<std::chrono::milliseconds> duration) {
    show(context, theme, message, duration, AppSnackKind::info);
}

void AppSnackBar::show(QWidget* context, const AppTheme& theme, const QString& message,
                       std::optional<std::chrono::milliseconds> duration, AppSnackKind kind) {
    if (!context) return;
    QWidget* window = context->window();
    if (!window) return;
    // Only a missing duration falls back to the kind's default: an error without one stays 5 s,
    // while an explicit zero is kept as zero.
    const std::chrono::milliseconds life =
        duration.value_or(appSnackLook(kind, theme).defaultDuration);

    // The old timer goes first, so it cannot fire while its notice is being replaced.
    if (g_removalTimer) {
        g_removalTimer->cancel();
        g_removalTimer.reset();
    }
    takeDown(g_currentEntry.data());
    g_currentEntry.clear();

    auto* entry = new AppSnackOverlayEntry(window, message, kind, theme);
    g_currentEntry = entry;
    // The entry is a child of the window and may be destroyed before the timer fires; the guard
    // then reads as null and the removal does nothing.
    QPointer<AppSnackOverlayEntry> guard(entry);
    g_removalTimer = startTimer(life, [guard] { _removeOverlayEntry(guard.data()); });
}

void AppSnackBar::_removeOverlayEntry(AppSnackOverlayEntry* entry) {
    // A replaced notice's timer finds its entry gone (or no longer current) and does nothing.
    if (!entry || entry != g_currentEntry.data()) return;
    if (g_removalTimer) {
        g_removalTimer->cancel();
        g_removalTimer.reset();
    }
    // Cleared before the entry is taken down, so a hidden entry waiting for deletion no longer
    // counts as the current one.
    g_currentEntry.clear();
    takeDown(entry);
}

// Affects timers started from now on; one already running keeps the factory it came from.
void AppSnackBar::setTimerFactory(OneShotTimerFactory factory) {
    timerFactory() = std::move(factory);
}
