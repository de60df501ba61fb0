/*
 * Builds the dialogs of a restore: one asks for a pairing code, one for a recovery code, and one
 * shows progress while the restore runs. The two code dialogs share a frame and an error line.
 * Restore stores the text in a shared optional, and the dialog's finished signal hands that
 * optional to the caller's callback, so an answer and a refusal leave by the same path. The
 * progress dialog works the other way round: Cancel and Escape only pass on a request, and the
 * caller decides when the dialog ends. All three delete themselves on closing, so a returned
 * pointer is good only until then.
 */
#include "features/business/presentation/onboarding/onboarding_restore_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/outside_tap_dismiss.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace {

constexpr int kPairingCodeMaxLength = 16;
// A recovery code of wide letters, as long as every recovery code is.
constexpr char kWideRecoveryCode[] = "MWQM-HWKN-QDMW-GHMW-D0B8D0B8D0B8D0B8D0B8D0B8D0B8D0B8";

// Pointers into one dialog, which owns the widgets as their parent; nothing here frees them.
// makeCodeDialog creates the two buttons without placing them, so that the caller can add its
// field and error line first and then call addButtons.
struct DialogParts {
    QDialog* dialog = nullptr;
    QVBoxLayout* column = nullptr;
    QPushButton* restore = nullptr;
    QPushButton* cancel = nullptr;
};

// A dialog with a title, room for a field and Cancel / Restore beneath; a tap beside it closes
// it without an answer.
DialogParts makeCodeDialog(const AppTheme& theme, QWidget* parent, const QString& objectName,
                           const QString& title, const QString& label, AppIcon icon) {
    const AppLocalizations& texts = textsFor(parent);
    DialogParts parts;
    parts.dialog = new QDialog(parent);
    parts.dialog->setObjectName(objectName);
    parts.dialog->setAttribute(Qt::WA_DeleteOnClose);
    parts.dialog->setWindowTitle(title);
    // Wide enough for a code and its hint on one line.
    parts.dialog->setMinimumWidth(420);
    parts.column = new QVBoxLayout(parts.dialog);
    parts.column->addWidget(makeLabel(theme, title, theme.textTheme.titleMedium, parts.dialog));
    auto* labelRow = new QHBoxLayout;
    auto* iconLabel = new QLabel(parts.dialog);
    iconLabel->setPixmap(appIcon(icon, theme.colorScheme.onSurfaceVariant, 20).pixmap(20, 20));
    labelRow->addWidget(iconLabel);
    labelRow->addWidget(
        makeLabel(theme, label, theme.textTheme.labelMedium, parts.dialog, Tone::muted), 1);
    parts.column->addLayout(labelRow);
    parts.cancel = new QPushButton(buttonLabel(texts.cancel()), parts.dialog);
    // Both button names build on the dialog's own: "joinCodeDialog" gives "joinCodeDialogCancel"
    // and "joinCodeDialogRestore".
    parts.cancel->setObjectName(objectName + QStringLiteral("Cancel"));
    parts.restore = new QPushButton(buttonLabel(texts.restore()), parts.dialog);
    parts.restore->setObjectName(objectName + QStringLiteral("Restore"));
    // Enter in the code field restores, as the button does.
    parts.restore->setDefault(true);
    return parts;
}

// Comes last, as the column stacks in the order of the calls: title, label, field, error, buttons.
void addButtons(const AppTheme& theme, const DialogParts& parts) {
    parts.column->addLayout(makeDialogActions(theme, parts.cancel, parts.restore));
}

// The message beneath a code field, hidden until there is one.
QLabel* addErrorLine(const AppTheme& theme, const DialogParts& parts, const QString& objectName,
                     const QString& error) {
    // Made even without an error and merely hidden, since askRecoveryCode uses the same label
    // later for a blank field.
    QLabel* label = makeLabel(theme, error, theme.textTheme.bodySmall, parts.dialog, Tone::error);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setVisible(!error.isEmpty());
    parts.column->addWidget(label);
    return label;
}

}  // namespace

// Compares with the ASCII ranges, so accented letters and Arabic digits are dropped too; upper and
// lower case stay as typed. Filtering a filtered text changes nothing, and the pairing field's
// change handler needs that in order to stop.
QString filterPairingCodeInput(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (letter || digit) kept += c;
    }
    // Cut after filtering, so separators use up none of the 16: "ABCD-EFGH-IJKL-MNOP" has 19
    // characters and keeps all its letters.
    return kept.left(kPairingCodeMaxLength);
}

