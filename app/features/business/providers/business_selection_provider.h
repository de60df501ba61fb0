#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/providers/selected_business_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/business/domain/entities/business_entity.h"

// Every business in storage order, live. Auto-disposed. A new business repository (a new
// database) starts it afresh, without the old database's list; an invalidation of this
// provider keeps the last list while reloading.
class BusinessesStreamProvider : public StreamProvider<std::vector<BusinessEntity>> {
public:
    BusinessesStreamProvider();
    std::shared_ptr<ProviderElementBase> createElement(ProviderContainer& c) const override;
};

using EffectiveBusinessIdProvider = Provider<std::optional<QString>>;
using EffectiveBusinessProvider = Provider<std::optional<BusinessEntity>>;

extern const BusinessesStreamProvider businessesStreamProvider;
// The current business every screen keys its data on: the selected one while it is in
// the list, else the first listed. None while the list first loads or loads for a new
// database, when it failed, and when there is no business. Auto-disposed.
extern const EffectiveBusinessIdProvider effectiveBusinessIdProvider;
// The listed business with the effective id, or none. Auto-disposed.
extern const EffectiveBusinessProvider effectiveBusinessProvider;
