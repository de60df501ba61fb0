/*
 * Ties the locale name "en" to its text table, kTextsEn.
 */
#include "l10n/app_localizations_en.h"

#include "l10n/text_table.h"

AppLocalizationsEn::AppLocalizationsEn() : AppLocalizations(QStringLiteral("en"), kTextsEn) {}
