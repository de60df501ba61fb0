#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "support/ui/key_bursts.h"

// The stops Tab walks through in a window, as a person sees them: each one shown, and drawn
// otherwise with the focus than without it.
namespace tab_chain {

struct Stop {
    QWidget* widget;
    bool shown;
    bool drawsFocus;
};

// Whether `stop`, which has the focus, looks other with it than without.
inline bool drawsFocus(QWidget* stop) {
    const QImage with = stop->grab().toImage();
    stop->clearFocus();
    const QImage without = stop->grab().toImage();
    stop->setFocus(Qt::TabFocusReason);
    return with != without;
}

inline std::string nameOf(const QWidget* w) {
    return (w->objectName().isEmpty() ? std::string("(no name)") : w->objectName().toStdString()) +
           " (" + w->metaObject()->className() + ")";
}

// From the widget with the focus, presses `key` (Tab, or Shift+Tab as Key_Backtab) in
// `window` until the focus is on a widget for which `reached` holds, at most `limit` times.
// Every stop on the way, the first and the one reached too, in order.
inline std::vector<Stop> walk(QWidget* window, const std::function<bool(QWidget*)>& reached,
                              int limit, int key = Qt::Key_Tab) {
    std::vector<Stop> stops;
    for (int i = 0; i <= limit; ++i) {
        QWidget* stop = QApplication::focusWidget();
        if (stop == nullptr) break;
        stops.push_back({stop, stop->isVisible() && !stop->size().isEmpty(), drawsFocus(stop)});
        if (reached(stop) || i == limit) break;
        key_bursts::press(window, key);
    }
    return stops;
}

}  // namespace tab_chain
