#pragma once

#include <memory>

#include "core/state/provider.h"
#include "features/products/domain/repositories/product_stock_journal.h"

// The stock journal of the live database. Declared by the catalogue and defined by the
// inventory feature (next to its repository provider, which it follows).
using ProductStockJournalProvider = Provider<std::shared_ptr<ProductStockJournal>>;
extern const ProductStockJournalProvider productStockJournalProvider;
