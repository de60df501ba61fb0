/*
 * Works on a copy, so the caller's entity keeps its old acknowledgement.
 */
#include "features/business/domain/entities/business_entity_recovery.h"

BusinessEntity withRecoveryAcknowledged(const BusinessEntity& business, const QDateTime& at) {
    BusinessEntity out = business;
    out.recoveryCodeAcknowledgedAt = at;
    return out;
}
