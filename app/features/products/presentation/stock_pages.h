#pragma once

#include "core/state/provider_container.h"
#include "features/products/domain/entities/product_entity.h"

class QWidget;

// The stock screens the catalogue opens, each pushed as a full page over `from`'s window.
// They are plain pages naming the screen until the screens themselves exist.
void openStockAdjustmentScreen(QWidget* from, ProviderContainer& container);
void openProductStockHistoryScreen(QWidget* from, ProviderContainer& container,
                                   const ProductEntity& product);
