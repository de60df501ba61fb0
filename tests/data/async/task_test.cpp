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
