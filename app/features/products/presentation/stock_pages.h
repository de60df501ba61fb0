#pragma once

#include <QWidget>
#include <functional>

#include "core/state/provider_container.h"
#include "features/products/domain/entities/product_entity.h"

// The stock screens the catalogue opens belong to the inventory feature, so whoever builds
// the catalogue hands their factories in. A missing one opens a page naming the screen.
struct ProductStockScreens {
    std::function<QWidget*(ProviderContainer&, QWidget* parent)> adjustment;
    std::function<QWidget*(ProviderContainer&, QWidget* parent, const ProductEntity&)> history;
};

// Each is pushed as a full page over `from`'s window.
void openStockAdjustmentScreen(QWidget* from, ProviderContainer& container,
                               const ProductStockScreens& screens);
void openProductStockHistoryScreen(QWidget* from, ProviderContainer& container,
                                   const ProductStockScreens& screens,
                                   const ProductEntity& product);
