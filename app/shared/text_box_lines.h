#pragma once

class QPlainTextEdit;

// Keeps `box` exactly `lines` lines of its own font high, with its frame, padding and margins
// on top, also after the style sheet, the font or the theme changes: a fixed height worked out
// from the font before the style sheet is in shows a line and a third and a scroll bar.
void fitTextBoxToLines(QPlainTextEdit* box, int lines);
