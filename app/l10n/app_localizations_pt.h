#pragma once

#include "l10n/app_localizations.h"

// The catalogue in locale "pt"; its texts are kTextsPt.
class AppLocalizationsPt final : public AppLocalizations {
public:
    AppLocalizationsPt();
};
