#pragma once

class QAbstractButton;

// Gives `button` the app's one back arrow: it points to the start side of the layout (left,
// or right in a right-to-left layout) and is drawn in the palette's text colour, and it
// follows later changes of the button's layout direction and of the app's theme.
void showBackArrow(QAbstractButton* button, int size = 22);
