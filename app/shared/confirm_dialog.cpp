/*
 * Builds a question dialog, shows it without blocking and passes the outcome to a callback. Both
 * buttons only close the dialog with a result code; the single handler on finished turns that code
 * into the answer, so other ways of closing need no handling of their own.
 */
#include "shared/confirm_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/diagnostics/crash_logger.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/outside_tap_dismiss.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

QDialog* askToConfirm(QWidget* parent, const AppTheme& theme, const ConfirmRequest& request,
                      std::function<void(bool)> answer) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    // The returned pointer dangles once the dialog has closed, so a caller that keeps it should
    // hold a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(request.title);
    dialog->setMaximumWidth(460);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* title = makeLabel(theme, request.title, theme.textTheme.titleLarge, dialog);
    title->setObjectName(QStringLiteral("confirmTitle"));
    title->setFont(fontOf(theme.textTheme.titleLarge, true));
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = makeLabel(theme, request.text, theme.textTheme.bodyMedium, dialog, Tone::muted);
    text->setObjectName(QStringLiteral("confirmText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* cancel = new QPushButton(buttonLabel(request.cancelLabel), dialog);
    cancel->setObjectName(QStringLiteral("confirmCancelButton"));
    auto* confirm = new QPushButton(buttonLabel(request.confirmLabel), dialog);
    confirm->setObjectName(QStringLiteral("confirmAcceptButton"));
    column->addLayout(makeDialogActions(
        theme, cancel, confirm,
        request.destructive ? DialogActionKind::destructive : DialogActionKind::normal));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // The callback is moved into the connection and lives as long as the dialog, so whatever it
    // captures by reference must last until the answer.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer = std::move(answer)](int code) {
        try {
            answer(code == QDialog::Accepted);
        } catch (...) {
            // An exception must not travel out through Qt's signal delivery, so a failing callback
            // is logged here and the dialog still finishes closing.
            CrashLogger::recordError(std::current_exception(), QString(),
                                     QStringLiteral("Confirmation"));
        }
    });
    if (request.closesOnOutsideTap) {
        showDismissibleDialog(dialog);
    } else {
        // Unlike exec(), open() returns at once, so the caller goes on before there is an answer.
        dialog->open();
    }
    return dialog;
}
