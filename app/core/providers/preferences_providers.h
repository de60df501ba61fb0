#pragma once

#include <QFuture>

#include "core/config/app_config.h"
#include "core/config/user_preferences.h"
#include "core/state/notifier_provider.h"

// The device's user preferences as asynchronous notifier providers. Each reads its key from the
// container's preferences store when first watched; each setter writes the store first and
// publishes the new state only after the write succeeded, so a failed write leaves the state as it
// was and completes the setter's future with the error.
//
//   auto& theme = notifierOf(container, appThemeModePreferenceProvider);
//   theme.setPreference(AppThemeModePreference::dark);   // stored, then published

class AppLocalePreferenceNotifier : public AsyncNotifier<AppLocalePreference> {
public:
    QFuture<AppLocalePreference> build(Ref& ref) override;
    QFuture<void> setPreference(AppLocalePreference preference);
};

class AppThemeModePreferenceNotifier : public AsyncNotifier<AppThemeModePreference> {
public:
    QFuture<AppThemeModePreference> build(Ref& ref) override;
    QFuture<void> setPreference(AppThemeModePreference preference);
};

class FullscreenPreferenceNotifier : public AsyncNotifier<bool> {
public:
    QFuture<bool> build(Ref& ref) override;
    // Stores the flag and publishes it, then switches the window. When the window call fails
    // the flag and the state keep the new value (the next start restores it) and the returned
    // future carries the error.
    QFuture<void> setEnabled(bool enabled);
};

class PosFeedbackPreferencesNotifier : public AsyncNotifier<PosFeedbackPreferences> {
public:
    QFuture<PosFeedbackPreferences> build(Ref& ref) override;
    // Each changes one field of the current value, or of the default record while the provider
    // has no value yet.
    QFuture<void> setSoundsEnabled(bool enabled);
    QFuture<void> setHapticsEnabled(bool enabled);

private:
    PosFeedbackPreferences currentOrDefault() const;
};

class AnonymousUsagePreferenceNotifier : public AsyncNotifier<bool> {
public:
    QFuture<bool> build(Ref& ref) override;
    // Publishes the value once the usage service has switched; a failure leaves the state.
    QFuture<void> setEnabled(bool enabled, const AppConfig& config);
};

extern const AsyncNotifierProvider<AppLocalePreferenceNotifier> appLocalePreferenceProvider;
extern const AsyncNotifierProvider<AppThemeModePreferenceNotifier> appThemeModePreferenceProvider;
extern const AsyncNotifierProvider<FullscreenPreferenceNotifier> fullscreenPreferenceProvider;
extern const AsyncNotifierProvider<PosFeedbackPreferencesNotifier> posFeedbackPreferencesProvider;
extern const AsyncNotifierProvider<AnonymousUsagePreferenceNotifier>
    anonymousUsagePreferenceProvider;
