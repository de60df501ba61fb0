#pragma once

#include <QObject>
#include <QString>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/errors/app_exception.h"

// The reactive state container. Providers are global definitions (usually `const`
// objects at namespace scope); a ProviderContainer holds one live element per provider
// it was asked for. Everything here runs on the main thread.
//
//   const Provider<int> answerProvider("answerProvider", [](Ref&) { return 42; });
//   const Provider<QString> textProvider("textProvider", [](Ref& ref) {
//       return QString::number(ref.watch(answerProvider));   // rebuilt when answer changes
//   });
//   ProviderContainer container;
//   container.read(textProvider);                               // "42"
//   ProviderSubscription sub = container.listen(textProvider,
//       [](const QString* previous, const QString& next) { ... });
//   container.invalidate(answerProvider);                       // textProvider rebuilds
//
// A provider's body reaches others through its Ref: watch (a dependency: this provider is
// rebuilt when that one changes or is invalidated), read (no dependency), listen, and
// onDispose (runs when the state is thrown away: on invalidation, on auto-dispose and
// when the container ends). A provider rebuilt to a value equal to its old one (for value
// types with ==) tells nobody and rebuilds nothing that watches it: dependants are only marked
// stale, and a stale element first brings its dependencies up to date and rebuilds only when
// one of them really changed. Auto-disposing providers drop their state once nothing
// listens to or watches them (checked from the event loop, so a quick re-subscribe keeps
// it); kept-alive ones keep it until invalidated.

class ProviderContainer;
class ProviderElementBase;
class Ref;

class ProviderBase {
public:
    ProviderBase(QString name, bool autoDispose)
        : name_(std::move(name)), autoDispose_(autoDispose) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return name_; }
    bool isAutoDispose() const { return autoDispose_; }
    virtual std::shared_ptr<ProviderElementBase> createElement(
        ProviderContainer& container) const = 0;

private:
    QString name_;
    bool autoDispose_;
};

// Replaces a provider's body in one container (tests, start-up configuration).
struct ProviderOverride {
    const ProviderBase* provider;
    std::function<std::shared_ptr<ProviderElementBase>(ProviderContainer&)> makeElement;
};

// What a provider's body uses to reach the container. Valid while its element lives.
class Ref {
public:
    template <class P>
    typename P::Value watch(const P& provider);
    template <class P>
    typename P::Value read(const P& provider);
    template <class P, class F>
    void listen(const P& provider, F onChange);
    template <class P>
    void invalidate(const P& provider);
    void onDispose(std::function<void()> callback);
    void invalidateSelf();
    ProviderContainer& container() const;

private:
    friend class ProviderElementBase;
    explicit Ref(ProviderElementBase* owner) : owner_(owner) {}
    ProviderElementBase* owner_;
};

// Unsubscribes a listener when destroyed: a widget owns its subscriptions as members,
// so a destroyed widget never hears of a later change.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::weak_ptr<ProviderElementBase> element, int id)
        : element_(std::move(element)), id_(id) {}
    ProviderSubscription(ProviderSubscription&& other) noexcept { *this = std::move(other); }
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ~ProviderSubscription() { close(); }
    void close();

private:
    std::weak_ptr<ProviderElementBase> element_;
    int id_ = 0;
};

class ProviderElementBase : public std::enable_shared_from_this<ProviderElementBase> {
public:
    ProviderElementBase(ProviderContainer& container, const ProviderBase& provider);
    virtual ~ProviderElementBase();
    ProviderElementBase(const ProviderElementBase&) = delete;
    ProviderElementBase& operator=(const ProviderElementBase&) = delete;

    const ProviderBase& provider() const { return provider_; }
    ProviderContainer& container() const { return container_; }
    // Builds the state when it is missing or was invalidated.
    void ensureBuilt();
    bool isDirty() const { return dirty_; }
    bool hasListeners() const { return !listenerIds_.empty(); }
    bool isUnused() const { return listenerIds_.empty() && dependants_.empty(); }
    void removeListener(int id);

protected:
    // Computes the new state; the element keeps the old one until this returns. Returns
    // whether the state differs from the one before (a first build has no dependants yet).
    virtual bool performBuild(Ref& ref) = 0;
    virtual void dropListener(int id) = 0;
    int registerListener();
    // The state changed outside a build (a notifier set it, a future completed): the
    // listeners have been told; this rebuilds what watches it.
    void invalidateDependants();

private:
    friend class ProviderContainer;
    friend class Ref;
    // Runs the disposers and forgets the dependencies; the element stays, dirty.
    void disposeState();
    void addDependency(ProviderElementBase* dependency);
    // Brings the dependencies of a stale element up to date; one that changed makes it dirty.
    void refreshDependencies();

