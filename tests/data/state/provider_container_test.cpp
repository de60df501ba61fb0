/*
 * Tests the container that builds provider values on demand, caches them and rebuilds them when
 * something they watch changes. A provider is only a description; the value, its listeners and its
 * dependants belong to a container, so separate containers do not share state. Plain providers and
 * notifiers publish changes synchronously, while automatic disposal and the results of unfinished
 * futures need the event loop to run. The global counters record builds and disposals, because
 * caching shows only in how often a body runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>
#include <QTest>

#include "core/state/future_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "support/future_waits.h"

namespace {
// Counts builds and disposals of the providers below; reset by each test.
struct Log {
    int baseBuilds = 0, derivedBuilds = 0, disposals = 0;
};
Log logged;
// Read only while baseProvider's body runs, so a new number has no effect until the provider is
// invalidated.
int baseValue = 1;

const Provider<int> baseProvider("baseProvider", [](Ref& ref) {
    ++logged.baseBuilds;
    ref.onDispose([] { ++logged.disposals; });
    return baseValue;
});
// watch both reads the base value and registers this provider as its dependant, which is what lets
// a change of base reach it.
const Provider<QString> derivedProvider("derivedProvider", [](Ref& ref) {
    ++logged.derivedBuilds;
    return QString::number(ref.watch(baseProvider) * 10);
});

// build supplies the starting state, and later changes go through setState, which passes them on
// to listeners and dependants.
class CounterNotifier : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void increment() { setState(state() + 1); }
};
const NotifierProvider<CounterNotifier> counterProvider("counterProvider");
const Provider<int> doubledCounterProvider("doubledCounterProvider",
                                           [](Ref& ref) { return ref.watch(counterProvider) * 2; });

int autoBuilds = 0, autoDisposals = 0;
// The trailing true asks for the state to be dropped once nothing uses it; providers without it
// keep their state until invalidation or the container's end.
const Provider<int> autoProvider(
    "autoProvider",
    [](Ref& ref) {
        ++autoBuilds;
        ref.onDispose([] { ++autoDisposals; });
        return 5;
    },
    /*autoDispose=*/true);

// Calling the family with a key gives the provider for that key, and the key is handed to the
// body.
const ProviderFamily<Provider<QString>> greetingProvider("greetingProvider",
                                                         [](Ref&, const QString& key) {
                                                             return "hello " + key;
                                                         });

class ProviderContainerTest : public ::testing::Test {
protected:
    // The counters are globals shared by the tests, so they are reset before each one. Cached
    // values need no reset, since each test makes its own container.
    void SetUp() override {
        logged = {};
        baseValue = 1;
        autoBuilds = autoDisposals = 0;
    }
};
}  // namespace

TEST_F(ProviderContainerTest, BuildsOnceAndRebuildsDependantsOnInvalidation) {
    ProviderContainer container;
    EXPECT_EQ(container.read(derivedProvider), "10");
    // The second read is served from the cache, as the build counts of 1 below confirm.
    EXPECT_EQ(container.read(derivedProvider), "10");
    EXPECT_EQ(logged.baseBuilds, 1);
    EXPECT_EQ(logged.derivedBuilds, 1);

    std::vector<std::pair<QString, QString>> changes;
    // Without a final true, listen does not report the current value, so the first change recorded
    // is from "10" to "20". The subscription has to be kept in a variable, as its end also ends
    // the listening.
    ProviderSubscription sub =
        container.listen(derivedProvider, [&](const QString* previous, const QString& next) {
            changes.emplace_back(previous ? *previous : "<none>", next);
        });
    baseValue = 2;
    // The listener makes derivedProvider needed, so the rebuild runs inside this call: base
    // becomes 2 and derived 2 * 10 = 20, with no event loop involved.
    container.invalidate(baseProvider);
    EXPECT_EQ(logged.disposals, 1) << "invalidation disposes the old state";
    EXPECT_EQ(changes, (std::vector<std::pair<QString, QString>>{{"10", "20"}}))
        << "a listened dependant is rebuilt at once";
    EXPECT_EQ(logged.baseBuilds, 2);

    sub.close();
    baseValue = 3;
    // With nobody listening the dependant is only marked stale. The read below rebuilds it to 3 *
    // 10 = 30, and the closed listener hears nothing.
    container.invalidate(baseProvider);
    EXPECT_EQ(logged.derivedBuilds, 2) << "an unlistened dependant waits for its next read";
    EXPECT_EQ(container.read(derivedProvider), "30");
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ProviderContainerTest, AnEqualRebuildTellsNobodyAndRebuildsNoDependant) {
    // parity watches base; parityText watches parity. Base changes from 1 to 3: parity is
    // rebuilt, comes back equal, and its dependant is neither rebuilt nor its listener told.
    static int parityBuilds = 0, textBuilds = 0;
    // Function-local statics outlive one run of the test, so they are zeroed in case it is
    // repeated in the same process.
    parityBuilds = textBuilds = 0;
    static const Provider<int> parity("parity", [](Ref& ref) {
        ++parityBuilds;
        return ref.watch(baseProvider) % 2;
    });
    static const Provider<QString> parityText("parityText", [](Ref& ref) {
        ++textBuilds;
        return ref.watch(parity) ? QStringLiteral("odd") : QStringLiteral("even");
    });
    ProviderContainer container;
    int told = 0;
    ProviderSubscription sub =
        container.listen(parityText, [&](const QString*, const QString&) { ++told; });
    baseValue = 3;
    container.invalidate(baseProvider);
    EXPECT_EQ(parityBuilds, 2);
    EXPECT_EQ(textBuilds, 1);
    EXPECT_EQ(told, 0);

    // 4 % 2 is 0 where parity was 1, so this time the change goes through to the text.
    baseValue = 4;
    container.invalidate(baseProvider);
    EXPECT_EQ(textBuilds, 2) << "a real change still reaches the dependant";
    EXPECT_EQ(told, 1);
    EXPECT_EQ(container.read(parityText), "even");

    sub.close();
    // Base goes from 4 to 6 and parity stays 0. On the read, parity is brought up to date first,
    // and as it comes back equal the cached "even" is used without running the body again.
    baseValue = 6;
    container.invalidate(baseProvider);
    EXPECT_EQ(container.read(parityText), "even");
    EXPECT_EQ(textBuilds, 2) << "an unlistened stale dependant checks before rebuilding";
}

