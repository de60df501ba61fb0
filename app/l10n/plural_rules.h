#pragma once

#include <QStringView>
#include <QtGlobal>

enum class PluralCategory { zero, one, two, few, many, other };

// The published plural category of a whole number in the catalogue's languages ("ar", "de",
// "en", "es", "fr", "pt"); any other language answers "other". Only integers reach the
// catalogue, so the rules are the integer branches of the published ones, applied to the
// absolute value as those rules define.
PluralCategory pluralCategory(QStringView localeName, qint64 count);

// Whether a plural choice takes its "one" form: exactly 1 always does; any other count does when
// its category is "one" (0 in French and Portuguese), unless the one form spells out the number
// one itself, in which case only 1 may use it.
bool takesOnePluralForm(QStringView localeName, qint64 count, bool oneFormSpellsNumber);
