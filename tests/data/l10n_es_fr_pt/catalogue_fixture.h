#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <memory>

#include "l10n/app_localizations.h"

// The catalogue of one language code, made once per call site as the app's loader would.
inline std::unique_ptr<AppLocalizations> catalogueOf(const char* code) {
    return lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
}

// One call of a catalogue and the text it must give.
struct TextCase {
    const char* language;
    std::function<QString(const AppLocalizations&)> call;
    const char* expected;  // UTF-8
};

inline QString utf8(const char* text) { return QString::fromUtf8(text); }
