#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <utility>

class QWidget;

// What a widget looks like offscreen, rendered the way it would be on screen.
QImage renderWidget(QWidget* widget);
// The colour of one pixel of the widget (in its own coordinates), fully opaque colours only.
QColor pixelAt(QWidget* widget, QPoint point);
// "#rrggbb" for readable test failures.
QString hex(const QColor& color);
// The first and last columns of `image` where `ink` shows, give or take `tolerance` summed over
// the three channels; {-1, -1} where it shows nowhere. Text of a colour of its own says by it
// where it was drawn.
std::pair<int, int> inkColumns(const QImage& image, const QColor& ink, int tolerance = 60);
