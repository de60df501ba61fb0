/*
 * Asks for the new quantity of an order item and reports it through a callback once the dialog has
 * finished. Save and "Remove line" write to one shared result before accepting, while the other
 * ways of closing leave it empty. The caller thus receives a positive quantity, 0 for removal, or
 * nothing.
 */
#include "features/sales/presentation/history/order_item_quantity_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

void askOrderItemQuantity(const AppTheme& theme, QWidget* parent, int64_t quantity,
                          bool removalAllowed, std::function<void(std::optional<int64_t>)> answer) {
    const AppLocalizations& texts = textsFor(parent);
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("orderItemQuantityDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(texts.editPlacedItem());
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(
        makeLabel(theme, texts.editPlacedItem(), theme.textTheme.titleMedium, dialog));
    column->addWidget(makeLabel(theme, texts.quantityUnitsLabel(), theme.textTheme.labelMedium,
                                dialog, Tone::muted));
    auto* field = new QLineEdit(QString::number(quantity), dialog);
    field->setObjectName(QStringLiteral("orderItemQuantityField"));
    // The pattern admits digits only, so no sign or decimal point can be typed. It also admits
    // empty text, which lets the user clear the field before typing; the empty case is caught on
    // saving.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(field);
    auto* remove = new QPushButton(buttonLabel(texts.removeLine()), dialog);
    remove->setObjectName(QStringLiteral("orderItemRemoveButton"));
    remove->setIcon(appIcon(AppIcon::deleteOutline, theme.colorScheme.error, 18));
    setButtonVariant(remove, AppButtonVariant::text);
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.error.name()));
    // This button is the only source of a 0, so disabling it keeps a removal from being answered
    // when none is allowed.
    remove->setEnabled(removalAllowed);
    column->addWidget(remove, 0, Qt::AlignLeft);
    if (!removalAllowed) {
        auto* note = makeLabel(theme, texts.lastOrderItemCannotBeRemoved(),
                               theme.textTheme.bodySmall, dialog, Tone::muted);
        note->setObjectName(QStringLiteral("orderItemLastNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    auto* cancel = new QPushButton(buttonLabel(texts.cancel()), dialog);
    auto* save = new QPushButton(buttonLabel(texts.saveChanges()), dialog);
    save->setObjectName(QStringLiteral("orderItemSaveButton"));
    column->addLayout(makeDialogActions(cancel, save));
    // Shared because the handlers that fill it and the one that reads it run after this function
    // has returned.
    auto result = std::make_shared<std::optional<int64_t>>();
    auto confirm = [dialog, field, result] {
        bool read = false;
        const qlonglong value = field->text().trimmed().toLongLong(&read);
        // Besides 0 and empty text, this stops numbers too large for 64 bits: twenty nines fail to
        // read, and the dialog stays open.
        if (!read || value <= 0) return;
        *result = int64_t(value);
        dialog->accept();
    };
    QObject::connect(save, &QPushButton::clicked, dialog, confirm);
    // Enter saves: a quantity of 0 or none leaves the dialog open, as the button does, where
    // "Remove line", the first button after the field, would take it as a removal.
    save->setDefault(true);
    // Writes the 0 directly, since confirm would refuse it.
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, result] {
        *result = 0;
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [result, answer = std::move(answer)](int) { answer(*result); });
    dialog->open();
    field->setFocus();
    // With the old quantity selected, typing replaces it: 3 becomes 5, not 35.
    field->selectAll();
}