TEST_F(ProviderContainerTest, NotifierStateReachesListenersAndDependants) {
    ProviderContainer container;
    std::vector<int> seen;
    // The final true delivers the current value at once, which is the leading 0 in the expected
    // list; the two increments then give 1 * 2 and 2 * 2.
    ProviderSubscription sub = container.listen(
        doubledCounterProvider, [&](const int*, const int& next) { seen.push_back(next); }, true);
    notifierOf(container, counterProvider).increment();
    notifierOf(container, counterProvider).increment();
    EXPECT_EQ(container.read(counterProvider), 2);
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 4}));
}

TEST_F(ProviderContainerTest, AutoDisposeDropsStateOnceUnusedAndKeptAliveDoesNot) {
    ProviderContainer container;
    {
        ProviderSubscription sub = container.listen(autoProvider, [](const int*, const int&) {});
        ProviderSubscription kept = container.listen(baseProvider, [](const int*, const int&) {});
        EXPECT_EQ(autoBuilds, 1);
    }
    // Disposal is not done when the last subscription closes but put off to the event loop, so it
    // shows only after events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(autoDisposals, 1);
    EXPECT_FALSE(container.exists(autoProvider));
    EXPECT_TRUE(container.exists(baseProvider));
    EXPECT_EQ(logged.disposals, 0);

    // Unsubscribed and at once subscribed again: the state survives.
    ProviderSubscription first = container.listen(autoProvider, [](const int*, const int&) {});
    // No events run between this close and the next listen, so the pending disposal finds the
    // state in use again. The total of two builds is one from the block above and one from here.
    first.close();
    ProviderSubscription second = container.listen(autoProvider, [](const int*, const int&) {});
    QCoreApplication::processEvents();
    EXPECT_EQ(autoBuilds, 2);
    EXPECT_EQ(autoDisposals, 1);
}

TEST_F(ProviderContainerTest, FamiliesKeepOneMemberPerKey) {
    ProviderContainer container;
    EXPECT_EQ(container.read(greetingProvider("a")), "hello a");
    EXPECT_EQ(container.read(greetingProvider("b")), "hello b");
    // The same key must give the very same provider object, not an equal copy.
    EXPECT_EQ(&greetingProvider("a"), &greetingProvider("a"));
    EXPECT_EQ(greetingProvider("a").name(), "greetingProvider(a)");
}

TEST_F(ProviderContainerTest, OverridesReplaceABodyInOneContainer) {
    // The override replaces only baseProvider's body; derivedProvider still runs its own and gets
    // 7 * 10 = 70. The second container is unaffected.
    ProviderContainer overridden({baseProvider.overrideWithValue(7)});
    ProviderContainer plain;
    EXPECT_EQ(overridden.read(derivedProvider), "70");
    EXPECT_EQ(plain.read(derivedProvider), "10");
}

TEST_F(ProviderContainerTest, ContainerEndRunsEveryDisposer) {
    {
        ProviderContainer container;
        container.read(derivedProvider);
    }
    // Two providers were built, but only baseProvider registers a disposer, hence one disposal.
    EXPECT_EQ(logged.disposals, 1);
}

