/*
 * Connects the user's settings to stored preferences through one notifier per setting. Each build
 * loads the stored value or a default, and each setter stores the new value before publishing it
 * as state. The usage opt-in differs: it goes through the anonymous usage service, and its state
 * waits for that service's future. The fullscreen setter also passes the value on to the window
 * manager.
 */
#include "core/providers/preferences_providers.h"

#include <QPromise>
#include <memory>

#include "core/async/future_of.h"
#include "core/providers/anonymous_usage_service.h"
#include "core/providers/preferences_store_provider.h"
#include "core/providers/window_manager_provider.h"
#include "core/storage/preferences_store.h"
#include "core/utils/when_finished.h"

namespace {

// Uses read, not watch, so a replaced store does not by itself rebuild these notifiers.
std::shared_ptr<PreferencesStore> storeOf(Ref& ref) { return ref.read(preferencesStoreProvider); }

}  // namespace

QFuture<AppLocalePreference> AppLocalePreferenceNotifier::build(Ref& ref) {
    // The store is looked up before the task is made and captured as a shared pointer, so the task
    // needs neither the Ref nor the notifier.
    return futureOf([store = storeOf(ref)] {
        return appLocalePreferenceFromStored(store->getString(kLocalePreferenceKey));
    });
}

QFuture<void> AppLocalePreferenceNotifier::setPreference(AppLocalePreference preference) {
    return futureOf([this, preference] {
        // The write comes first: if it throws, setState is skipped and the state keeps the value
        // it had.
        storeOf(ref())->setString(kLocalePreferenceKey, storedWord(preference));
        setState(AsyncValue<AppLocalePreference>::data(preference));
    });
}

QFuture<AppThemeModePreference> AppThemeModePreferenceNotifier::build(Ref& ref) {
    return futureOf([store = storeOf(ref)] {
        return appThemeModePreferenceFromStored(store->getString(kThemeModePreferenceKey));
    });
}

QFuture<void> AppThemeModePreferenceNotifier::setPreference(AppThemeModePreference preference) {
    return futureOf([this, preference] {
        storeOf(ref())->setString(kThemeModePreferenceKey, storedWord(preference));
        setState(AsyncValue<AppThemeModePreference>::data(preference));
    });
}

QFuture<bool> FullscreenPreferenceNotifier::build(Ref& ref) {
    // A value that was never stored counts as off.
    return futureOf(
        [store = storeOf(ref)] { return store->getBool(kFullscreenEnabledKey).value_or(false); });
}

QFuture<void> FullscreenPreferenceNotifier::setEnabled(bool enabled) {
    return futureOf([this, enabled] {
        storeOf(ref())->setBool(kFullscreenEnabledKey, enabled);
        setState(AsyncValue<bool>::data(enabled));
        // The window is asked last, so if this call throws, the preference is already stored and
        // published.
        return ref().read(windowManagerProvider)->setFullScreen(enabled);
    });
}

QFuture<PosFeedbackPreferences> PosFeedbackPreferencesNotifier::build(Ref& ref) {
    return futureOf([store = storeOf(ref)] {
        // Each flag falls back to on by itself: stored sounds off with no haptics entry loads as
        // sounds off, haptics on.
        return PosFeedbackPreferences{store->getBool(kPosSoundsEnabledKey).value_or(true),
                                      store->getBool(kPosHapticsEnabledKey).value_or(true)};
    });
}

// Gives the setters a base to copy from even when the state holds no value yet, as while loading.
PosFeedbackPreferences PosFeedbackPreferencesNotifier::currentOrDefault() const {
    const PosFeedbackPreferences* current = state().valueOrNull();
    return current != nullptr ? *current : PosFeedbackPreferences{};
}

QFuture<void> PosFeedbackPreferencesNotifier::setSoundsEnabled(bool enabled) {
    return futureOf([this, enabled] {
        storeOf(ref())->setBool(kPosSoundsEnabledKey, enabled);
        // Only the sounds flag is replaced; haptics carries over from the current state.
        setState(AsyncValue<PosFeedbackPreferences>::data(currentOrDefault().copyWith(enabled)));
    });
}

QFuture<void> PosFeedbackPreferencesNotifier::setHapticsEnabled(bool enabled) {
    return futureOf([this, enabled] {
        storeOf(ref())->setBool(kPosHapticsEnabledKey, enabled);
        // The nullopt leaves sounds as it was: sounds off and haptics on becomes both off when
        // haptics is switched off.
        setState(AsyncValue<PosFeedbackPreferences>::data(
            currentOrDefault().copyWith(std::nullopt, enabled)));
    });
}

QFuture<bool> AnonymousUsagePreferenceNotifier::build(Ref& ref) {
    return ref.read(anonymousUsageServiceProvider)->isEnabled();
}

// Chains the service's future to one of its own, so that a caller sees the switch finish only
// after the state has been updated.
QFuture<void> AnonymousUsagePreferenceNotifier::setEnabled(bool enabled, const AppConfig& config) {
    QFuture<void> switched;
    try {
        switched = ref().read(anonymousUsageServiceProvider)->setEnabled(config, enabled);
    } catch (...) {
        // An exception thrown before any future exists is turned into a failed future, so callers
        // handle failures in one place.
        return QtFuture::makeExceptionalFuture<void>(std::current_exception());
    }
    // The state follows only a switch that succeeded, on the UI thread whatever thread the
    // service finished on; a failure travels on in the future.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    whenFinished(switched, ref().container().context(), [this, enabled, done](QFuture<void> f) {
        try {
            // The future has already finished, so this does not block; it rethrows the service's
            // exception, if there is one, before setState.
            f.waitForFinished();
            setState(AsyncValue<bool>::data(enabled));
        } catch (...) {
            done->setException(std::current_exception());
        }
        // Reached on both paths, since a promise holding an exception must still be finished to
        // complete its future.
        done->finish();
    });
    return done->future();
}

const AsyncNotifierProvider<AppLocalePreferenceNotifier> appLocalePreferenceProvider(
    QStringLiteral("appLocalePreferenceProvider"));
const AsyncNotifierProvider<AppThemeModePreferenceNotifier> appThemeModePreferenceProvider(
    QStringLiteral("appThemeModePreferenceProvider"));
const AsyncNotifierProvider<FullscreenPreferenceNotifier> fullscreenPreferenceProvider(
    QStringLiteral("fullscreenPreferenceProvider"));
const AsyncNotifierProvider<PosFeedbackPreferencesNotifier> posFeedbackPreferencesProvider(
    QStringLiteral("posFeedbackPreferencesProvider"));
const AsyncNotifierProvider<AnonymousUsagePreferenceNotifier> anonymousUsagePreferenceProvider(
    QStringLiteral("anonymousUsagePreferenceProvider"));
