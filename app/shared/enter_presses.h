#pragma once

class QAbstractButton;

// Enter and Return press `button` while it has the focus, as Space does; a button outside a
// dialog takes neither by itself.
void pressOnEnter(QAbstractButton* button);