TEST(FutureProvider, LoadsThenKeepsTheLastDataWhileReloadingAndOnError) {
    // Holds one promise per build in build order, so the test can finish an older load after a
    // newer one has started.
    std::vector<std::shared_ptr<QPromise<int>>> promises;
    const FutureProvider<int> number("number", [&](Ref&) {
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        promises.push_back(promise);
        return promise->future();
    });
    ProviderContainer container;
    std::vector<AsyncValue<int>> seen;
    ProviderSubscription sub = container.listen(
        number, [&](const AsyncValue<int>*, const AsyncValue<int>& v) { seen.push_back(v); }, true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isLoading());
    EXPECT_FALSE(seen[0].hasValue());

    promises[0]->addResult(41);
    promises[0]->finish();
    // The future's result is delivered through the event loop, so the test has to pump it before
    // the second state appears.
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].value(), 41);
    EXPECT_FALSE(seen[1].isLoading());

    // The move to reloading is published inside invalidate, with 41 still in it, so a screen can
    // keep showing old data.
    container.invalidate(number);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].isReloading());
    EXPECT_EQ(seen[2].value(), 41);

    // The first reload is overtaken by a second; its late result is dropped.
    container.invalidate(number);
    // promises[1] belongs to the overtaken reload, so its 99 must not appear. Only promises[2],
    // the latest build, may settle the state, here with an error.
    promises[1]->addResult(99);
    promises[1]->finish();
    promises[2]->setException(std::make_exception_ptr(StateError("offline")));
    promises[2]->finish();
    ASSERT_TRUE(pumpUntil([&] { return seen.back().hasError(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.back().hasError());
    EXPECT_EQ(seen.back().value(), 41) << "the last data stays beside the error";
    for (const auto& v : seen) EXPECT_NE(v.valueOrNull() ? *v.valueOrNull() : 0, 99);
}

TEST(StreamProvider, FollowsItsStreamAndCancelsItWithTheState) {
    int cancels = 0;
    std::vector<StreamSink<int>> sinks;
    const StreamProvider<int> ticks("ticks", [&](Ref&) {
        // The function runs on subscription: it keeps the sink so the test can push items, and
        // returns the callback to run on cancelling.
        return Stream<int>([&](StreamSink<int> sink) {
            sinks.push_back(sink);
            return [&] { ++cancels; };
        });
    });
    ProviderContainer container;
    std::vector<int> seen;
    ProviderSubscription sub =
        container.listen(ticks, [&](const AsyncValue<int>*, const AsyncValue<int>& v) {
            // Reloading states still carry the previous item, so they are skipped; otherwise 2
            // would be recorded twice.
            if (v.hasValue() && !v.isLoading()) seen.push_back(v.value());
        });
    EXPECT_TRUE(container.read(ticks).isLoading());
    sinks.back().add(1);
    sinks.back().add(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    // Invalidation cancels the old subscription and, as there is a listener, opens a new one at
    // once, which is why a second sink exists.
    container.invalidate(ticks);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(sinks.size(), 2u);
    sinks.front().add(100);  // the old subscription is gone
    EXPECT_EQ(container.read(ticks).value(), 2) << "reloading keeps the last item";
    sinks.back().add(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// A const variable at namespace scope has internal linkage by default; this earlier extern
// declaration gives it external linkage.
extern const Provider<int> selfWatchingProvider;
const Provider<int> selfWatchingProvider("selfWatchingProvider", [](Ref& ref) {
    return ref.watch(selfWatchingProvider) + 1;
});

TEST(ProviderErrors, ACircularWatchIsRefused) {
    ProviderContainer container;
    // The body asks for its own value while it is still being built. The container detects this
    // and throws instead of recursing without end.
    EXPECT_THROW(container.read(selfWatchingProvider), StateError);
}

namespace {
class ReadyNameNotifier : public AsyncNotifier<QString> {
public:
    QFuture<QString> build(Ref&) override {
        QPromise<QString> promise;
        promise.start();
        promise.addResult(QString("stored"));
        // The promise is local, and destroying an unfinished QPromise cancels its future, so it
        // has to be finished before build returns.
        promise.finish();
        return promise.future();
    }
    void rename(const QString& name) { setState(AsyncValue<QString>::data(name)); }
};
const AsyncNotifierProvider<ReadyNameNotifier> nameProvider("nameProvider");
}  // namespace

TEST(AsyncNotifierProvider, BuildsFromAFutureAndPublishesNewStates) {
    ProviderContainer container;
    EXPECT_EQ(container.read(nameProvider).value(), "stored") << "a finished future needs no wait";
    std::vector<QString> seen;
    // The listener joins after "stored" is in place and does not ask for the current value, so
    // only the rename is recorded.
    ProviderSubscription sub = container.listen(
        nameProvider, [&](const AsyncValue<QString>*, const AsyncValue<QString>& v) {
            seen.push_back(v.value());
        });
    notifierOf(container, nameProvider).rename("changed");
    EXPECT_EQ(seen, std::vector<QString>{"changed"});
}
