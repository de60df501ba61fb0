#pragma once

class QStackedWidget;
class QWidget;

// Shows `page` of `stack` and lets the stack take the size of that page alone, so that a
// stack of modes built once is as tall as the mode on screen, not as its tallest mode.
void showStackPage(QStackedWidget* stack, QWidget* page);
