/*
 * Ties the locale name "de" to its text table, kTextsDe.
 */
#include "l10n/app_localizations_de.h"

#include "l10n/text_table.h"

AppLocalizationsDe::AppLocalizationsDe() : AppLocalizations(QStringLiteral("de"), kTextsDe) {}
