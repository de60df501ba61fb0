#pragma once

#include "l10n/app_localizations.h"

// The catalogue in locale "en"; its texts are kTextsEn.
class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn();
};
