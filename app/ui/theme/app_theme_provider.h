#pragma once

#include "core/state/notifier_provider.h"
#include "ui/theme/app_theme.h"

// The theme the app shows. The root view sets it from the theme preference and the system's
// colour scheme; screens read it from here and hand it to the widgets they build. A container
// of its own starts with the light theme.
class CurrentAppTheme : public Notifier<AppTheme> {
public:
    AppTheme build(Ref&) override { return AppTheme::light(); }
    void set(AppTheme theme) { setState(std::move(theme)); }
};

using AppThemeProvider = NotifierProvider<CurrentAppTheme>;

extern const AppThemeProvider appThemeProvider;
