#pragma once

class QObject;
class QWidget;

// Drop-downs, spin boxes and sliders take the mouse wheel only once they have focus: without
// it the wheel scrolls the page they sit on, so scrolling past a business selector or a
// currency field never changes it. Installed once on the application, it covers every such
// control, present and future: each is given Qt::StrongFocus (no focus by wheel) when it is
// first polished, and its wheel events without focus go to the nearest scroll area around it.
void installScrollingWheelGuard();

// True for the controls the guard looks after.
bool isWheelGuardedControl(const QObject* object);
