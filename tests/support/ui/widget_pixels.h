#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;

// What a widget looks like offscreen, rendered the way it would be on screen.
QImage renderWidget(QWidget* widget);
// The colour of one pixel of the widget (in its own coordinates), fully opaque colours only.
QColor pixelAt(QWidget* widget, QPoint point);
// "#rrggbb" for readable test failures.
QString hex(const QColor& color);
