#pragma once

#include <QFuture>

#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"

class QWidget;

// The restaurant register's checkout: the table is chosen in the picker (the business's
// default tables made first), the stock checked when the business blocks sales out of stock,
// and the cart stored as a new open order for the kitchen, without payment. The cart is
// emptied only once the order is stored; every earlier stop leaves it as it was. Never
// fails: every outcome is a notice on the register while it is still on screen.
QFuture<void> submitOpenRestaurantOrder(QWidget* registerView, ProviderContainer& container,
                                        const BusinessEntity& business);
