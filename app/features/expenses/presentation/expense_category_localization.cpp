/*
 * Maps a stored category name to its translated label by testing it against the fixed names in
 * turn, so text typed by a user falls through to the end and is shown as it was written.
 */
#include "features/expenses/presentation/expense_category_localization.h"

#include "l10n/app_localizations.h"

QString localizedExpenseCategory(const AppLocalizations& texts, const QString& name) {
    // Each index is tied to its place in the array: reordering expenseCategoryNames without these
    // lines would give categories the wrong labels.
    if (name == expenseCategoryNames[0]) return texts.expenseCategoryRent();
    if (name == expenseCategoryNames[1]) return texts.expenseCategoryUtilities();
    if (name == expenseCategoryNames[2]) return texts.expenseCategorySalaries();
    if (name == expenseCategoryNames[3]) return texts.expenseCategoryInventorySupplies();
    if (name == expenseCategoryNames[4]) return texts.expenseCategoryTransport();
    if (name == expenseCategoryNames[5]) return texts.expenseCategoryMarketing();
    if (name == expenseCategoryNames[6]) return texts.expenseCategoryMaintenance();
    if (name == expenseCategoryNames[7]) return texts.expenseCategoryOther();
    return name;
}
