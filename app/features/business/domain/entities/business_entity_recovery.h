#pragma once

#include "features/business/domain/entities/business_entity.h"

// The same business with recoveryCodeAcknowledgedAt set to `at` (the clock's now): written
// back once the user has confirmed keeping the recovery code.
BusinessEntity withRecoveryAcknowledged(const BusinessEntity& business, const QDateTime& at);
