#pragma once

class QLineEdit;

// Keeps a text field's text, placeholder and caret at the start side of its layout: Qt aligns a
// field by the direction of its own text, so an empty search field in an Arabic window shows its
// caret on the left and a Latin name typed there keeps to the left. The alignment the code gave
// the field is read as logical (AlignLeft is the start side, AlignRight the end) and made
// absolute for the field's layout direction, again whenever that direction changes; a field
// given an absolute alignment by its code is left as it is. The app's style does this for every
// field it polishes.
void keepTextFieldAtLayoutStart(QLineEdit* field);
