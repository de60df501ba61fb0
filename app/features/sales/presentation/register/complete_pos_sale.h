#pragma once

#include <QFuture>

#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"

class QWidget;

// The checkout road of one sale: stock pre-check when the business blocks sales out of
// stock (one job of saleCompletionServiceProvider), the payment dialog, then the sale with
// its read-back (one job), the cart is emptied and the receipt sheet opens with the receipt
// of the sale as stored. Never fails: every failure ends in a notice on the register, shown only
// while the register is still on screen. The cart is emptied as soon as the sale is stored, so a
// failure after that (reading the sale back, the receipt) cannot lead to storing it twice.
QFuture<void> completePosSale(QWidget* registerView, ProviderContainer& container,
                              const BusinessEntity& business);
