/*
 * Runs the database provider against a temporary home folder to check where the file lies, when it
 * is created and what invalidation does to holders and live queries. Each test redirects the
 * environment first, then reads the database from a ProviderContainer and runs jobs on it. The
 * second test adds a stream provider that watches the database provider, so a new database must
 * also bring a new stream.
 */
#include "core/providers/database_provider.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/state/stream_provider.h"
#include "database_test_support.h"

namespace {
// Points the standard folders of this process at a temporary home.
struct TemporaryHome {
    TempDir home;
    // Member initialisers run before the constructor body, so these keep the values from before
    // the redirect.
    QByteArray oldHome = qgetenv("HOME");
    QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    QByteArray oldDocuments = qgetenv("XDG_DOCUMENTS_DIR");
    TemporaryHome() {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.file(".config").toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
    }
    ~TemporaryHome() {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        // An empty saved value means the variable was unset or empty before, and it then stays
        // unset.
        if (!oldDocuments.isEmpty()) qputenv("XDG_DOCUMENTS_DIR", oldDocuments);
    }
};
}  // namespace

TEST(DatabaseProvider, OpensTheConfiguredFileLazilyAndReopensAfterInvalidation) {
    TemporaryHome home;
    const QString expected =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath("tallymar.db.sqlite");
    // Ends the test before any database is opened if the path resolves outside the temporary home.
    ASSERT_TRUE(expected.startsWith(home.home.path()));

    ProviderContainer container;
    auto first = container.read(databaseProvider);
    EXPECT_EQ(first->filePath(), expected);
    EXPECT_FALSE(QFile::exists(expected)) << "reading the provider must not touch the file";
    // The first job is what brings the file into being, and it already sees the current schema
    // version.
    EXPECT_EQ(await(first->run([](DbSession& s) { return s.selectInt("PRAGMA user_version"); })),
              AppDatabase::schemaVersion);
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(container.read(databaseProvider), first) << "kept alive: one instance";

    container.invalidate(databaseProvider);
    EXPECT_TRUE(first->isClosed());
    EXPECT_THROW(await(first->run([](DbSession& s) { return s.selectInt("SELECT 1"); })),
                 StateError);

    auto second = container.read(databaseProvider);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->filePath(), expected);
    EXPECT_EQ(await(second->run([](DbSession& s) { return s.selectInt("SELECT 1"); })), 1);
}

namespace {
const StreamProvider<int64_t> productCountProvider("productCountProvider", [](Ref& ref) {
    return ref.watch(databaseProvider)->watch({"products"}, [](DbSession& s) {
        return s.selectInt("SELECT COUNT(*) FROM products");
    });
});

// Gives -1 while there is no value; a count is never negative, so waiting for 0 waits for a real
// first result.
int64_t latest(ProviderContainer& c) {
    const AsyncValue<int64_t> v = c.read(productCountProvider);
    return v.hasValue() ? v.value() : -1;
}
}  // namespace

TEST(DatabaseProvider, LiveListsFollowWritesAndMoveToTheNewInstance) {
    TemporaryHome home;
    ProviderContainer container;
    ProviderSubscription sub = container.listen(
        productCountProvider, [](const AsyncValue<int64_t>*, const AsyncValue<int64_t>&) {});
    ASSERT_TRUE(pumpUntil([&] { return latest(container) == 0; }));

    auto first = container.read(databaseProvider);
    await(first->run([](DbSession& s) { s.insert(tea("p1")); }));
    ASSERT_TRUE(pumpUntil([&] { return latest(container) == 1; }));

    container.invalidate(databaseProvider);
    EXPECT_TRUE(container.read(productCountProvider).isReloading());
    auto second = container.read(databaseProvider);
    await(second->run([](DbSession& s) { s.insert(tea("p2")); }));
    // Reaching 2 takes p1, stored through the closed instance, as well as p2, written through the
    // new one.
    ASSERT_TRUE(pumpUntil([&] { return latest(container) == 2; }));
    EXPECT_FALSE(container.read(productCountProvider).isLoading());
}
