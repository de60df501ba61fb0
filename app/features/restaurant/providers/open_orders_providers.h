#pragma once

#include <memory>
#include <vector>

#include "core/state/provider.h"
#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/restaurant/domain/open_order_summary.h"
#include "features/restaurant/domain/open_orders_repository.h"

// One repository per database instance (it watches databaseProvider). Kept alive.
using OpenOrdersRepositoryProvider = Provider<std::shared_ptr<OpenOrdersRepository>>;
extern const OpenOrdersRepositoryProvider openOrdersRepositoryProvider;

// Keyed by business id: its open orders, newest first.
using OpenOrdersProvider = StreamProvider<std::vector<OpenOrderSummary>>;
using OpenOrdersFamily = ProviderFamily<OpenOrdersProvider>;
extern const OpenOrdersFamily openOrdersProvider;
