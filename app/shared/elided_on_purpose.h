#pragma once

#include <QWidget>

// The mark of a widget that shortens its text with an ellipsis when its room is too small,
// on purpose: a text drawn shorter than it is there is no fault. The layout sweep of the tests
// reads it; every widget that elides what it draws sets it.
inline constexpr char kElidesOnPurposeProperty[] = "elidesOnPurpose";

inline void markElidesOnPurpose(QWidget* widget) {
    widget->setProperty(kElidesOnPurposeProperty, true);
}

inline bool elidesOnPurpose(const QWidget* widget) {
    return widget->property(kElidesOnPurposeProperty).toBool();
}