QDialog* askPairingCode(const AppTheme& theme, QWidget* parent,
                        std::function<void(std::optional<QString>)> answer,
                        const CodeRetry& retry) {
    const AppLocalizations& texts = textsFor(parent);
    const DialogParts parts =
        makeCodeDialog(theme, parent, QStringLiteral("joinCodeDialog"),
                       texts.joinExistingBusiness(), texts.pairingCode(), AppIcon::qrCodeScanner);
    auto* field = new QLineEdit(parts.dialog);
    field->setObjectName(QStringLiteral("joinCodeField"));
    field->setPlaceholderText(texts.pairingCodeExample());
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase);
    // Typed and pasted text alike: the filter runs on every change, keeping the caret where
    // the kept characters end.
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        const QString kept = filterPairingCodeInput(text);
        // The setText below emits textChanged again; the second pass finds nothing to drop and
        // returns here, which ends the recursion.
        if (kept == text) return;
        // Counts the kept characters before the caret. In "AB-CD" with the caret at 3, "AB-"
        // filters to "AB", so the caret goes to 2, between B and C. It has to be read before
        // setText, which moves the caret to the end.
        const int caret = int(filterPairingCodeInput(text.left(field->cursorPosition())).size());
        field->setText(kept);
        field->setCursorPosition(std::min(caret, int(kept.size())));
    });
    parts.column->addWidget(field);
    // The filter is connected already, so a retried code passes through it as typed text does.
    field->setText(retry.code);
    QLabel* error = addErrorLine(theme, parts, QStringLiteral("joinCodeError"), retry.error);
    // Set after the code, so that only a change the person makes takes the message away.
    QObject::connect(field, &QLineEdit::textChanged, error, [error] { error->hide(); });
    addButtons(theme, parts);

    // Stays empty unless Restore writes to it, which is how the other ways out answer none.
    // Shared, because the handlers outlive this function.
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(parts.restore, &QPushButton::clicked, parts.dialog,
                     [dialog = parts.dialog, field, result] {
                         *result = field->text().trimmed();
                         dialog->accept();
                     });
    QObject::connect(parts.cancel, &QPushButton::clicked, parts.dialog, &QDialog::reject);
    // Follows accept and reject alike, so Cancel needs no answer of its own. `answer` is called
    // unchecked and must not be an empty function.
    QObject::connect(parts.dialog, &QDialog::finished, parts.dialog,
                     [result, answer = std::move(answer)](int) { answer(*result); });
    showDismissibleDialog(parts.dialog);
    field->setFocus();
    return parts.dialog;
}

QDialog* askRecoveryCode(const AppTheme& theme, QWidget* parent,
                         std::function<void(std::optional<QString>)> answer,
                         const CodeRetry& retry) {
    const AppLocalizations& texts = textsFor(parent);
    const DialogParts parts = makeCodeDialog(theme, parent, QStringLiteral("recoveryCodeDialog"),
                                             texts.recoveryRestoreDialogTitle(),
                                             texts.recoveryCodeFieldLabel(), AppIcon::key);
    auto* field = new QPlainTextEdit(parts.dialog);
    field->setObjectName(QStringLiteral("recoveryCodeField"));
    field->setPlaceholderText(texts.recoveryCodePasteHint());
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase);
    // Tab moves on to the next control instead of putting a tab character into the code.
    field->setTabChangesFocus(true);
    // A whole code on one line: a code broken at a hyphen reads as two codes. The field is
    // wide enough for a code of wide letters; a longer paste scrolls sideways.
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Applies the style before the dialog is first shown, so that the metrics below measure the
    // font the field will really use.
    field->ensurePolished();
    // The sample's width, the document margin and frame on both sides, the cursor and 2 spare
    // pixels. A sample 400 wide with a margin of 4, a frame of 1 and a cursor of 1 gives 400 + 8 +
    // 2 + 1 + 2 = 413.
    const int codeWidth = field->fontMetrics().horizontalAdvance(kWideRecoveryCode) +
                          int(2 * field->document()->documentMargin()) + 2 * field->frameWidth() +
                          field->cursorWidth() + 2;
    // Can only widen the dialog: a codeWidth of 413 asks for 437 and wins over the 420 set before,
    // while one of 390 asks for 414 and changes nothing.
    parts.dialog->setMinimumWidth(std::max(parts.dialog->minimumWidth(), codeWidth + 24));
    const int line = field->fontMetrics().lineSpacing();
    // Two to four lines of text plus 16: a line spacing of 18 gives 52 to 88 pixels.
    field->setMinimumHeight(line * 2 + 16);
    field->setMaximumHeight(line * 4 + 16);
    parts.column->addWidget(field);
    // Filled in before textChanged is connected below, or the old code would hide the very error
    // that came with it.
    field->setPlainText(retry.code);
    QLabel* error = addErrorLine(theme, parts, QStringLiteral("recoveryCodeError"), retry.error);
    addButtons(theme, parts);

    QObject::connect(field, &QPlainTextEdit::textChanged, error, [error] {
        if (!error->isHidden()) error->hide();
    });
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(parts.restore, &QPushButton::clicked, parts.dialog,
                     [dialog = parts.dialog, field, error, result] {
                         // Trims the ends only; hyphens, spaces and line breaks inside the code
                         // reach the caller as they are.
                         const QString code = field->toPlainText().trimmed();
                         // Returns before accept(), so finished is not emitted and the caller
                         // hears nothing until there is a code or the dialog is given up.
                         if (code.isEmpty()) {
                             error->setText(textsFor(dialog).enterRecoveryCode());
                             error->show();
                             return;
                         }
                         *result = code;
                         dialog->accept();
                     });
    QObject::connect(parts.cancel, &QPushButton::clicked, parts.dialog, &QDialog::reject);
    QObject::connect(parts.dialog, &QDialog::finished, parts.dialog,
                     [result, answer = std::move(answer)](int) { answer(*result); });
    showDismissibleDialog(parts.dialog);
    field->setFocus();
    return parts.dialog;
}

