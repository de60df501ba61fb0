#pragma once

#include <QWidget>

#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/sale_entity.h"

// Where the sale detail adds items to an open order. The restaurant screens bring the real
// page; until then this one only names itself and never adds anything. A page that adds items
// emits itemsAdded before it closes, and the detail then reloads.
class AddOrderItemsPage : public QWidget {
    Q_OBJECT

public:
    AddOrderItemsPage(ProviderContainer& container, BusinessEntity business, SaleEntity order,
                      QWidget* parent = nullptr);

signals:
    void itemsAdded();
};
