/*
 * Chooses between the localized walk-in label and the stored name, by the isWalkIn flag alone.
 */
#include "features/customers/domain/customer_display_name.h"

#include "features/customers/domain/entities/customer_entity.h"
#include "l10n/app_localizations.h"

QString customerDisplayName(const AppLocalizations& texts, const CustomerEntity& customer) {
    return customer.isWalkIn ? texts.walkInCustomer() : customer.name;
}
