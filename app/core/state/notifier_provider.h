/*
 * Ties a notifier object to the provider element that holds its state. The element creates the
 * notifier at the first compute(), hands it pointers to itself and its Ref, and calls build();
 * state() and setState() then go through the element. Later rebuilds call build() again on the
 * same object. The asynchronous pair does the same but passes the future to track(), which turns
 * it into an AsyncValue.
 */
#pragma once

#include <QFuture>

#include "core/state/body_provider.h"
#include "core/state/future_provider.h"
#include "core/state/provider_container.h"

// Declared ahead because the notifier classes below name these templates as friends.
template <class N>
class NotifierProvider;
template <class N>
class AsyncNotifierProvider;

// State plus the methods that change it. A subclass builds the first state and changes
// it with setState; listeners and dependants hear of each change.
//
//   class CounterNotifier : public Notifier<int> {
//   public:
//       int build(Ref&) override { return 0; }
//       void increment() { setState(state() + 1); }
//   };
//   const NotifierProvider<CounterNotifier> counterProvider("counterProvider");
//   container.notifier(counterProvider).increment();
template <class T>
class Notifier {
public:
    using State = T;
    virtual ~Notifier() = default;
    virtual T build(Ref& ref) = 0;
    // Needs element_, which is set after construction, so a notifier's constructor must not call
    // state(), setState() or ref().
    const T& state() const { return element_->value(); }

protected:
    void setState(T value) { element_->setValue(std::move(value)); }
    Ref& ref() const { return *ref_; }

private:
    template <class>
    friend class NotifierProvider;
    // Neither pointer owns anything: the element owns the notifier, and so outlives it.
    ValueElement<T>* element_ = nullptr;
    Ref* ref_ = nullptr;
};

// The asynchronous form: build returns a future; the state is an AsyncValue<T>.
template <class T>
class AsyncNotifier {
public:
    using Data = T;
    using State = AsyncValue<T>;
    virtual ~AsyncNotifier() = default;
    virtual QFuture<T> build(Ref& ref) = 0;
    const AsyncValue<T>& state() const { return element_->value(); }

protected:
    void setState(AsyncValue<T> value) { element_->setValue(std::move(value)); }
    Ref& ref() const { return *ref_; }

private:
    template <class>
    friend class AsyncNotifierProvider;
    ValueElement<AsyncValue<T>>* element_ = nullptr;
    Ref* ref_ = nullptr;
};

template <class N>
class NotifierProvider
    : public BodyProvider<NotifierProvider<N>, std::function<std::unique_ptr<N>()>> {
public:
    using State = typename N::State;
    using Value = State;
    using Build = std::function<std::unique_ptr<N>()>;
    using FamilyBuild = std::function<std::unique_ptr<N>(const QString&)>;

    class Element : public ValueElement<State> {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Build create)
            : ValueElement<State>(c, p), create_(std::move(create)) {}
        // Builds first because notifier_ is null until compute() has run; a build that throws
        // reaches the caller here.
        N& notifier() {
            this->ensureBuilt();
            return *notifier_;
        }

    protected:
        State compute(Ref& ref) override {
            // Runs once per element. Fields a subclass adds survive a rebuild, so build() must
            // reset those that belong to one build. The pointers are set before build(), which may
            // therefore use ref().
            if (!notifier_) {
                notifier_ = create_();
                notifier_->element_ = this;
                notifier_->ref_ = &ref;
            }
            return notifier_->build(ref);
        }

    private:
        Build create_;
        std::unique_ptr<N> notifier_;
    };

    explicit NotifierProvider(
        QString name, Build create = [] { return std::make_unique<N>(); }, bool autoDispose = false)
        : BodyProvider<NotifierProvider, Build>(std::move(name), std::move(create), autoDispose) {}
};

template <class N>
class AsyncNotifierProvider
    : public BodyProvider<AsyncNotifierProvider<N>, std::function<std::unique_ptr<N>()>> {
public:
    using T = typename N::Data;
    using State = typename N::State;
    using Value = State;
    using Build = std::function<std::unique_ptr<N>()>;
    using FamilyBuild = std::function<std::unique_ptr<N>(const QString&)>;

    class Element : public AsyncValueElement<T> {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Build create)
            : AsyncValueElement<T>(c, p), create_(std::move(create)) {}
        // Unlike the plain form, a build() that throws still yields the notifier, since track()
        // turns the exception into an error state.
        N& notifier() {
            this->ensureBuilt();
            return *notifier_;
        }

    protected:
        State compute(Ref& ref) override {
            if (!notifier_) {
                notifier_ = create_();
                notifier_->element_ = this;
                notifier_->ref_ = &ref;
            }
            // Registered at each build because disposers are used up when the state is thrown
            // away. It advances the generation, so a future from the old build can no longer set
            // the state.
            ref.onDispose([this] { this->forgetPending(); });
            return this->track([&] { return notifier_->build(ref); });
        }

    private:
        Build create_;
        std::unique_ptr<N> notifier_;
    };

    // The default factory needs an N that can be built without arguments; others must pass create.
    explicit AsyncNotifierProvider(
        QString name, Build create = [] { return std::make_unique<N>(); }, bool autoDispose = false)
        : BodyProvider<AsyncNotifierProvider, Build>(std::move(name), std::move(create),
                                                     autoDispose) {}
};

// The notifier behind a notifier provider, built when needed.
template <class P>
auto& notifierOf(ProviderContainer& container, const P& provider) {
    // The reference points into the element, so it must not be kept after an auto-dispose provider
    // is dropped.
    return container.elementOf(provider)->notifier();
}
