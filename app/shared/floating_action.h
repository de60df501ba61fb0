#pragma once

class QWidget;

// Places a floating action button (a list's "Add") in the bottom corner of `page` at the end
// side of its layout, 16 px in from both edges: bottom right, or bottom left when the page
// reads from the right. It is at least 160 px wide and 52 px high, and stays above the
// page's other children.
void placeFloatingAction(QWidget* button, const QWidget* page);
