/*
 * Ties the locale name "es" to its text table, kTextsEs.
 */
#include "l10n/app_localizations_es.h"

#include "l10n/text_table.h"

AppLocalizationsEs::AppLocalizationsEs() : AppLocalizations(QStringLiteral("es"), kTextsEs) {}
