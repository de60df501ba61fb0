/*
 * Turns a locale into a catalogue object and a catalogue key into text. One table, kLanguages,
 * drives the language side: support checks, the list of supported locales, the choice of the app's
 * locale and the making of catalogues all go through it, so they agree on what is supported. The
 * text side is generated from the key lists, with each accessor forwarding to the TextCatalogue
 * its object was built with. The usual path is deviceLocales, then resolveAppLocale, then the
 * delegate's load, which ends in lookupAppLocalizations. The delegate and the locale list are
 * shared objects made on first use.
 */
#include "l10n/app_localizations.h"

#include <QStringList>
#include <utility>

#include "l10n/app_localizations_ar.h"
#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/app_localizations_fr.h"
#include "l10n/app_localizations_pt.h"
#include "l10n/text_catalogue.h"

// Keeps a plain pointer to the catalogue that TextCatalogue::of returns by reference. This object
// does not own it and never deletes it, so that catalogue has to outlive every AppLocalizations
// built on it.
AppLocalizations::AppLocalizations(QString localeName, const TextTable& table)
    : localeName_(std::move(localeName)), catalogue_(&TextCatalogue::of(table)) {}

// The destructor is pure virtual to make the class abstract, but it still needs this body: the
// destructor of each language class calls it, and the program would not link without it.
AppLocalizations::~AppLocalizations() = default;

// The common end of all accessors with parameters: fill packs the arguments into a local array and
// passes a span over it. The span is valid just for the length of this call, so nothing may hold
// on to it.
QString AppLocalizations::formatKey(TextKey key, std::span<const TextArg> args) const {
    // The locale name goes along because the wording can depend on a number, and the plural form
    // has to be picked by the rules of this object's language.
    return catalogue_->format(key, args, localeName_);
}

// Strips the parentheses from a list of names: written in front of (file, error) it becomes a
// macro call that yields file, error. Without it fill would get one parenthesised comma expression
// and so just the last name.
#define APP_L10N_UNPAREN(...) __VA_ARGS__
// Plain keys skip formatKey, as they have neither arguments nor a plural to choose. For example,
// X(cancel) becomes QString AppLocalizations::cancel() const, returning
// catalogue_->text(TextKey::cancel).
#define APP_L10N_DEFINE_PLAIN(key) \
    QString AppLocalizations::key() const { return catalogue_->text(TextKey::key); }
// The declarations argument brings its own parentheses, so it stands directly after the function
// name as its parameter list. X(stepOf, (qint64 step, qint64 total), (step, total)) becomes
// stepOf(qint64 step, qint64 total) const, whose body is return fill(TextKey::stepOf, step,
// total).
#define APP_L10N_DEFINE_PARAM(key, declarations, names)    \
    QString AppLocalizations::key declarations const {     \
        return fill(TextKey::key, APP_L10N_UNPAREN names); \
    }
// Writes the bodies for the accessors that the class declares from the same two lists. Both
// expansions must keep the same signature shape; a change to the declaring macros in the header
// needs the matching change here.
APP_LOCALIZATIONS_PLAIN_KEYS(APP_L10N_DEFINE_PLAIN)
APP_LOCALIZATIONS_PARAM_KEYS(APP_L10N_DEFINE_PARAM)
#undef APP_L10N_DEFINE_PLAIN
#undef APP_L10N_DEFINE_PARAM
#undef APP_L10N_UNPAREN

namespace {

// One supported language. It holds a function pointer and not a ready catalogue, so the table can
// be a compile-time constant and no catalogue is built until its language is asked for.
struct Language {
    // Compared as it stands with the code Qt gives for a locale's language, so it must be spelled
    // the way Qt spells it: lower case, with no country or script.
    const char* code;
    // The caller owns the result. It is destroyed through the base class, which works because that
    // destructor is virtual.
    std::unique_ptr<AppLocalizations> (*make)();
};

// Gives every language class a maker with the same signature, so that their addresses fit in one
// array. T needs a public default constructor and must derive publicly from AppLocalizations.
template <typename T>
std::unique_ptr<AppLocalizations> make() {
    return std::make_unique<T>();
}

// In the order the supported locales are offered and matched.
constexpr Language kLanguages[] = {
    {"ar", &make<AppLocalizationsAr>}, {"de", &make<AppLocalizationsDe>},
    {"en", &make<AppLocalizationsEn>}, {"es", &make<AppLocalizationsEs>},
    {"fr", &make<AppLocalizationsFr>}, {"pt", &make<AppLocalizationsPt>},
};

// Qt has already replaced deprecated subtags ("iw" reads as Hebrew) when it made the locale.
QString languageCode(const QLocale& locale) { return QLocale::languageToCode(locale.language()); }

// The single test of whether a language is supported. It returns a pointer into the constant
// table, which stays valid for the whole run, or null when nothing matches; callers must check for
// null. For example, pt-BR has the code "pt" and finds the last entry, while ja finds none.
const Language* findLanguage(const QLocale& locale) {
    const QString code = languageCode(locale);
    // The codes in the table are all different, so at most one entry can match and the table's
    // order does not affect this result.
    for (const Language& language : kLanguages) {
        if (code == QLatin1String(language.code)) return &language;
    }
    return nullptr;
}

// Serves the wording of the error in lookupAppLocalizations; matching goes by languageCode
// instead.
QString localeTag(const QLocale& locale) {
    // The C locale has no language; Qt would spell it "en".
    return locale.language() == QLocale::C ? QStringLiteral("C") : locale.bcp47Name();
}

}  // namespace

