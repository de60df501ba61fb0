#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <cstddef>
#include <optional>

#include "l10n/app_localizations_keys.h"

// One value per catalogue key, plain texts first, then the texts with parameters.
enum class TextKey : int {
#define TEXT_KEY_PLAIN(key) key,
#define TEXT_KEY_PARAM(key, declarations, names) key,
    APP_LOCALIZATIONS_PLAIN_KEYS(TEXT_KEY_PLAIN) APP_LOCALIZATIONS_PARAM_KEYS(TEXT_KEY_PARAM)
#undef TEXT_KEY_PLAIN
#undef TEXT_KEY_PARAM
};

inline constexpr std::size_t kPlainTextKeyCount = 0
#define TEXT_KEY_COUNT_PLAIN(key) +1
    APP_LOCALIZATIONS_PLAIN_KEYS(TEXT_KEY_COUNT_PLAIN)
#undef TEXT_KEY_COUNT_PLAIN
    ;

inline constexpr std::size_t kParamTextKeyCount = 0
#define TEXT_KEY_COUNT_PARAM(key, declarations, names) +1
    APP_LOCALIZATIONS_PARAM_KEYS(TEXT_KEY_COUNT_PARAM)
#undef TEXT_KEY_COUNT_PARAM
    ;

inline constexpr std::size_t kTextKeyCount = kPlainTextKeyCount + kParamTextKeyCount;

inline constexpr std::size_t textKeyIndex(TextKey key) { return static_cast<std::size_t>(key); }

// The key as the tables spell it ("cartWithCount").
const char* textKeyName(TextKey key);

// The key a table entry names, or none for a name the catalogue does not know.
std::optional<TextKey> textKeyFromName(QByteArrayView name);

// The parameter names of a key, in positional order (empty for a plain text).
const QStringList& textKeyParameters(TextKey key);

inline bool isPlainTextKey(TextKey key) { return textKeyIndex(key) < kPlainTextKeyCount; }
