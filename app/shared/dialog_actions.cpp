/*
 * Builds the row that holds a dialog's two buttons; the themed overload calls the plain one and
 * then recolours a destructive main action.
 */
#include "shared/dialog_actions.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

QHBoxLayout* makeDialogActions(QPushButton* secondary, QPushButton* primary) {
    // The row has no parent yet, so the caller must add it to a layout that takes it over.
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    setButtonVariant(secondary, AppButtonVariant::outlined);
    row->addWidget(secondary);
    setButtonVariant(primary, AppButtonVariant::filled);
    row->addWidget(primary);
    return row;
}

QHBoxLayout* makeDialogActions(const AppTheme& theme, QPushButton* secondary, QPushButton* primary,
                               DialogActionKind kind) {
    QHBoxLayout* row = makeDialogActions(secondary, primary);
    if (kind == DialogActionKind::destructive) {
        // %1 stands twice in the sheet, so background and border share the error colour.
        primary->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border-color: %1; }")
                .arg(theme.colorScheme.error.name(), theme.colorScheme.onError.name()));
    }
    return row;
}
