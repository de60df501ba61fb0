/*
 * Checks the way from stored preference words to typed values and back through the providers.
 * Reading is lenient: an absent, unknown or wrongly typed entry gives the default. Setting is
 * strict: the word is written first, and the new value is published once the write has succeeded,
 * so a failed write changes nothing that the container shows. Each test puts the store in the
 * wanted condition before its container first reads it, because the override looks up store_ at
 * that moment.
 */
#include "core/config/user_preferences.h"

#include <gtest/gtest.h>

#include "core/providers/anonymous_usage_service.h"
#include "core/providers/preferences_providers.h"
#include "core/state/provider_container.h"
#include "preferences_fixture.h"

namespace {

using UserPreferencesTest = PreferencesFixture;

// No preferences file has been written at this point, so every value below comes from the
// defaults.
TEST_F(UserPreferencesTest, AFreshInstallationReadsTheDefaults) {
    ProviderContainer container{{storeOverride()}};
    EXPECT_EQ(container.read(appLocalePreferenceProvider).value(), AppLocalePreference::system);
    EXPECT_EQ(container.read(appThemeModePreferenceProvider).value(),
              AppThemeModePreference::light);
    EXPECT_FALSE(container.read(fullscreenPreferenceProvider).value());
    EXPECT_EQ(container.read(posFeedbackPreferencesProvider).value(),
              (PosFeedbackPreferences{true, true}));
    EXPECT_TRUE(container.read(anonymousUsagePreferenceProvider).value());
}

TEST_F(UserPreferencesTest, StoredLanguageWordsReadAsTheirMemberElseSystem) {
    // The match is exact and case-sensitive: "EN" and the unsupported "it" fall back to system,
    // just as the empty word does.
    const std::pair<const char*, AppLocalePreference> cases[] = {
        {"system", AppLocalePreference::system}, {"en", AppLocalePreference::english},
        {"fr", AppLocalePreference::french},     {"pt", AppLocalePreference::portuguese},
        {"es", AppLocalePreference::spanish},    {"ar", AppLocalePreference::arabic},
        {"de", AppLocalePreference::german},     {"EN", AppLocalePreference::system},
        {"it", AppLocalePreference::system},     {"", AppLocalePreference::system},
    };
    for (const auto& [word, expected] : cases) {
        store_->setString(kLocalePreferenceKey, QString::fromLatin1(word));
        // A new container for each word has no earlier value to offer, so the read has to go to
        // the store.
        ProviderContainer container{{storeOverride()}};
        EXPECT_EQ(container.read(appLocalePreferenceProvider).value(), expected) << word;
    }
    // Stored as another type: the default as well.
    store_->setBool(kLocalePreferenceKey, true);
    ProviderContainer container{{storeOverride()}};
    EXPECT_EQ(container.read(appLocalePreferenceProvider).value(), AppLocalePreference::system);
}

TEST_F(UserPreferencesTest, StoredThemeWordsReadAsTheirMemberElseLight) {
    // The fallback here is light, not system, so "Dark" with a capital gives light.
    const std::pair<const char*, AppThemeModePreference> cases[] = {
        {"light", AppThemeModePreference::light},   {"dark", AppThemeModePreference::dark},
        {"system", AppThemeModePreference::system}, {"Dark", AppThemeModePreference::light},
        {"sepia", AppThemeModePreference::light},
    };
    for (const auto& [word, expected] : cases) {
        store_->setString(kThemeModePreferenceKey, QString::fromLatin1(word));
        ProviderContainer container{{storeOverride()}};
        EXPECT_EQ(container.read(appThemeModePreferenceProvider).value(), expected) << word;
    }
}

TEST_F(UserPreferencesTest, SettersStoreTheirWordThenPublishAndSurviveARestart) {
    ProviderContainer container{{storeOverride()}};
    std::vector<AppLocalePreference> heard;
    // Subscribed before the first setter runs, so both changes are heard.
    auto subscription = container.listen(
        appLocalePreferenceProvider,
        [&](const AsyncValue<AppLocalePreference>*, const AsyncValue<AppLocalePreference>& next) {
            // Published only after the write: the store already holds the new word.
            EXPECT_EQ(store_->getString(kLocalePreferenceKey), storedWord(*next.valueOrNull()));
            heard.push_back(*next.valueOrNull());
        });
    EXPECT_EQ(errorOf(notifierOf(container, appLocalePreferenceProvider)
                          .setPreference(AppLocalePreference::german)),
              nullptr);
    EXPECT_EQ(errorOf(notifierOf(container, appLocalePreferenceProvider)
                          .setPreference(AppLocalePreference::system)),
              nullptr);
    // The comparison is exact in number and order: an extra notification, such as one for the
    // initial value, would fail it.
    EXPECT_EQ(heard, (std::vector{AppLocalePreference::german, AppLocalePreference::system}));
    // Choosing system stores the word "system"; it does not remove the key, although both would
    // read back alike.
    EXPECT_EQ(store_->getString(kLocalePreferenceKey), QStringLiteral("system"));

    notifierOf(container, appThemeModePreferenceProvider)
        .setPreference(AppThemeModePreference::dark);
    notifierOf(container, posFeedbackPreferencesProvider).setSoundsEnabled(false);
    // storeOverride() returns whatever store_ holds when asked, so replacing it here gives the
    // container below a store freshly loaded from the file. The two setters above are not waited
    // for and must have written by now.
    store_ = reopened();
    ProviderContainer restarted{{storeOverride()}};
    EXPECT_EQ(restarted.read(appLocalePreferenceProvider).value(), AppLocalePreference::system);
    EXPECT_EQ(restarted.read(appThemeModePreferenceProvider).value(), AppThemeModePreference::dark);
    // Sounds come from the file and haptics, which were not set, from the default.
    EXPECT_EQ(restarted.read(posFeedbackPreferencesProvider).value(),
              (PosFeedbackPreferences{false, true}));
}

TEST_F(UserPreferencesTest, AFailedWriteKeepsTheStateAndReportsTheError) {
    // Swapped in before the container exists. This store reads as empty, so the starting values
    // are the defaults, and the values written below differ from them; a wrongly published one
    // would show.
    useUnwritableStore();
    ProviderContainer container{{storeOverride()}};
    EXPECT_EQ(container.read(appThemeModePreferenceProvider).value(),
              AppThemeModePreference::light);
    EXPECT_NE(errorOf(notifierOf(container, appThemeModePreferenceProvider)
                          .setPreference(AppThemeModePreference::dark)),
              nullptr);
    EXPECT_NE(errorOf(notifierOf(container, appLocalePreferenceProvider)
                          .setPreference(AppLocalePreference::arabic)),
              nullptr);
    EXPECT_NE(
        errorOf(notifierOf(container, posFeedbackPreferencesProvider).setHapticsEnabled(false)),
        nullptr);
    EXPECT_EQ(container.read(appThemeModePreferenceProvider).value(),
              AppThemeModePreference::light);
    EXPECT_EQ(container.read(appLocalePreferenceProvider).value(), AppLocalePreference::system);
    // A default-constructed record equals {true, true}, as the fresh installation test shows, so
    // the failed haptics switch left no trace.
    EXPECT_EQ(container.read(posFeedbackPreferencesProvider).value(), PosFeedbackPreferences{});
}

// Never finishes loading, so setters meet a provider without a value.
class StillLoadingFeedbackNotifier : public PosFeedbackPreferencesNotifier {
public:
    QFuture<PosFeedbackPreferences> build(Ref&) override {
        // The future is reported as started and then left without a result or an end, which keeps
        // the provider in its loading state for the life of the test.
        promise_.reportStarted();
        return promise_.future();
    }

private:
    QFutureInterface<PosFeedbackPreferences> promise_;
};

TEST_F(UserPreferencesTest, SwitchingHapticsOffWhileLoadingStartsFromTheDefaultRecord) {
    ProviderContainer container({storeOverride(), posFeedbackPreferencesProvider.overrideWith([] {
                                     return std::make_unique<StillLoadingFeedbackNotifier>();
                                 })});
    // Stored as false on purpose. The setter has no loaded value to start from and takes the
    // default {true, true}, so the result is {true, false}; had it consulted the store, sounds
    // would be false below.
    store_->setBool(kPosSoundsEnabledKey, false);
    ASSERT_TRUE(container.read(posFeedbackPreferencesProvider).isLoading());
    notifierOf(container, posFeedbackPreferencesProvider).setHapticsEnabled(false);
    EXPECT_EQ(container.read(posFeedbackPreferencesProvider).value(),
              (PosFeedbackPreferences{true, false}));
    EXPECT_EQ(store_->getBool(kPosHapticsEnabledKey), false);
}

TEST(PosFeedbackPreferences, CopyWithKeepsTheFieldThatIsNotGiven) {
    const PosFeedbackPreferences base{false, true};
    // An argument left out, or given as std::nullopt, means "keep": from {false, true},
    // copyWith(std::nullopt, false) changes haptics alone and gives {false, false}.
    EXPECT_EQ(base.copyWith(), base);
    EXPECT_EQ(base.copyWith(true), (PosFeedbackPreferences{true, true}));
    EXPECT_EQ(base.copyWith(std::nullopt, false), (PosFeedbackPreferences{false, false}));
}

}  // namespace
