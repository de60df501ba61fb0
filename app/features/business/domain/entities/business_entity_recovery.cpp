#include "features/business/domain/entities/business_entity_recovery.h"

BusinessEntity withRecoveryAcknowledged(const BusinessEntity& business) {
    BusinessEntity out = business;
    out.recoveryCodeAcknowledgedAt = QDateTime::currentDateTime();
    return out;
}
