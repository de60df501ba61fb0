#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdlib>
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

// The pixels of `a` and `b` (of one size) that a person tells apart at a glance.
inline int plainlyChangedPixels(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int distance = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                                 std::abs(p.blue() - q.blue());
            if (distance > 90) ++changed;
        }
    }
    return changed;
}

// Whether `stop`, which has the focus, plainly looks other with it than without: seen in its
// window, with what lies around it, at least a short stroke of a ring changes.
inline bool drawsFocus(QWidget* stop) {
    QWidget* window = stop->window();
    const QRect around =
        QRect(stop->mapTo(window, QPoint(0, 0)), stop->size()).adjusted(-3, -3, 3, 3);
    const QImage with = window->grab(around).toImage();
    stop->clearFocus();
    const QImage without = window->grab(around).toImage();
    stop->setFocus(Qt::TabFocusReason);
    return plainlyChangedPixels(with, without) >= 40;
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