namespace {

// Escape asks the restore to end instead of closing the dialog at once.
class RestoreProgressDialog : public QDialog {
public:
    RestoreProgressDialog(QWidget* parent, std::function<void()> cancel)
        : QDialog(parent), cancel_(std::move(cancel)) {}
    // The button and Escape both arrive here, and only the first call gets past the check. The
    // function is moved to a local before it runs, so it stays alive even if it destroys this
    // dialog, and no member is touched after the call.
    void requestCancel() {
        if (!cancel_) return;
        const std::function<void()> cancel = std::move(cancel_);
        // A moved-from std::function may hold anything, so it is emptied by hand; the check above
        // relies on it, also for a request made from within the callback.
        cancel_ = nullptr;
        cancel();
    }
    // Leaves out QDialog::reject(), so the dialog stays open. A plain close() of the visible
    // dialog also comes through here, so ending it takes accept() or done().
    void reject() override { requestCancel(); }

private:
    // Empty once a cancel was requested, or from the start if the caller gave none.
    std::function<void()> cancel_;
};

}  // namespace

QDialog* showRestoreProgress(const AppTheme& theme, QWidget* parent, const QString& title,
                             std::function<void()> cancel) {
    const AppLocalizations& texts = textsFor(parent);
    auto* dialog = new RestoreProgressDialog(parent, std::move(cancel));
    dialog->setObjectName(QStringLiteral("restoreProgressDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(360);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(makeLabel(theme, title, theme.textTheme.titleMedium, dialog));
    QLabel* status =
        makeLabel(theme, texts.connecting(), theme.textTheme.bodyMedium, dialog, Tone::muted);
    status->setObjectName(QStringLiteral("restoreProgressStatus"));
    column->addWidget(status);
    auto* cancelButton = new QPushButton(buttonLabel(texts.cancel()), dialog);
    cancelButton->setObjectName(QStringLiteral("restoreProgressDialogCancel"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancelButton);
    column->addLayout(row);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, [dialog, cancelButton] {
        // Disabled before the request, as the callback may end the dialog and the button with it.
        // Escape does not disable the button, but a click after it finds cancel_ empty and calls
        // nothing.
        cancelButton->setEnabled(false);
        dialog->requestCancel();
    });
    // Set before show(), since a visible window takes on a new modality only after being hidden
    // and shown again.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    dialog->raise();
    return dialog;
}

// Finds the label by the object name given in showRestoreProgress, so the two strings must stay
// the same. A null dialog, or one without that label, is quietly ignored; a pointer to a dialog
// already deleted is not caught by the check.
void setRestoreProgressStatus(QDialog* progress, const QString& status) {
    if (progress == nullptr) return;
    if (auto* label = progress->findChild<QLabel*>(QStringLiteral("restoreProgressStatus")))
        label->setText(status);
}
