#pragma once

#include <QString>
#include <exception>

// The text a screen shows for an error. A database failure becomes a short sentence a person
// can act on; SQLite's code and the statement belong in the log, never on screen. A plain,
// state or argument error shows its message as a sentence, without the programmer's prefix
// of its display text. Every other error shows its display
// text.
QString userFacingErrorText(std::exception_ptr error);

// The same text, after writing the full error to the crash log under the given context: for
// the places that show a failure once (a notice, a page being built).
QString loggedUserFacingErrorText(std::exception_ptr error, const QString& context);
