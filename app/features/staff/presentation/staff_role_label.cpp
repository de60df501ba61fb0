/*
 * Maps a staff role to its caption in the given language; a value that matches none of the five
 * named roles leaves the switch and reads as cashier.
 */
#include "features/staff/presentation/staff_role_label.h"

#include "l10n/app_localizations.h"

QString staffRoleLabel(const AppLocalizations& texts, StaffRole role) {
    switch (role) {
        case StaffRole::admin:
            return texts.administrator();
        case StaffRole::manager:
            return texts.manager();
        case StaffRole::cashier:
            return texts.cashier();
        case StaffRole::waiter:
            return texts.waiterRole();
        case StaffRole::kitchen:
            return texts.kitchenRole();
    }
    return texts.cashier();
}
