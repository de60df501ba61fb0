/*
 * Ties the locale name "fr" to its text table, kTextsFr.
 */
#include "l10n/app_localizations_fr.h"

#include "l10n/text_table.h"

AppLocalizationsFr::AppLocalizationsFr() : AppLocalizations(QStringLiteral("fr"), kTextsFr) {}
