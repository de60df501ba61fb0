/*
 * Maps between TextKey values, the names used in the tables and the parameter names. Macro
 * expansions of the key lists give raw strings at compile time; the lookup structures are built
 * from these on first use and kept. The name map is filled from tableNames(), so both directions
 * agree on the spelling.
 */
#include "l10n/text_key.h"

#include <QHash>
#include <array>

namespace {

// Plain keys are expanded before those with parameters, as in TextKey, because a key's value is
// its index into this array.
constexpr std::array<const char*, kTextKeyCount> kKeyNames = {
#define TEXT_KEY_NAME_PLAIN(key) #key,
#define TEXT_KEY_NAME_PARAM(key, declarations, names) #key,
    APP_LOCALIZATIONS_PLAIN_KEYS(TEXT_KEY_NAME_PLAIN)
        APP_LOCALIZATIONS_PARAM_KEYS(TEXT_KEY_NAME_PARAM)
#undef TEXT_KEY_NAME_PLAIN
#undef TEXT_KEY_NAME_PARAM
};

// The parameter names arrive as the spelled-out list "(a, b)" of the key list.
constexpr std::array<const char*, kTextKeyCount> kParameterLists = {
#define TEXT_KEY_PARAMS_PLAIN(key) "",
#define TEXT_KEY_PARAMS_PARAM(key, declarations, names) #names,
    APP_LOCALIZATIONS_PLAIN_KEYS(TEXT_KEY_PARAMS_PLAIN)
        APP_LOCALIZATIONS_PARAM_KEYS(TEXT_KEY_PARAMS_PARAM)
#undef TEXT_KEY_PARAMS_PLAIN
#undef TEXT_KEY_PARAMS_PARAM
};

// The table spelling: a trailing underscore only keeps a keyword key from clashing with C++.
const std::array<QByteArray, kTextKeyCount>& tableNames() {
    static const std::array<QByteArray, kTextKeyCount> names = [] {
        std::array<QByteArray, kTextKeyCount> spelled;
        for (std::size_t i = 0; i < kTextKeyCount; ++i) {
            spelled[i] = QByteArray(kKeyNames[i]);
            // At most one underscore goes: a key default_ would be spelled "default".
            if (spelled[i].endsWith('_')) spelled[i].chop(1);
        }
        return spelled;
    }();
    return names;
}

const QHash<QByteArray, TextKey>& keysByName() {
    static const QHash<QByteArray, TextKey> keys = [] {
        QHash<QByteArray, TextKey> map;
        map.reserve(static_cast<qsizetype>(kTextKeyCount));
        for (std::size_t i = 0; i < kTextKeyCount; ++i) {
            map.insert(tableNames()[i], static_cast<TextKey>(i));
        }
        return map;
    }();
    return keys;
}

const std::array<QStringList, kTextKeyCount>& parameterNames() {
    static const std::array<QStringList, kTextKeyCount> names = [] {
        std::array<QStringList, kTextKeyCount> lists;
        for (std::size_t i = 0; i < kTextKeyCount; ++i) {
            QString list = QString::fromLatin1(kParameterLists[i]);
            // For "(a, b)" this leaves "a, b", which splits into "a" and " b"; trimming then gives
            // "b". A plain text's empty string yields no names, since empty parts are skipped.
            list.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                lists[i].append(name.trimmed());
            }
        }
        return lists;
    }();
    return names;
}

}  // namespace

// The pointer stays valid, as it points into a static array that is not changed once built.
const char* textKeyName(TextKey key) { return tableNames()[textKeyIndex(key)].constData(); }

std::optional<TextKey> textKeyFromName(QByteArrayView name) {
    const auto& keys = keysByName();
    // The match is exact and case-sensitive.
    const auto found = keys.constFind(name.toByteArray());
    if (found == keys.cend()) return std::nullopt;
    return *found;
}

const QStringList& textKeyParameters(TextKey key) { return parameterNames()[textKeyIndex(key)]; }
