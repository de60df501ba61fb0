/*
 * Passes the base class its locale name and its text table.
 */
#include "l10n/app_localizations_pt.h"

#include "l10n/text_table.h"

AppLocalizationsPt::AppLocalizationsPt() : AppLocalizations(QStringLiteral("pt"), kTextsPt) {}
