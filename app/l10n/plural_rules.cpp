#include "l10n/plural_rules.h"

// The six rules are a handful of integer tests; a general plural library would bring a
// dependency into the data layer for no gain.
PluralCategory pluralCategory(QStringView localeName, qint64 count) {
    // Magnitude as unsigned, so the most negative value does not overflow.
    const quint64 n = count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
    const bool millions = n != 0 && n % 1000000 == 0;
    if (localeName == u"ar") {
        if (n == 0) return PluralCategory::zero;
        if (n == 1) return PluralCategory::one;
        if (n == 2) return PluralCategory::two;
        const quint64 mod100 = n % 100;
        if (mod100 >= 3 && mod100 <= 10) return PluralCategory::few;
        if (mod100 >= 11) return PluralCategory::many;
        return PluralCategory::other;
    }
    if (localeName == u"en" || localeName == u"de") {
        return n == 1 ? PluralCategory::one : PluralCategory::other;
    }
    if (localeName == u"es") {
        if (n == 1) return PluralCategory::one;
        return millions ? PluralCategory::many : PluralCategory::other;
    }
    if (localeName == u"fr" || localeName == u"pt") {
        if (n <= 1) return PluralCategory::one;
        return millions ? PluralCategory::many : PluralCategory::other;
    }
    return PluralCategory::other;
}

bool takesOnePluralForm(QStringView localeName, qint64 count, bool oneFormSpellsNumber) {
    if (count == 1) return true;
    if (oneFormSpellsNumber) return false;
    return pluralCategory(localeName, count) == PluralCategory::one;
}
