/*
 * Checks the order in which two preference setters act and what remains when one of their steps
 * fails. For full screen the flag is stored first and the window is asked second, so a refusing
 * window leaves the new value in place, while a failed write means the window is not asked at all.
 * For anonymous usage, a refused switch leaves the published state as it was. The fakes plug in
 * through provider overrides, and the store comes from the fixture's store_, looked up when the
 * container first needs it.
 */
#include <gtest/gtest.h>

#include "core/errors/app_exception.h"
#include "core/providers/anonymous_usage_service.h"
#include "core/providers/preferences_providers.h"
#include "core/providers/window_manager_provider.h"
#include "core/state/provider_container.h"
#include "preferences_fixture.h"

namespace {

// Records each request with what the store held at that moment; may refuse.
class RecordingWindowManager : public WindowManager {
public:
    bool fails = false;
    // Points at the fixture's shared_ptr and not at a store, because SetUp and useUnwritableStore
    // replace the store after this address is taken.
    std::shared_ptr<PreferencesStore>* store = nullptr;  // the store it looks at
    std::vector<std::pair<bool, std::optional<bool>>> requests;

    QFuture<void> ensureInitialized() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> setFullScreen(bool fullScreen) override {
        // Noted before the failure branch, so a refused request is listed too. The store is looked
        // at here, during the call, which is what shows whether the write came first.
        requests.emplace_back(fullScreen, (*store)->getBool(kFullscreenEnabledKey));
        if (fails) {
            return QtFuture::makeExceptionalFuture<void>(
                std::make_exception_ptr(PlainException("no full screen")));
        }
        return QtFuture::makeReadyFuture();
    }
};

class FullscreenTest : public PreferencesFixture {
protected:
    FullscreenTest() { window_->store = &store_; }
    std::shared_ptr<RecordingWindowManager> window_ = std::make_shared<RecordingWindowManager>();
    // Has to be declared after window_, since its initializer hands window_ to the override.
    ProviderContainer container_{
        {windowManagerProvider.overrideWithValue(window_), storeOverride()}};
};

TEST_F(FullscreenTest, StoresTheFlagBeforeTheWindowChanges) {
    EXPECT_EQ(errorOf(notifierOf(container_, fullscreenPreferenceProvider).setEnabled(true)),
              nullptr);
    EXPECT_EQ(window_->requests, (std::vector<std::pair<bool, std::optional<bool>>>{{true, true}}));
    EXPECT_TRUE(container_.read(fullscreenPreferenceProvider).value());
    // The returned future is dropped, so the next check relies on the window having been asked by
    // the time setEnabled returns.
    notifierOf(container_, fullscreenPreferenceProvider).setEnabled(false);
    EXPECT_EQ(window_->requests.back(), (std::pair<bool, std::optional<bool>>{false, false}));
}

TEST_F(FullscreenTest, AFailedWindowCallKeepsTheNewValueAndReportsTheError) {
    window_->fails = true;
    EXPECT_NE(errorOf(notifierOf(container_, fullscreenPreferenceProvider).setEnabled(true)),
              nullptr);
    EXPECT_TRUE(container_.read(fullscreenPreferenceProvider).value());
    // Read through a second store over the same file, so the value must have reached the disk and
    // not just memory.
    EXPECT_EQ(reopened()->getBool(kFullscreenEnabledKey), true);
}

TEST_F(FullscreenTest, AFailedWriteLeavesTheWindowAlone) {
    // Has to come before the container is first read, or the container would already hold the
    // writable store.
    useUnwritableStore();
    EXPECT_NE(errorOf(notifierOf(container_, fullscreenPreferenceProvider).setEnabled(true)),
              nullptr);
    EXPECT_TRUE(window_->requests.empty());
    EXPECT_FALSE(container_.read(fullscreenPreferenceProvider).value());
}

// Fails every switch.
class RefusingUsageService : public AnonymousUsageService {
public:
    QFuture<bool> isEnabled() override { return QtFuture::makeReadyFuture(true); }
    QFuture<void> setEnabled(const AppConfig&, bool) override {
        return QtFuture::makeExceptionalFuture<void>(
            std::make_exception_ptr(PlainException("offline")));
    }
};

using AnonymousUsageTest = PreferencesFixture;

TEST_F(AnonymousUsageTest, SwitchingKeepsTheDeletionBookkeeping) {
    ProviderContainer container{{storeOverride()}};
    auto& usage = notifierOf(container, anonymousUsagePreferenceProvider);
    // Planted so that its removal on switching back on can be seen.
    store_->setString(QStringLiteral("tallymar_anonymous_usage_last_sent_day"), "2026-01-02");

    EXPECT_EQ(errorOf(usage.setEnabled(false, AppConfig::retail())), nullptr);
    EXPECT_FALSE(container.read(anonymousUsagePreferenceProvider).value());
    EXPECT_EQ(store_->getBool(kAnonymousUsageEnabledKey), false);
    EXPECT_EQ(store_->getBool(QStringLiteral("tallymar_anonymous_usage_deletion_pending")), true);

    EXPECT_EQ(errorOf(usage.setEnabled(true, AppConfig::retail())), nullptr);
    EXPECT_TRUE(container.read(anonymousUsagePreferenceProvider).value());
    // Switching on removes the pending mark altogether; a stored false would fail this check.
    EXPECT_FALSE(store_->containsKey(QStringLiteral("tallymar_anonymous_usage_deletion_pending")));
    EXPECT_FALSE(store_->containsKey(QStringLiteral("tallymar_anonymous_usage_last_sent_day")));
}

TEST_F(AnonymousUsageTest, AFailedSwitchLeavesTheState) {
    ProviderContainer container(
        {storeOverride(), anonymousUsageServiceProvider.overrideWithValue(
                              std::static_pointer_cast<AnonymousUsageService>(
                                  std::make_shared<RefusingUsageService>()))});
    EXPECT_NE(errorOf(notifierOf(container, anonymousUsagePreferenceProvider)
                          .setEnabled(false, AppConfig::retail())),
              nullptr);
    EXPECT_TRUE(container.read(anonymousUsagePreferenceProvider).value());
}

}  // namespace
