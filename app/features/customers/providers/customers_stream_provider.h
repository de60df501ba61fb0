#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/customers/domain/entities/customer_entity.h"

// The customers of a business (key: business id): the walk-in customer first, then by name.
using CustomersForBusinessProvider = StreamProvider<std::vector<CustomerEntity>>;
using CustomersForBusinessFamily = ProviderFamily<CustomersForBusinessProvider>;
extern const CustomersForBusinessFamily customersForBusinessProvider;
