/*
 * Ties the locale name "ar" to its text table, kTextsAr.
 */
#include "l10n/app_localizations_ar.h"

#include "l10n/text_table.h"

AppLocalizationsAr::AppLocalizationsAr() : AppLocalizations(QStringLiteral("ar"), kTextsAr) {}
