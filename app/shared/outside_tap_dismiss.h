#pragma once

class QDialog;

// Shows `dialog` so that a tap beside it closes it with no result, as a dismissible dialog
// should. A window blocked by a modal dialog never sees the tap, so the dialog is shown
// without Qt's modality and a transparent cover over the window below takes its place: it
// swallows every pointer and key event meant for that window, and a press on it rejects the
// topmost dialog shown this way (a dialog opened from another one closes first). The cover
// goes when the dialog is hidden or destroyed, and the window's focus returns where it was.
void showDismissibleDialog(QDialog* dialog);
