/*
 * These tests check how the current business follows from two inputs, the selected id and the
 * streamed list of businesses. They set the selection through its notifier, change the list
 * through the fixture's database or a stub repository, and read the derived id and entity back
 * from the container. Reads made without pumping the event loop show what a screen would see at
 * that moment, while waitFor pumps until the list has caught up.
 */
#include <gtest/gtest.h>

#include "features/business/providers/business_repository_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "provider_test_support.h"

using namespace provider_test;

namespace {

using EffectiveId = std::optional<QString>;

// A business repository whose list always fails.
struct FailingBusinesses : BusinessRepository {
    QFuture<std::optional<BusinessEntity>> getById(QString) override { return {}; }
    // The error is sent as soon as someone listens and no list precedes it, so a watcher has no
    // earlier value to fall back on. The empty function returned means there is nothing to undo on
    // cancel.
    Stream<std::vector<BusinessEntity>> watchAll() override {
        return Stream<std::vector<BusinessEntity>>([](auto sink) -> std::function<void()> {
            sink.addError(std::make_exception_ptr(StateError("disk on fire")));
            return {};
        });
    }
    QFuture<std::vector<BusinessEntity>> listAll() override { return {}; }
    QFuture<QString> create(BusinessEntity) override { return {}; }
    QFuture<FirstBusinessSetupResult> createFirstBusinessWithAdmin(QString, BusinessEntity,
                                                                   QString) override {
        return {};
    }
    QFuture<void> update(BusinessEntity) override { return {}; }
    QFuture<void> saveSettings(BusinessEntity, bool) override { return {}; }
    QFuture<void> keepRecoveryCode(QString, QString, QDateTime) override { return {}; }
    QFuture<std::vector<BusinessEntity>> listWithUnsyncedRows() override { return {}; }
};

// Passing std::nullopt takes the selection away again.
void select(ProviderFixture& f, EffectiveId id) {
    notifierOf(f.container, selectedBusinessIdProvider).set(std::move(id));
}

}  // namespace

TEST(BusinessSelection, NoBusinessMeansNoCurrentBusiness) {
    ProviderFixture f;
    Watch effective(f.container, effectiveBusinessProvider);
    Watch list(f.container, businessesStreamProvider);
    EXPECT_FALSE(f.container.read(effectiveBusinessIdProvider)) << "none while loading";
    ASSERT_TRUE(list.waitFor([](const auto& v) { return v.hasValue(); }));
    // The list has loaded and is empty, so the missing id below no longer comes from loading.
    EXPECT_TRUE(list.last().value().empty());
    EXPECT_FALSE(f.container.read(effectiveBusinessIdProvider));
    EXPECT_FALSE(effective.last().has_value());
}

TEST(BusinessSelection, TheSelectionWinsWhileListedElseTheFirstBusiness) {
    ProviderFixture f;
    f.addBusiness("A");
    f.addBusiness("B");
    Watch effective(f.container, effectiveBusinessIdProvider);
    // Both businesses were inserted before the watch began, so once A appears the list is known
    // and the steps below need no further waiting.
    ASSERT_TRUE(effective.waitFor([](const EffectiveId& id) { return id == "A"; }));

    struct Step {
        EffectiveId selected;
        const char* expected;
    };
    // B is listed and wins; "nobody" is not listed and no selection is given next, so both fall
    // back to A. The last step returns to B because the checks after the loop rely on that
    // selection.
    const Step steps[] = {{"B", "B"}, {"nobody", "A"}, {std::nullopt, "A"}, {"B", "B"}};
    for (const Step& step : steps) {
        select(f, step.selected);
        EXPECT_EQ(f.container.read(effectiveBusinessIdProvider), step.expected)
            << step.selected.value_or("none").toStdString();
        EXPECT_EQ(f.container.read(effectiveBusinessProvider)->id, step.expected);
    }
    EXPECT_EQ(f.container.read(effectiveBusinessProvider)->name, "Shop B");

    // Every business gone and a new one made: the stale selection is ignored, not cleared.
    f.exec("DELETE FROM businesses");
    f.addBusiness("C");
    // B is still selected but no longer listed, so the first business, now C, takes over.
    ASSERT_TRUE(effective.waitFor([](const EffectiveId& id) { return id == "C"; }));
    EXPECT_EQ(f.container.read(selectedBusinessIdProvider), "B");
}

TEST(BusinessSelection, ANewDatabaseShowsNoBusinessUntilItsListArrives) {
    ProviderFixture f;
    f.addBusiness("A");
    Watch effective(f.container, effectiveBusinessIdProvider);
    ASSERT_TRUE(effective.waitFor([](const EffectiveId& id) { return id == "A"; }));

    // Invalidating the list itself (the start gate's Retry) keeps the known list meanwhile.
    f.container.invalidate(businessesStreamProvider);
    EXPECT_EQ(f.container.read(effectiveBusinessIdProvider), "A");
    EXPECT_TRUE(f.container.read(businessesStreamProvider).isLoading());

    // A new database instance (the device wipe) starts from nothing.
    f.container.invalidate(databaseProvider);
    // The new instance opens the same file, where A still exists, yet the old list must not show
    // through before the new one is read.
    EXPECT_FALSE(f.container.read(effectiveBusinessIdProvider));
    EXPECT_EQ(f.databasesMade, 2);
    ASSERT_TRUE(effective.waitFor([](const EffectiveId& id) { return id == "A"; }));
}

TEST(BusinessSelection, AFailedListMeansNoCurrentBusiness) {
    ProviderFixture f;
    ProviderContainer c(
        {businessRepositoryProvider.overrideWithValue(std::make_shared<FailingBusinesses>())});
    // A selection is set beforehand to show that an id alone is not enough without a list to
    // confirm it.
    notifierOf(c, selectedBusinessIdProvider).set("A");
    Watch list(c, businessesStreamProvider);
    ASSERT_TRUE(list.waitFor([](const auto& v) { return v.hasError(); }));
    EXPECT_FALSE(c.read(effectiveBusinessIdProvider));
    EXPECT_FALSE(c.read(effectiveBusinessProvider));
}
