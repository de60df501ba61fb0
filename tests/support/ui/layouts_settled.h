#pragma once

#include <QLayout>
#include <QPointer>
#include <QWidget>

#include "support/future_waits.h"

// Handles events until nothing below `root` waits to be laid out: a round in which no layout
// finds work to redo, after the resizes and layout requests the last round posted have run.
// For a check of sizes and places just after a screen was shown or changed; false when the
// layouts still move after the bound.
[[nodiscard]] inline bool layoutsSettle(QWidget* root, int timeoutMs = 60000) {
    const QPointer<QWidget> guard(root);
    return pumpUntil(
        [guard] {
            if (!guard) return true;
            bool redone = false;
            if (QLayout* own = guard->layout()) redone = own->activate() || redone;
            for (QLayout* layout : guard->findChildren<QLayout*>())
                redone = layout->activate() || redone;
            return !redone;
        },
        timeoutMs);
}
