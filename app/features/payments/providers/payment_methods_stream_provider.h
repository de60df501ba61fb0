#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/payments/domain/entities/payment_method_entity.h"

// The active payment methods of a business (key: business id), by sort order.
using ActivePaymentMethodsForBusinessProvider = StreamProvider<std::vector<PaymentMethodEntity>>;
using ActivePaymentMethodsForBusinessFamily =
    ProviderFamily<ActivePaymentMethodsForBusinessProvider>;
extern const ActivePaymentMethodsForBusinessFamily activePaymentMethodsForBusinessProvider;