    ProviderContainer& container_;
    const ProviderBase& provider_;
    Ref ref_;
    bool dirty_ = true;
    // A dependency was invalidated and may or may not come back with another value.
    bool stale_ = false;
    bool building_ = false;
    int nextListenerId_ = 1;
    std::set<int> listenerIds_;
    std::vector<std::function<void()>> disposers_;
    std::set<ProviderElementBase*> dependencies_;
    std::set<ProviderElementBase*> dependants_;
};

// An element whose state is a value of type V, with typed listeners.
template <class V>
class ValueElement : public ProviderElementBase {
public:
    using Listener = std::function<void(const V* previous, const V& next)>;
    using ProviderElementBase::ProviderElementBase;

    const V& value() {
        ensureBuilt();
        if (!value_) {
            throw StateError(QStringLiteral("Provider ") + provider().name() +
                             QStringLiteral(" read its own state while building"));
        }
        return *value_;
    }
    int addListener(Listener listener) {
        const int id = registerListener();
        listeners_.emplace(id, std::move(listener));
        return id;
    }
    // Sets the state from outside a build and tells listeners and dependants.
    void setValue(V next) {
        std::optional<V> previous = std::move(value_);
        value_ = std::move(next);
        fire(previous ? &*previous : nullptr);
        invalidateDependants();
    }

protected:
    virtual V compute(Ref& ref) = 0;
    const std::optional<V>& previousValue() const { return value_; }

    bool performBuild(Ref& ref) override {
        V next = compute(ref);
        if constexpr (std::equality_comparable<V>) {
            if (value_ && *value_ == next) return false;
        }
        std::optional<V> previous = std::move(value_);
        value_ = std::move(next);
        if (previous) fire(&*previous);
        return true;
    }
    void dropListener(int id) override { listeners_.erase(id); }

private:
    void fire(const V* previous) {
        // Copies: a listener may subscribe or unsubscribe while being told.
        auto listeners = listeners_;
        const V current = *value_;
        for (auto& [id, listener] : listeners) {
            if (listeners_.count(id)) listener(previous, current);
        }
    }

    std::optional<V> value_;
    std::map<int, Listener> listeners_;
};

class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    template <class P>
    typename P::Value read(const P& provider) {
        auto element = elementOf(provider);
        typename P::Value value = element->value();
        scheduleDisposeCheck(element);
        return value;
    }

    // Calls onChange(previous, next) after every change; with fireImmediately also now,
    // with no previous value.
    template <class P>
    ProviderSubscription listen(
        const P& provider,
        std::function<void(const typename P::Value*, const typename P::Value&)> onChange,
        bool fireImmediately = false) {
        auto element = elementOf(provider);
        const typename P::Value current = element->value();
        const int id = element->addListener(onChange);
        if (fireImmediately) onChange(nullptr, current);
        return ProviderSubscription(element, id);
    }

    // Throws the state away (its disposers run) and rebuilds what watches it; the
    // provider itself is rebuilt now when someone listens, else on its next read.
    void invalidate(const ProviderBase& provider);
    bool exists(const ProviderBase& provider) const { return elements_.count(&provider) > 0; }

    template <class P>
    std::shared_ptr<typename P::Element> elementOf(const P& provider) {
        return std::static_pointer_cast<typename P::Element>(elementFor(provider));
    }
    // Receives queued completions (futures, auto-dispose checks); dies with the container.
    QObject* context() const { return context_.get(); }

    // Internal to the container's own types.
    std::shared_ptr<ProviderElementBase> elementFor(const ProviderBase& provider);
    void invalidateElement(ProviderElementBase* element);
    void markStale(ProviderElementBase* element);
    void flushRebuilds();
    void scheduleDisposeCheck(const std::shared_ptr<ProviderElementBase>& element);

private:
    std::map<const ProviderBase*, ProviderOverride> overrides_;
    std::map<const ProviderBase*, std::shared_ptr<ProviderElementBase>> elements_;
    std::vector<const ProviderBase*> creationOrder_;
    std::vector<std::weak_ptr<ProviderElementBase>> rebuildQueue_;
    bool flushing_ = false;
    std::unique_ptr<QObject> context_;
};

template <class P>
typename P::Value Ref::watch(const P& provider) {
    auto element = container().elementOf(provider);
    if (element->building_) {
        throw StateError(QStringLiteral("Circular dependency on provider ") + provider.name());
    }
    typename P::Value value = element->value();
    owner_->addDependency(element.get());
    return value;
}

template <class P>
typename P::Value Ref::read(const P& provider) {
    return container().read(provider);
}

template <class P, class F>
void Ref::listen(const P& provider, F onChange) {
    auto subscription = std::make_shared<ProviderSubscription>(container().listen(
        provider,
        std::function<void(const typename P::Value*, const typename P::Value&)>(onChange)));
    onDispose([subscription] { subscription->close(); });
}

template <class P>
void Ref::invalidate(const P& provider) {
    container().invalidate(provider);
}
