#pragma once

#include <QPointer>
#include <functional>

class QStackedWidget;
class QWidget;

// Moves a stack to another page with a horizontal slide: the page shown leaves to one side
// while the new one comes in from the other, forward towards the end of the reading
// direction. The stack shows the new page at once (focus and state follow it); the slide is a
// picture of both pages drawn over it, which takes no clicks while it runs. `finished` runs
// when the slide has ended, at once when `durationMs` is zero or less. Returns the running
// slide, none when there was nothing to slide.
QPointer<QWidget> slideToPage(QStackedWidget* stack, int index, int durationMs,
                              std::function<void()> finished = {});
