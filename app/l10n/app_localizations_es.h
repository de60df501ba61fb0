#pragma once

#include "l10n/app_localizations.h"

// The catalogue in locale "es"; its texts are kTextsEs.
class AppLocalizationsEs final : public AppLocalizations {
public:
    AppLocalizationsEs();
};
