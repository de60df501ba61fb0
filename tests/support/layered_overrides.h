#pragma once

#include <algorithm>
#include <vector>

#include "core/state/provider_container.h"

// A fixture's overrides with a derived fixture's (or a test's) on top: `top` comes first, and
// an override in `below` for a provider that `top` overrides too is dropped, so the container,
// which keeps the first override it meets for a provider, runs the top one and everything the
// lower fixture set stays in place.
inline std::vector<ProviderOverride> layeredOverrides(const std::vector<ProviderOverride>& below,
                                                      std::vector<ProviderOverride> top) {
    std::vector<ProviderOverride> out = std::move(top);
    const size_t topCount = out.size();
    for (const ProviderOverride& o : below) {
        const auto end = out.begin() + static_cast<std::ptrdiff_t>(topCount);
        const bool replaced = std::any_of(
            out.begin(), end, [&](const ProviderOverride& t) { return t.provider == o.provider; });
        if (!replaced) out.push_back(o);
    }
    return out;
}
