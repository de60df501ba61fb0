#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "core/errors/app_exception.h"
#include "l10n/app_localizations_keys.h"
#include "l10n/text_key.h"
#include "l10n/text_template.h"

class AppLocalizationsDelegate;
class QObject;
class TextCatalogue;
struct TextTable;

// The text catalogue of the user interface: one accessor per key, in the language of the
// object. Plain keys return their text; keys with parameters join the language's wording with
// the arguments (whole numbers as plain digits, texts as they are, values by their text form).
// Objects are immutable; make them through lookupAppLocalizations or the delegate.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = 0;
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // "ar", "de", "en", "es", "fr" or "pt": the language whose plural rules the texts follow.
    const QString& localeName() const { return localeName_; }

    // The catalogue of the nearest AppLocalizationsScope at or above `context` (the object
    // itself or an ancestor, or a scope that is a direct child of one), else of a scope
    // anywhere below the topmost ancestor (a window's dialogs), or none. Read it again
    // after the scope's languageChanged: the previous catalogue is released then.
    static const AppLocalizations* of(const QObject* context);

    // The loader the app frame installs first, and the locales it hands to it, in this order.
    static const AppLocalizationsDelegate& delegate();
    static const QList<QLocale>& supportedLocales();

#define APP_L10N_DECLARE_PLAIN(key) QString key() const;
#define APP_L10N_DECLARE_PARAM(key, declarations, names) QString key declarations const;
    APP_LOCALIZATIONS_PLAIN_KEYS(APP_L10N_DECLARE_PLAIN)
    APP_LOCALIZATIONS_PARAM_KEYS(APP_L10N_DECLARE_PARAM)
#undef APP_L10N_DECLARE_PLAIN
#undef APP_L10N_DECLARE_PARAM

protected:
    AppLocalizations(QString localeName, const TextTable& table);

private:
    template <typename... Args>
    QString fill(TextKey key, const Args&... args) const {
        const TextArg values[] = {TextArg(args)...};
        return formatKey(key, values);
    }
    QString formatKey(TextKey key, std::span<const TextArg> args) const;

    QString localeName_;
    const TextCatalogue* catalogue_;
};

// Raised by lookupAppLocalizations for a language the catalogue does not have. Its text is the
// message alone, like the other errors of the interface toolkit layer.
class UnsupportedLocaleError : public AppException {
public:
    using AppException::AppException;
    QString displayText() const override { return message(); }
};

// Makes the catalogue of the locale's language: the first of "ar", "de", "en", "es", "fr", "pt"
// equal to its language code (country and script are not looked at, so en-GB and en_US give
// "en"). Raises UnsupportedLocaleError for any other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);

// The loader of the catalogue: accepts a locale by its language code alone and loads at once.
class AppLocalizationsDelegate {
public:
    bool isSupported(const QLocale& locale) const;
    std::shared_ptr<const AppLocalizations> load(const QLocale& locale) const;
    // Rebuilding with the same loader never makes a new catalogue by itself.
    bool shouldReload(const AppLocalizationsDelegate& old) const;
};

// The locale the app shows: the app's own locale when one is set (the language preference),
// else the device's preferred languages in order. The first of them that is supported gives
// its language (the C/POSIX locale counts as English); when none is, the first supported
// locale (Arabic).
QLocale resolveAppLocale(const std::optional<QLocale>& appLocale,
                         const QList<QLocale>& deviceLocales);

// The device's preferred languages, most preferred first.
QList<QLocale> deviceLocales();
