#pragma once

#include <functional>
#include <utility>

#include "core/state/provider_container.h"

// Keeps `into` equal to the provider's state: set now, and again on every change, after which
// `changed` runs. The subscription must end before `into` does; a widget keeps both as members.
template <class P>
ProviderSubscription listenInto(ProviderContainer& container, const P& provider,
                                typename P::Value& into, std::function<void()> changed) {
    using Value = typename P::Value;
    ProviderSubscription subscription = container.listen(
        provider, [&into, changed = std::move(changed)](const Value*, const Value& next) {
            into = next;
            if (changed) changed();
        });
    into = container.read(provider);
    return subscription;
}
