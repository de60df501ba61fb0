#pragma once

#include "l10n/app_localizations.h"

// The catalogue in locale "de"; its texts are kTextsDe.
class AppLocalizationsDe final : public AppLocalizations {
public:
    AppLocalizationsDe();
};
