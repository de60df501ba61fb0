/*
 * Builds a form with one text field and two buttons, and wraps it in a call that reports the
 * outcome to a callback. OK and Enter both go through submit, which stores the trimmed name before
 * it accepts. The dialog's finished signal then turns the result code into that name, or into
 * nothing when the dialog was rejected.
 */
#include "features/payments/presentation/payment_method_name_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/diagnostics/crash_logger.h"
#include "l10n/app_localizations.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

PaymentMethodNameDialog::PaymentMethodNameDialog(const AppTheme& theme, const QString& title,
                                                 const QString& initial, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("paymentMethodNameDialog"));
    setWindowTitle(title);
    const AppLocalizations& texts = textsFor(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = makeLabel(theme, title, theme.textTheme.titleLarge, this);
    heading->setFont(fontOf(theme.textTheme.titleLarge, true));
    column->addWidget(heading);
    column->addWidget(makeLabel(theme, texts.name(), theme.textTheme.bodySmall, this, Tone::muted));
    field_ = new QLineEdit(initial, this);
    field_->setObjectName(QStringLiteral("paymentMethodNameField"));
    field_->setPlaceholderText(texts.paymentMethodNameHint());
    field_->setMinimumWidth(320);
    column->addWidget(field_);
    cancel_ = new QPushButton(buttonLabel(texts.cancel()), this);
    cancel_->setObjectName(QStringLiteral("paymentMethodNameCancel"));
    // Enter in the field submits (below); as the dialog's first button Cancel would otherwise
    // be its default and take the same Enter, closing the dialog on an empty name.
    cancel_->setAutoDefault(false);
    ok_ = new QPushButton(buttonLabel(texts.ok()), this);
    ok_->setObjectName(QStringLiteral("paymentMethodNameOk"));
    // Off here too: the field already reports Enter, and a default OK button could be clicked by
    // the dialog for the same key press, running submit twice.
    ok_->setAutoDefault(false);
    column->addLayout(makeDialogActions(cancel_, ok_));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, [this] { submit(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    field_->setFocus();
}

void PaymentMethodNameDialog::submit() {
    const QString name = field_->text().trimmed();
    // A blank name leaves the dialog open and name_ unset, with no message.
    if (name.isEmpty()) return;
    // Set before accept, which emits finished and so runs the answer that reads it.
    name_ = name;
    accept();
}

PaymentMethodNameDialog* askPaymentMethodName(const AppTheme& theme, QWidget* parent,
                                              const QString& title, const QString& initial,
                                              std::function<void(std::optional<QString>)> answer) {
    auto* dialog = new PaymentMethodNameDialog(theme, title, initial, parent);
    // The dialog deletes itself after closing, so the pointer returned below must not be used past
    // that point unless it is guarded.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int code) {
                         // The answer runs inside a Qt signal, and an exception must not travel
                         // through Qt's event handling; whatever it throws is logged here and goes
                         // no further.
                         try {
                             answer(code == QDialog::Accepted ? dialog->name() : std::nullopt);
                         } catch (...) {
                             CrashLogger::recordError(std::current_exception(), QString(),
                                                      QStringLiteral("Payment method name"));
                         }
                     });
    dialog->open();
    return dialog;
}
