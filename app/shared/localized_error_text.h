#pragma once

#include <QString>
#include <exception>

class AppLocalizations;

// userFacingErrorText in the app's language: the database's sentences and the refusals a
// person can cause and mend (a name another row already has) come from the catalogue; an
// error whose message the code wrote reads as userFacingErrorText gives it. With
// `databaseFile`, a database that cannot be written is named.
QString localizedErrorText(std::exception_ptr error, const AppLocalizations& texts,
                           const QString& databaseFile = QString());

// A file's path as a sentence shows it: with the system's separators, and kept left to right
// inside a right-to-left sentence, where its slashes would otherwise be moved to the other end.
QString shownFilePath(const QString& path);
