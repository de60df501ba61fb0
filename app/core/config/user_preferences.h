#pragma once

#include <QString>
#include <optional>

// The device-wide user preferences, their stored words and their defaults. Business settings
// are not here: they live in the businesses table.

// The language choice; `system` follows the device's languages.
enum class AppLocalePreference { system, english, french, portuguese, spanish, arabic, german };

// The theme choice; `system` follows the operating system's light or dark mode.
enum class AppThemeModePreference { light, dark, system };

// The register's scan feedback. The default has both on.
struct PosFeedbackPreferences {
    bool soundsEnabled = true;
    bool hapticsEnabled = true;

    PosFeedbackPreferences copyWith(std::optional<bool> soundsEnabled = std::nullopt,
                                    std::optional<bool> hapticsEnabled = std::nullopt) const;
    bool operator==(const PosFeedbackPreferences&) const = default;
};

// Keys in the preferences store. The device wipe keeps all six.
inline const QString kLocalePreferenceKey = QStringLiteral("tallymar_locale_preference");
inline const QString kThemeModePreferenceKey = QStringLiteral("tallymar_theme_mode_preference");
inline const QString kFullscreenEnabledKey = QStringLiteral("tallymar_fullscreen_enabled");
inline const QString kPosSoundsEnabledKey = QStringLiteral("tallymar_pos_sounds_enabled");
inline const QString kPosHapticsEnabledKey = QStringLiteral("tallymar_pos_haptics_enabled");
inline const QString kAnonymousUsageEnabledKey = QStringLiteral("tallymar_anonymous_usage_enabled");

// The word stored for a language: "system", "en", "fr", "pt", "es", "ar", "de".
QString storedWord(AppLocalePreference preference);
// A stored word back to its member; a missing key or any other text (also "EN") is `system`.
AppLocalePreference appLocalePreferenceFromStored(const std::optional<QString>& word);
// The app's locale for the preference: none for `system` (the device decides), else the code.
std::optional<QString> localeCodeOf(AppLocalePreference preference);

// "light", "dark" or "system".
QString storedWord(AppThemeModePreference preference);
// "dark" and "system" read as themselves; everything else, a missing key too, as `light`.
AppThemeModePreference appThemeModePreferenceFromStored(const std::optional<QString>& word);
