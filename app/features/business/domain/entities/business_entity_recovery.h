#pragma once

#include "features/business/domain/entities/business_entity.h"

// The same business with recoveryCodeAcknowledgedAt set to now (local time): written
// back once the user has confirmed keeping the recovery code.
BusinessEntity withRecoveryAcknowledged(const BusinessEntity& business);
