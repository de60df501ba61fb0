#include "features/sales/presentation/register/amount_input_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/utils/when_finished.h"
#include "features/sales/domain/cart/amount_text.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"

AmountInputDialog::AmountInputDialog(const QString& title, double initialAmount, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("amountInputDialog"));
    setWindowTitle(title);
    setModal(true);
    const AppLocalizations& t = registerTexts(parent);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeLabel(title, registerTextTheme().titleLarge, this, QColor()));
    layout->addWidget(makeLabel(t.amount(), registerTextTheme().labelMedium, this, QColor()));
    field_ = new QLineEdit(initialAmountText(initialAmount), this);
    field_->setObjectName(QStringLiteral("amountField"));
    field_->setAccessibleName(t.amount());
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString kept = filterAmountText(text);
        if (kept != text) {
            const int cursor = std::min<int>(field_->cursorPosition(), int(kept.size()));
            field_->setText(kept);
            field_->setCursorPosition(cursor);
        }
    });
    connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
    layout->addWidget(field_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(t.cancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("amountCancelButton"));
    QPushButton* ok = buttons->addButton(t.ok(), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("amountOkButton"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    field_->setFocus();
}

double AmountInputDialog::value() const { return parseAmountText(field_->text()); }

QFuture<std::optional<double>> showAmountDialog(QWidget* context, const QString& title,
                                                double initialAmount) {
    auto promise = std::make_shared<QPromise<std::optional<double>>>();
    promise->start();
    QFuture<std::optional<double>> future = promise->future();
    auto* dialog =
        new AmountInputDialog(title, initialAmount, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int code) {
        promise->addResult(code == QDialog::Accepted ? std::optional<double>(dialog->value())
                                                     : std::nullopt);
        promise->finish();
    });
    dialog->open();
    dialog->field()->setFocus();
    return future;
}

void editCartAmountDialog(QWidget* context, std::function<void(double)> action,
                          const QString& title, double initialAmount) {
    QPointer<QWidget> guard(context);
    whenFinished(showAmountDialog(context, title, initialAmount), context,
                 [guard, action](QFuture<std::optional<double>> done) {
                     const std::optional<double> amount = done.result();
                     if (amount && guard) action(*amount);
                 });
}
