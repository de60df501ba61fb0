#pragma once

#include <QString>

// A text as a button shows it. Buttons read "&" as the mark of a keyboard shortcut, so a
// name such as "Food & Drinks" or a text such as "Create business & sign in" would lose
// its ampersand (and gain an underline and an Alt shortcut); doubled, it shows as written.
QString buttonLabel(const QString& text);
