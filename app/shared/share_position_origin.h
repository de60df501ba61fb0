#pragma once

#include <QRect>

class QWidget;

// The rectangle a share sheet opens from, in window coordinates: the widget itself once it is
// shown and larger than 1 x 1, else the whole shown window, else the screen, else (0, 0, 1, 1).
QRect sharePositionOrigin(const QWidget* context);
