/*
 * Keeps provider values up to date through a graph of elements linked both ways, as dependencies
 * and dependants. Invalidating an element disposes its state and marks it dirty, while elements
 * further down become stale: they rebuild only if a dependency turns out to have changed. Listened
 * elements are queued and rebuilt by flushRebuilds(); the others wait for their next read in
 * ensureBuilt(). Auto-dispose elements are removed later from the event loop, once unused.
 */
#include "core/state/provider_container.h"

#include <QMetaObject>

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
        // Ends the old subscription first. The source is emptied afterwards, so closing it cannot
        // remove the listener that has moved here.
        close();
        element_ = std::move(other.element_);
        id_ = other.id_;
        other.element_.reset();
        other.id_ = 0;
    }
    return *this;
}

void ProviderSubscription::close() {
    if (auto element = element_.lock()) element->removeListener(id_);
    element_.reset();
    id_ = 0;
}

void Ref::onDispose(std::function<void()> callback) {
    // Kept for one build: disposeState() runs and drops the callbacks, so a body registers them
    // again each time.
    owner_->disposers_.push_back(std::move(callback));
}

void Ref::invalidateSelf() {
    ProviderContainer& c = container();
    // Has no effect during the element's own build, because invalidateElement() skips an element
    // that is building.
    c.invalidateElement(owner_);
    c.flushRebuilds();
}

ProviderContainer& Ref::container() const { return owner_->container_; }

ProviderElementBase::ProviderElementBase(ProviderContainer& container, const ProviderBase& provider)
    : container_(container), provider_(provider), ref_(this) {}

ProviderElementBase::~ProviderElementBase() = default;

void ProviderElementBase::ensureBuilt() {
    // With A feeding B and B feeding C, a change of A makes C stale. If B rebuilds without a
    // change, C keeps its value and returns at the next check.
    if (!dirty_ && stale_) refreshDependencies();
    if (!dirty_) return;
    dirty_ = false;
    building_ = true;
    bool changed = false;
    try {
        changed = performBuild(ref_);
    } catch (...) {
        building_ = false;
        // Marked dirty again so that the next read retries the build instead of returning a value
        // that was never made.
        dirty_ = true;
        throw;
    }
    building_ = false;
    if (changed) invalidateDependants();
}

void ProviderElementBase::refreshDependencies() {
    stale_ = false;
    // A copy, because a changed dependency invalidates this element, and that clears dependencies_
    // during the loop.
    const auto dependencies = dependencies_;
    for (ProviderElementBase* dependency : dependencies) {
        try {
            dependency->ensureBuilt();
        } catch (...) {
            // The rebuild below meets the same failure and hands it to the reader.
            container_.invalidateElement(this);
        }
        // Once dirty, a rebuild is certain, and the new build may not read the remaining
        // dependencies at all.
        if (dirty_) return;
    }
}

int ProviderElementBase::registerListener() {
    const int id = nextListenerId_++;
    listenerIds_.insert(id);
    return id;
}

void ProviderElementBase::removeListener(int id) {
    // An id already removed stops here, so closing twice is harmless.
    if (!listenerIds_.erase(id)) return;
    dropListener(id);
    container_.scheduleDisposeCheck(shared_from_this());
}

void ProviderElementBase::invalidateDependants() {
    // A copy, because each invalidated dependant erases itself from dependants_.
    const auto dependants = dependants_;
    for (ProviderElementBase* dependant : dependants) container_.invalidateElement(dependant);
    container_.flushRebuilds();
}

void ProviderElementBase::disposeState() {
    // Moved out first, so a callback that registers another one does not disturb this loop.
    auto disposers = std::move(disposers_);
    disposers_.clear();
    for (auto& dispose : disposers) dispose();
    for (ProviderElementBase* dependency : dependencies_) {
        dependency->dependants_.erase(this);
        // The check is queued, so a dependency that the coming rebuild reads again is kept.
        if (dependency->isUnused()) container_.scheduleDisposeCheck(dependency->shared_from_this());
    }
    dependencies_.clear();
}

