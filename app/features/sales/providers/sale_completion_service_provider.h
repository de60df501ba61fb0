#pragma once

#include <memory>

#include "core/state/provider.h"
#include "features/sales/domain/services/sale_completion_service.h"

// One service per database instance, like the sales repository: it watches databaseProvider
// and appConfigProvider, so after the device wipe the next read builds one over the new
// database. The kitchen flag is off in this build.
using SaleCompletionServiceProvider = Provider<std::shared_ptr<SaleCompletionService>>;
extern const SaleCompletionServiceProvider saleCompletionServiceProvider;
