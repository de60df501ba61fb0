#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <memory>

#include "l10n/app_localizations.h"

// One call of the catalogue and the text it must give.
struct TextCase {
    const char* name;
    std::function<QString(const AppLocalizations&)> call;
    const char* expected;  // UTF-8
};

inline std::unique_ptr<AppLocalizations> catalogueFor(const char* locale) {
    return lookupAppLocalizations(QLocale(QString::fromLatin1(locale)));
}
