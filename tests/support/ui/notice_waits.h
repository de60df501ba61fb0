#pragma once

#include <QTest>
#include <QWidget>

#include "shared/app_snack_overlay.h"

// Waits until every notice over `window` has slid in and rests where it stays: its entrance
// animation has ended (the layer's fade effect is gone) and it stands at its resting place.
// False when one is still moving after a minute.
[[nodiscard]] inline bool waitForNoticesAtRest(QWidget* window, int timeoutMs = 60000) {
    return QTest::qWaitFor(
        [window] {
            const QList<AppSnackOverlayEntry*> entries =
                window->findChildren<AppSnackOverlayEntry*>();
            if (entries.isEmpty()) return false;
            for (AppSnackOverlayEntry* entry : entries) {
                if (entry->graphicsEffect() != nullptr) return false;
                if (entry->notice()->geometry() != entry->restingGeometry()) return false;
            }
            return true;
        },
        timeoutMs);
}
