#pragma once

#include "l10n/app_localizations.h"

// The catalogue in locale "ar"; its texts are kTextsAr.
class AppLocalizationsAr final : public AppLocalizations {
public:
    AppLocalizationsAr();
};
