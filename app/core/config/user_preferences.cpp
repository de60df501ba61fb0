/*
 * Converts the language and theme choices to their stored words and back, with one table per enum
 * serving both directions so that they agree. Reading compares the whole word, case included, and
 * answers a default instead of failing. A new enum member needs a row in its table: without one it
 * is stored as the default's word, and the choice is lost at the next read.
 */
#include "core/config/user_preferences.h"

namespace {

struct LocaleWord {
    AppLocalePreference preference;
    const char* word;
};

// `system` first: it is also what every unknown word reads as.
constexpr LocaleWord kLocaleWords[] = {
    {AppLocalePreference::system, "system"}, {AppLocalePreference::english, "en"},
    {AppLocalePreference::french, "fr"},     {AppLocalePreference::portuguese, "pt"},
    {AppLocalePreference::spanish, "es"},    {AppLocalePreference::arabic, "ar"},
    {AppLocalePreference::german, "de"},
};

struct ThemeWord {
    AppThemeModePreference preference;
    const char* word;
};

// Row order does not matter here: the fallback to light is written out after each loop.
constexpr ThemeWord kThemeWords[] = {
    {AppThemeModePreference::light, "light"},
    {AppThemeModePreference::dark, "dark"},
    {AppThemeModePreference::system, "system"},
};

}  // namespace

PosFeedbackPreferences PosFeedbackPreferences::copyWith(std::optional<bool> sounds,
                                                        std::optional<bool> haptics) const {
    // An unset argument keeps the current flag: with both on, copyWith(false) gives sounds off and
    // haptics on.
    return PosFeedbackPreferences{sounds.value_or(soundsEnabled), haptics.value_or(hapticsEnabled)};
}

QString storedWord(AppLocalePreference preference) {
    for (const LocaleWord& entry : kLocaleWords) {
        if (entry.preference == preference) return QString::fromLatin1(entry.word);
    }
    return QStringLiteral("system");
}

AppLocalePreference appLocalePreferenceFromStored(const std::optional<QString>& word) {
    if (!word) return AppLocalePreference::system;
    for (const LocaleWord& entry : kLocaleWords) {
        if (*word == QLatin1String(entry.word)) return entry.preference;
    }
    return AppLocalePreference::system;
}

std::optional<QString> localeCodeOf(AppLocalePreference preference) {
    if (preference == AppLocalePreference::system) return std::nullopt;
    // The stored word doubles as the locale code, so changing a word in the table changes both.
    return storedWord(preference);
}

QString storedWord(AppThemeModePreference preference) {
    for (const ThemeWord& entry : kThemeWords) {
        if (entry.preference == preference) return QString::fromLatin1(entry.word);
    }
    return QStringLiteral("light");
}

AppThemeModePreference appThemeModePreferenceFromStored(const std::optional<QString>& word) {
    if (!word) return AppThemeModePreference::light;
    for (const ThemeWord& entry : kThemeWords) {
        if (*word == QLatin1String(entry.word)) return entry.preference;
    }
    return AppThemeModePreference::light;
}
