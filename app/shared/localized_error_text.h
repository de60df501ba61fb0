#pragma once

#include <QString>
#include <exception>

class AppLocalizations;

// userFacingErrorText in the app's language where a sentence of the catalogue says more: a
// refusal the person can cause and mend (a name another row already has) gets its own
// sentence; every other error reads as userFacingErrorText gives it.
QString localizedErrorText(std::exception_ptr error, const AppLocalizations& texts);
