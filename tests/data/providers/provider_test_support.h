#pragma once

#include <QCoreApplication>
#include <memory>

#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/state/provider_container.h"
#include "support/backoffice_fixture.h"

namespace provider_test {

// A container whose databaseProvider opens one file in a temporary folder, a new instance
// after each invalidation, as the app's does, beside a preferences store of its own.
struct ProviderFixture {
    TempDir dir;
    QString path = dir.file("tallymar.db.sqlite");
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(dir.file("preferences.json"));
    int databasesMade = 0;
    ProviderContainer container{{preferencesStoreProvider.overrideWithValue(preferences),
                                 databaseProvider.overrideWith([this](Ref& ref) {
                                     ++databasesMade;
                                     auto db = std::make_shared<AppDatabase>(path, preferences);
                                     ref.onDispose([db] { db->close(); });
                                     return db;
                                 })}};

    std::shared_ptr<AppDatabase> db() { return container.read(databaseProvider); }
    int exec(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        return await(db()->run([sql, args](DbSession& s) { return s.execute(sql, args); }));
    }
    void addBusiness(const QString& id) {
        exec("INSERT INTO businesses (id, name, created_at) VALUES (?, ?, 0)", {id, "Shop " + id});
        db()->notifyUpdates({{"businesses", UpdateKind::insert}});
    }
};

// Keeps a provider watched and waits for its state to satisfy a condition.
template <class P>
struct Watch {
    ProviderSubscription subscription;
    std::vector<typename P::Value> seen;

    Watch(ProviderContainer& c, const P& provider) {
        subscription = c.listen(
            provider,
            [this](const typename P::Value*, const typename P::Value& v) { seen.push_back(v); },
            /*fireImmediately=*/true);
    }
    template <class F>
    [[nodiscard]] bool waitFor(F condition) {
        return pumpUntil([&] { return !seen.empty() && condition(seen.back()); });
    }
    const typename P::Value& last() const { return seen.back(); }
};

}  // namespace provider_test
