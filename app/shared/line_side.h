#pragma once

#include <Qt>

class QLabel;

// Where a text sits on its line: at the side the reading direction starts from, or ends at.
enum class LineSide { start, end };

// The alignment that puts a text at `side` for a layout direction, whatever the direction of
// the text itself: a Latin name in a right-to-left window sits at the right, like the Arabic
// words around it.
Qt::Alignment lineSideAlignment(LineSide side, Qt::LayoutDirection direction);

// Keeps the label's text at `side` of its line in the label's layout direction, also after the
// direction changes with the language. `vertical` is kept as given.
void alignToSide(QLabel* label, LineSide side, Qt::Alignment vertical = Qt::AlignVCenter);
