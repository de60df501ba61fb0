#pragma once

class QMenu;
class QWidget;

// Keeps `menu` inside the window of `anchor` each time it opens: the toolkit keeps a popup
// inside the screen only, so a menu opened from a button near the window's edge reached past
// it. The menu is moved in from the side it overhangs, and opens above the button when there
// is no room below it.
void keepMenuInsideWindow(QMenu* menu, QWidget* anchor);
