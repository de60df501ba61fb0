/*
 * Checks the order and look of the buttons in the confirmation dialog, plain and destructive, and
 * in the amount dialog. Both go through one helper that finds the two buttons by object name and
 * compares their variant, position and style sheet.
 */
#include "shared/dialog_actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include "features/sales/presentation/register/amount_input_dialog.h"
#include "l10n/app_localizations.h"
#include "shared/confirm_dialog.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/apply_app_theme.h"

// Every shared dialog shows its actions one way: Cancel outlined and first, the main action
// filled and last at the end side, in the error colour when it is destructive.
namespace {

// Reads the variant from a dynamic property; a button without one gives an empty string and fails
// the comparison.
QString variantOf(const QWidget* button) {
    return button->property(kAppVariantProperty).toString();
}

void expectHierarchy(QDialog* dialog, const char* secondary, const char* primary,
                     bool destructive) {
    dialog->resize(420, dialog->sizeHint().height());
    // Lets the layout place the buttons first, since their x positions are compared below.
    QApplication::processEvents();
    auto* cancel = dialog->findChild<QPushButton*>(QString::fromLatin1(secondary));
    auto* main = dialog->findChild<QPushButton*>(QString::fromLatin1(primary));
    // A failed ASSERT leaves this helper only; the calling test goes on with its next dialog.
    ASSERT_TRUE(cancel && main);
    EXPECT_EQ(variantOf(cancel), "outlined");
    EXPECT_EQ(variantOf(main), "filled");
    EXPECT_LT(cancel->x(), main->x()) << "the main action comes last";
    // Works both ways: the error colour must be there when destructive and absent when not.
    EXPECT_EQ(main->styleSheet().contains(AppTheme::light().colorScheme.error.name()), destructive);
}

TEST(DialogActions, ConfirmationsAndTheAmountDialogShareOneHierarchy) {
    applyAppTheme(AppTheme::light());
    QWidget window;
    window.resize(800, 600);
    window.show();
    for (bool destructive : {false, true}) {
        ConfirmRequest request;
        request.title = QStringLiteral("Delete customer?");
        request.cancelLabel = QStringLiteral("Cancel");
        request.confirmLabel = QStringLiteral("Delete");
        request.destructive = destructive;
        // Returns while the dialog is still open, so it can be inspected here and is closed by
        // reject() below.
        QDialog* confirm = askToConfirm(&window, AppTheme::light(), request, [](bool) {});
        expectHierarchy(confirm, "confirmCancelButton", "confirmAcceptButton", destructive);
        confirm->reject();
    }
    // Declared after its parent window, so it is destroyed first and the window does not try to
    // delete an object on the stack.
    AmountInputDialog amount(AppTheme::light(), &AppLocalizations::discount, 0, &window);
    amount.show();
    expectHierarchy(&amount, "amountCancelButton", "amountOkButton", false);
}

}  // namespace
