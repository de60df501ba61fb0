#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/providers/user_data_generation_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/business/domain/entities/business_entity.h"

// The business chosen by the user (PIN login, the dashboard's switcher, onboarding, the
// add-business screen; the device wipe clears it). Starts as none on every run; nothing
// saves or restores it. Any text is taken, whether or not a business has that id.
class SelectedBusinessId : public Notifier<std::optional<QString>> {
public:
    // Starts afresh (none) when the device wipe renews the user data.
    std::optional<QString> build(Ref& ref) override {
        ref.watch(userDataGenerationProvider);
        return std::nullopt;
    }
    void set(std::optional<QString> id) { setState(std::move(id)); }
};

// Every business in storage order, live. Auto-disposed. A new business repository (a new
// database) starts it afresh, without the old database's list; an invalidation of this
// provider keeps the last list while reloading.
class BusinessesStreamProvider : public StreamProvider<std::vector<BusinessEntity>> {
public:
    BusinessesStreamProvider();
    std::shared_ptr<ProviderElementBase> createElement(ProviderContainer& c) const override;
};

using SelectedBusinessIdProvider = NotifierProvider<SelectedBusinessId>;
using EffectiveBusinessIdProvider = Provider<std::optional<QString>>;
using EffectiveBusinessProvider = Provider<std::optional<BusinessEntity>>;

extern const BusinessesStreamProvider businessesStreamProvider;
extern const SelectedBusinessIdProvider selectedBusinessIdProvider;
// The current business every screen keys its data on: the selected one while it is in
// the list, else the first listed. None while the list first loads or loads for a new
// database, when it failed, and when there is no business. Auto-disposed.
extern const EffectiveBusinessIdProvider effectiveBusinessIdProvider;
// The listed business with the effective id, or none. Auto-disposed.
extern const EffectiveBusinessProvider effectiveBusinessProvider;