void ProviderElementBase::addDependency(ProviderElementBase* dependency) {
    if (dependency == this) return;
    dependencies_.insert(dependency);
    dependency->dependants_.insert(this);
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides)
    : context_(std::make_unique<QObject>()) {
    // emplace keeps the first entry when a provider is overridden twice.
    for (auto& o : overrides) overrides_.emplace(o.provider, std::move(o));
}

ProviderContainer::~ProviderContainer() {
    // Newest first, so a provider's disposers still find what it was built from.
    std::vector<std::shared_ptr<ProviderElementBase>> all;
    for (const ProviderBase* provider : creationOrder_) {
        auto found = elements_.find(provider);
        if (found != elements_.end()) all.push_back(found->second);
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto disposers = std::move((*it)->disposers_);
        (*it)->disposers_.clear();
        for (auto& dispose : disposers) dispose();
    }
    for (auto& element : all) {
        element->dependencies_.clear();
        element->dependants_.clear();
    }
    elements_.clear();
    // Deleting the context drops queued dispose checks, whose lambdas hold a pointer to this
    // container.
    context_.reset();
}

std::shared_ptr<ProviderElementBase> ProviderContainer::elementFor(const ProviderBase& provider) {
    // Providers are told apart by address, so a provider object must stay in place while the
    // container uses it.
    auto found = elements_.find(&provider);
    if (found != elements_.end()) return found->second;
    auto o = overrides_.find(&provider);
    auto element =
        o != overrides_.end() ? o->second.makeElement(*this) : provider.createElement(*this);
    elements_.emplace(&provider, element);
    creationOrder_.push_back(&provider);
    return element;
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    auto found = elements_.find(&provider);
    if (found == elements_.end()) return;
    invalidateElement(found->second.get());
    flushRebuilds();
}

void ProviderContainer::invalidateElement(ProviderElementBase* element) {
    // A dirty element has already been disposed, and one being built must not lose the state it is
    // setting up.
    if (element->dirty_ || element->building_) return;
    element->disposeState();
    element->dirty_ = true;
    element->stale_ = false;
    const auto dependants = element->dependants_;
    for (ProviderElementBase* dependant : dependants) markStale(dependant);
    if (element->hasListeners()) rebuildQueue_.push_back(element->weak_from_this());
}

void ProviderContainer::markStale(ProviderElementBase* element) {
    // Stops the walk at elements already marked, so one reached along two paths is queued once.
    // State and disposers stay untouched here, unlike in invalidateElement().
    if (element->dirty_ || element->stale_ || element->building_) return;
    element->stale_ = true;
    for (ProviderElementBase* dependant : element->dependants_) markStale(dependant);
    if (element->hasListeners()) rebuildQueue_.push_back(element->weak_from_this());
}

void ProviderContainer::flushRebuilds() {
    // A nested call returns at once; the outer loop reaches whatever it queued.
    if (flushing_) return;
    flushing_ = true;
    // Index loop: a rebuild may queue further elements.
    for (size_t i = 0; i < rebuildQueue_.size(); ++i) {
        auto element = rebuildQueue_[i].lock();
        // An earlier entry may have rebuilt this element as its dependency, or its last listener
        // may have gone since it was queued.
        if (!element || !(element->dirty_ || element->stale_) || !element->hasListeners()) continue;
        try {
            element->ensureBuilt();
        } catch (...) {
            // A failing body stays dirty; its next read raises the error to the reader.
        }
    }
    rebuildQueue_.clear();
    flushing_ = false;
}

void ProviderContainer::scheduleDisposeCheck(const std::shared_ptr<ProviderElementBase>& element) {
    if (!element->provider().isAutoDispose() || !element->isUnused()) return;
    std::weak_ptr<ProviderElementBase> weak = element;
    QMetaObject::invokeMethod(
        context_.get(),
        [this, weak] {
            auto e = weak.lock();
            if (!e || !e->isUnused()) return;
            auto found = elements_.find(&e->provider());
            // The provider may have a newer element by now, which this check must leave alone.
            if (found == elements_.end() || found->second != e) return;
            elements_.erase(found);
            std::erase(creationOrder_, &e->provider());
            // Releasing the dependencies can schedule checks for them in turn, so an unused chain
            // goes link by link.
            e->disposeState();
            e->dependants_.clear();
        },
        Qt::QueuedConnection);
}
