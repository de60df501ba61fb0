#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <functional>

class QPainter;

// The drawn icons of the app (the UI kit's, the shell's, the register's, the categories')
// are designed on a 24 x 24 grid of round 2-unit strokes.

// Runs `draw` on that grid laid over `rect`: antialiased, a round pen of 2 units in `color`,
// no brush. The painter is as it was afterwards.
void paintOnGlyphGrid(QPainter& painter, const QRectF& rect, const QColor& color,
                      const std::function<void(QPainter&)>& draw);

// A transparent square of `size` logical pixels at `ratio` device pixels each, painted by
// `paint` into (0, 0, size, size), as an icon.
QIcon paintedIcon(int size, qreal ratio,
                  const std::function<void(QPainter&, const QRectF&)>& paint);
