#pragma once

#include <functional>

#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/sale_entity.h"

class ProviderContainer;
class QWidget;

// The screens of other features that the sale detail opens. Whoever builds a screen that
// leads to the detail hands them in; without an add-items screen the detail offers no
// "Add items".
struct SaleDetailScreens {
    // Opens the add-items screen over the window of `from` for the open order `sale`;
    // `onClosed` runs once it has closed, with true after it added items.
    std::function<void(QWidget* from, ProviderContainer& container, const BusinessEntity& business,
                       const SaleEntity& sale, std::function<void(bool)> onClosed)>
        addItems;
};
