/*
 * Asks for one amount in a small dialog and hands the answer on without blocking.
 * AmountInputDialog filters the field while the user types and reads it as a number only when
 * asked. showAmountDialog opens the dialog and returns a future that is fulfilled when the dialog
 * finishes, and editCartAmountDialog waits for that future and passes an entered amount to its
 * action.
 */
#include "features/sales/presentation/register/amount_input_dialog.h"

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
#include "shared/dialog_actions.h"
#include "shared/layout_start_text.h"
#include "shared/outside_tap_dismiss.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme.h"

AmountInputDialog::AmountInputDialog(const AppTheme& theme, AmountDialogTitle title,
                                     double initialAmount, QWidget* parent)
    : QDialog(parent), title_(title) {
    setObjectName(QStringLiteral("amountInputDialog"));
    auto* layout = new QVBoxLayout(this);
    heading_ = makeLabel(QString(), theme.textTheme.titleLarge, this, QColor());
    alignByLayoutDirection(heading_);
    layout->addWidget(heading_);
    caption_ = makeLabel(QString(), theme.textTheme.labelMedium, this, QColor());
    alignByLayoutDirection(caption_);
    layout->addWidget(caption_);
    field_ = new QLineEdit(initialAmountText(initialAmount), this);
    field_->setObjectName(QStringLiteral("amountField"));
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Setting the filtered text raises textChanged again; that second run finds nothing to drop,
    // which ends the loop.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString kept = filterAmountText(text);
        if (kept != text) {
            // Read before setText, which moves the cursor to the end, and held within the shorter
            // text: after "12x" the cursor is at 3, the kept "12" has two characters, so it goes
            // to 2.
            const int cursor = std::min<int>(field_->cursorPosition(), int(kept.size()));
            field_->setText(kept);
            field_->setCursorPosition(cursor);
        }
    });
    connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
    layout->addWidget(field_);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("amountCancelButton"));
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("amountOkButton"));
    // Enter in the field already accepts through returnPressed. Left as auto-default buttons, one
    // of the two would be clicked by the same key press, and that could be Cancel.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(makeDialogActions(theme, cancel_, ok_));
    setMinimumWidth(320);
    onLanguageChanged(this, [this] { retranslate(); });
    retranslate();
    field_->setFocus();
}

void AmountInputDialog::retranslate() {
    const AppLocalizations& t = registerTexts(this);
    // The title is a pointer to a catalogue method, called here on the current catalogue, so it
    // follows the language.
    const QString title = (t.*title_)();
    setWindowTitle(title);
    heading_->setText(title);
    caption_->setText(t.amount());
    field_->setAccessibleName(t.amount());
    cancel_->setText(t.cancel());
    ok_->setText(t.ok());
}

double AmountInputDialog::value() const { return parseAmountText(field_->text()); }

QFuture<std::optional<double>> showAmountDialog(const AppTheme& theme, QWidget* context,
                                                AmountDialogTitle title, double initialAmount) {
    // Shared with the finished handler, which needs the promise long after this function has
    // returned.
    auto promise = std::make_shared<QPromise<std::optional<double>>>();
    promise->start();
    QFuture<std::optional<double>> future = promise->future();
    auto* dialog =
        new AmountInputDialog(theme, title, initialAmount, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The field is read here because the dialog deletes itself after closing. A field of "12.5"
    // gives 12.5 on OK, and any result other than Accepted gives none.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int code) {
        promise->addResult(code == QDialog::Accepted ? std::optional<double>(dialog->value())
                                                     : std::nullopt);
        promise->finish();
    });
    showDismissibleDialog(dialog);
    dialog->field()->setFocus();
    return future;
}

void editCartAmountDialog(const AppTheme& theme, QWidget* context,
                          std::function<void(double)> action, AmountDialogTitle title,
                          double initialAmount) {
    // Turns null when the context is destroyed, and the action is then skipped. A null context
    // skips it too, but one that is merely hidden still gets the amount.
    QPointer<QWidget> guard(context);
    whenFinished(showAmountDialog(theme, context, title, initialAmount), context,
                 [guard, action](QFuture<std::optional<double>> done) {
                     const std::optional<double> amount = done.result();
                     if (amount && guard) action(*amount);
                 });
}
