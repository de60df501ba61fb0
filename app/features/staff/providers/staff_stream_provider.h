#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/staff/domain/entities/staff_entity.h"

// The active staff accounts of a business (key: business id), by display name.
using StaffForBusinessProvider = StreamProvider<std::vector<StaffEntity>>;
using StaffForBusinessFamily = ProviderFamily<StaffForBusinessProvider>;
extern const StaffForBusinessFamily staffForBusinessProvider;
