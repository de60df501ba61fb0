#pragma once

#include "l10n/app_localizations.h"

// The catalogue in locale "fr"; its texts are kTextsFr.
class AppLocalizationsFr final : public AppLocalizations {
public:
    AppLocalizationsFr();
};
