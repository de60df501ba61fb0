#include "core/async/task.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <memory>

#include "core/async/future_of.h"
#include "core/errors/app_exception.h"
#include "support/future_waits.h"

namespace {

// Sets its flag when the frame that holds it is destroyed.
struct FrameProbe {
    bool* destroyed;
    ~FrameProbe() { *destroyed = true; }
};

Task<int> doubleAfter(QFuture<int> input, QObject* context, bool* resumed, bool* frameGone) {
    FrameProbe probe{frameGone};
    const int value = co_await awaitFuture(input, context);
    *resumed = true;
    co_return value * 2;
}

// A child step bound to a context, of either kind, and a parent that awaits it without one
// (the child's context is what ends it).
Task<void> voidChild(QFuture<int> input, QObject* context) { co_await awaitFuture(input, context); }
Task<int> valueChild(QFuture<int> input, QObject* context) {
    co_return co_await awaitFuture(input, context);
}
template <class T>
Task<void> parentOf(Task<T> child, bool* carriedOn) {
    co_await child;
    *carriedOn = true;
}

}  // namespace

TEST(Task, AContextThatLivesSeesTheStepResume) {
    QObject context;
    QPromise<int> input;
    input.start();
    bool resumed = false, frameGone = false;
    QFuture<int> result = doubleAfter(input.future(), &context, &resumed, &frameGone).future();
    input.addResult(21);
    input.finish();
    EXPECT_EQ(await(result), 42);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(frameGone);
}

TEST(Task, AContextDestroyedFirstEndsTheFrameQuietly) {
    auto context = std::make_unique<QObject>();
    QPromise<int> input;
    input.start();
    bool resumed = false, frameGone = false;
    QFuture<int> result = doubleAfter(input.future(), context.get(), &resumed, &frameGone).future();
    EXPECT_FALSE(frameGone);
    context.reset();
    EXPECT_TRUE(frameGone);  // the frame's locals went with the context
    input.addResult(21);
    input.finish();
    ASSERT_TRUE(finishes(result));
    QCoreApplication::processEvents();
    EXPECT_FALSE(resumed);  // the code after the co_await never ran
    EXPECT_TRUE(result.isCanceled());
}

// The parent of a child its context ended never carries on, and its own future ends cancelled
// (with the error that says so), whether the child is void or has a value and whether its
// context went before the parent awaited it or while it did.
TEST(Task, AParentSeesAChildItsContextEnded) {
    struct Case {
        const char* name;
        bool voidChild;
        bool contextGoesFirst;
    };
    for (const Case& c : {Case{"void child, context gone before the await", true, true},
                          Case{"void child, context gone during the await", true, false},
                          Case{"value child, context gone before the await", false, true},
                          Case{"value child, context gone during the await", false, false}}) {
        SCOPED_TRACE(c.name);
        auto context = std::make_unique<QObject>();
        QPromise<int> input;
        input.start();
        bool carriedOn = false;
        const auto start = [&] {
            return c.voidChild
                       ? parentOf(voidChild(input.future(), context.get()), &carriedOn).future()
                       : parentOf(valueChild(input.future(), context.get()), &carriedOn).future();
        };
        QFuture<void> parent;
        if (c.contextGoesFirst) {
            context.reset();
            parent = start();
        } else {
            parent = start();
            QCoreApplication::processEvents();
            EXPECT_FALSE(parent.isFinished());
            context.reset();
        }
        input.addResult(21);
        input.finish();
        ASSERT_TRUE(finishes(parent));
        QCoreApplication::processEvents();
        EXPECT_FALSE(carriedOn);
        EXPECT_TRUE(parent.isCanceled());
        EXPECT_EQ(failureOf(parent), "Bad state: The awaited operation was cancelled");
    }
}

TEST(Task, AParentCarriesOnAfterAVoidChildThatEndsWell) {
    QObject context;
    QPromise<int> input;
    input.start();
    bool carriedOn = false;
    QFuture<void> parent = parentOf(voidChild(input.future(), &context), &carriedOn).future();
    QCoreApplication::processEvents();
    EXPECT_FALSE(carriedOn);
    input.addResult(21);
    input.finish();
    await(parent);
    EXPECT_TRUE(carriedOn);
    EXPECT_FALSE(parent.isCanceled());
}

TEST(FutureOf, TurnsAResultOrAThrowIntoAFinishedFuture) {
    EXPECT_EQ(futureOf([] { return 7; }).result(), 7);
    QFuture<int> failed = futureOf([]() -> int { throw PlainException(QStringLiteral("no")); });
    ASSERT_TRUE(failed.isFinished());
    EXPECT_THROW(failed.waitForFinished(), PlainException);
    bool ran = false;
    QFuture<void> done = futureOf([&] { ran = true; });
    EXPECT_TRUE(done.isFinished() && ran);
    // A call that returns a future is answered as it is, a throw before it as a failed one.
    QFuture<QString> passed = futureOf([] { return QtFuture::makeReadyFuture(QString("x")); });
    EXPECT_EQ(passed.result(), "x");
    QFuture<QString> threw = futureOf([]() -> QFuture<QString> { throw StateError("gone"); });
    EXPECT_THROW(threw.waitForFinished(), StateError);
}