// Never returns null: a language without an entry ends in the exception, so callers need no null
// check but must be ready for the throw, or ask isSupported first. A locale that came out of
// resolveAppLocale always has an entry.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale) {
    // Each call makes a new object, owned by the caller.
    if (const Language* language = findLanguage(locale)) return language->make();
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                       "This is likely an issue with the localizations generation tool. Please "
                       "file an issue with a reproducible sample app and the localizations "
                       "generation configuration that was used.")
            .arg(localeTag(locale)));
}

// The delegate has no fields, so one instance serves the whole program. Callers get a reference to
// it and must not delete it.
const AppLocalizationsDelegate& AppLocalizations::delegate() {
    // Made on the first call, which C++ guarantees to happen once even when several threads arrive
    // together.
    static const AppLocalizationsDelegate instance;
    return instance;
}

// The list is derived from kLanguages, so a language added there appears here, in the same place,
// without another edit. The order matters beyond display: the first element is the final fallback
// of resolveAppLocale.
const QList<QLocale>& AppLocalizations::supportedLocales() {
    // The lambda fills the list once, at the first call; later calls return the same list, so the
    // reference stays valid.
    static const QList<QLocale> locales = [] {
        QList<QLocale> list;
        for (const Language& language : kLanguages) {
            // Qt fills in a default country when it is given a bare language code. That does no
            // harm to matching here, because findLanguage looks at the language alone.
            list.append(QLocale(QString::fromLatin1(language.code)));
        }
        return list;
    }();
    return locales;
}

// Uses the same search as lookupAppLocalizations, so true here means that load will not raise
// UnsupportedLocaleError for that locale.
bool AppLocalizationsDelegate::isSupported(const QLocale& locale) const {
    return findLanguage(locale) != nullptr;
}

// Lets the exception for an unsupported language pass through to the caller.
std::shared_ptr<const AppLocalizations> AppLocalizationsDelegate::load(
    const QLocale& locale) const {
    // The unique pointer turns into a shared one to a const object, so several holders can keep
    // the catalogue and the last one to let go frees it.
    return lookupAppLocalizations(locale);
}

// The parameter has no name because it is not looked at: delegates carry no state, so two of them
// can never differ. A change of language has to come from calling load with another locale.
bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const { return false; }

// Always returns a locale built from a code in kLanguages, so the result can go straight to load.
// With no app locale and the device list ja, fr-CA, de, it passes over ja, matches fr-CA and
// returns "fr"; de is never looked at.
QLocale resolveAppLocale(const std::optional<QLocale>& appLocale,
                         const QList<QLocale>& deviceLocales) {
    // An app locale replaces the device list; it is not put in front of it. If it is not
    // supported, the device's languages are not tried: an app locale of ja on a German device
    // gives Arabic, the fallback below.
    const QList<QLocale> wanted = appLocale ? QList<QLocale>{*appLocale} : deviceLocales;
    for (const QLocale& locale : wanted) {
        // A device set to the C/POSIX locale names no language; programs show their
        // untranslated texts there, which are English.
        if (!appLocale && locale.language() == QLocale::C) return QLocale(QStringLiteral("en"));
        // The order of the wanted list decides, not that of the table: the first wanted language
        // with an entry wins.
        if (const Language* language = findLanguage(locale)) {
            // Built anew from the table's code, so the country and script of the wanted locale are
            // dropped and the result equals an element of supportedLocales.
            return QLocale(QString::fromLatin1(language->code));
        }
    }
    // Reached when nothing in the wanted list matched, and also when the device list is empty.
    // Calling front needs a list that is not empty, which holds as long as kLanguages has an
    // entry.
    return AppLocalizations::supportedLocales().front();
}

// Reads the system's setting anew at each call and keeps nothing, so a later call can give a
// different list.
QList<QLocale> deviceLocales() {
    QList<QLocale> locales;
    // A name Qt cannot read as a locale becomes the C locale, which resolveAppLocale takes as
    // English. Several entries may share a language; that is harmless, as the first supported one
    // ends the search.
    for (const QString& name : QLocale::system().uiLanguages()) locales.append(QLocale(name));
    return locales;
}
