#pragma once

#include <QFuture>
#include <memory>

#include "core/state/async_value.h"
#include "core/state/body_provider.h"
#include "core/state/provider_container.h"
#include "core/utils/when_finished.h"

// Follows a QFuture into an AsyncValue: loading (keeping the last data) until the
// future finishes on whatever thread, then data or error on the main thread. A result
// that arrives after the element was rebuilt or disposed is dropped.
template <class T>
class AsyncValueElement : public ValueElement<AsyncValue<T>> {
public:
    using ValueElement<AsyncValue<T>>::ValueElement;

protected:
    AsyncValue<T> track(const std::function<QFuture<T>()>& start) {
        const int generation = ++generation_;
        const AsyncValue<T> previous =
            this->previousValue() ? *this->previousValue() : AsyncValue<T>::loading();
        QFuture<T> future;
        try {
            future = start();
        } catch (...) {
            return AsyncValue<T>::error(std::current_exception()).withPrevious(previous);
        }
        if (future.isFinished()) return settled(future).withPrevious(previous);
        std::weak_ptr<ProviderElementBase> weak = this->weak_from_this();
        // Through a watcher: the future may finish on another thread just as the container's
        // context is deleted, and a continuation posted to it then lands on a deleted object.
        whenFinished(future, this->container().context(), [weak, generation](QFuture<T> done) {
            auto self = std::static_pointer_cast<AsyncValueElement>(weak.lock());
            if (!self || self->generation_ != generation || self->isDirty()) return;
            const AsyncValue<T> before = *self->previousValue();
            self->setValue(settled(done).withPrevious(before));
        });
        return AsyncValue<T>::loading().withPrevious(previous);
    }
    // Drops any result still on its way (the state was thrown away).
    void forgetPending() { ++generation_; }

private:
    static AsyncValue<T> settled(QFuture<T>& future) {
        try {
            if (future.isCanceled() && future.resultCount() == 0) {
                future.waitForFinished();  // rethrows a stored exception
                throw StateError(QStringLiteral("The operation was cancelled"));
            }
            return AsyncValue<T>::data(future.result());
        } catch (...) {
            return AsyncValue<T>::error(std::current_exception());
        }
    }

    int generation_ = 0;
};

// A provider whose body starts asynchronous work; its value is AsyncValue<T>.
//
//   const FutureProvider<int> countProvider("countProvider", [](Ref& ref) {
//       return ref.watch(databaseProvider)->run([](DbSession& s) { return s.selectInt(...); });
//   });
template <class T>
class FutureProvider : public BodyProvider<FutureProvider<T>, std::function<QFuture<T>(Ref&)>> {
public:
    using Value = AsyncValue<T>;
    using Build = std::function<QFuture<T>(Ref&)>;
    using FamilyBuild = std::function<QFuture<T>(Ref&, const QString&)>;

    class Element : public AsyncValueElement<T> {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Build build)
            : AsyncValueElement<T>(c, p), build_(std::move(build)) {}

    protected:
        AsyncValue<T> compute(Ref& ref) override {
            ref.onDispose([this] { this->forgetPending(); });
            return this->track([&] { return build_(ref); });
        }

    private:
        Build build_;
    };

    FutureProvider(QString name, Build build, bool autoDispose = false)
        : BodyProvider<FutureProvider, Build>(std::move(name), std::move(build), autoDispose) {}
};
