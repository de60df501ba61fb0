/*
 * Shows a recovery code in a dialog with a single way out and turns the outcome into a future. The
 * constructor stacks the title, a scroll area holding the text and the code, and the buttons;
 * showEvent then fits the scroll area's height to the width the dialog really got.
 * showRecoveryCodeDialog opens it without blocking the caller and completes a shared promise from
 * whichever comes first, the accepted signal or the dialog's destruction.
 */
#include "features/business/presentation/recovery_code_dialog.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/state/provider_container.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Used for the layout margins, for the minimum width and again in showEvent, so the three
// calculations stay in step.
constexpr int kSideMargin = 24;
// Beyond this height the text and the code scroll.
constexpr int kMostContentHeight = 320;

}  // namespace

RecoveryCodeDialog::RecoveryCodeDialog(ProviderContainer& container, const QString& code,
                                       QWidget* parent)
    : QDialog(parent), container_(container), code_(code) {
    const AppTheme theme = container.read(appThemeProvider);
    setObjectName(QStringLiteral("recoveryCodeDialog"));
    // Blocks input to the parent window only; other top-level windows of the application stay
    // usable.
    setWindowModality(Qt::WindowModal);
    // No close button in the title bar where the window manager honours it.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~Qt::WindowCloseButtonHint);
    const AppLocalizations& t = textsFor(parent != nullptr ? parent : this);
    setWindowTitle(t.recoveryCodeDialogTitle());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSideMargin, 24, kSideMargin, 16);
    column->setSpacing(12);
    auto* title = makeLabel(theme, t.recoveryCodeDialogTitle(), theme.textTheme.titleLarge, this);
    title->setObjectName(QStringLiteral("recoveryCodeTitle"));
    title->setFont(fontOf(theme.textTheme.titleLarge, true));
    title->setWordWrap(true);
    column->addWidget(title);

    auto* scroll = scroll_ = new QScrollArea(this);
    // The content follows the viewport's width, which is what makes the body text wrap instead of
    // being cut off on the right.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content scrolls down only: the dialog is as wide as the code's one line.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    auto* body = makeLabel(theme, t.recoveryCodeDialogBody(), theme.textTheme.bodyMedium, content,
                           Tone::muted);
    body->setObjectName(QStringLiteral("recoveryCodeBody"));
    body->setWordWrap(true);
    inner->addWidget(body);
    inner->addSpacing(16);
    auto* shown = makeLabel(theme, code, theme.textTheme.titleMedium, content);
    shown->setObjectName(QStringLiteral("recoveryCodeText"));
    QFont font = fontOf(theme.textTheme.titleMedium);
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    shown->setFont(font);
    shown->setAlignment(Qt::AlignCenter);
    // One line: a code broken at a hyphen reads as two codes; the dialog is wide enough.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Measured with the very font set on the label, weight and letter spacing included, plus 8
    // pixels of slack. A code 500 wide gives 508 + 48 = 556 as the minimum width; one 300 wide
    // gives 356, so the floor of 440 applies.
    const int codeWidth = QFontMetrics(font).horizontalAdvance(code) + 8;
    setMinimumWidth(std::max(440, codeWidth + kSideMargin * 2));
    // The maximum may not fall below the minimum: a code 600 wide needs 656, and both limits then
    // become 656, which fixes the width.
    setMaximumWidth(std::max(560, minimumWidth()));
    inner->addWidget(shown);
    // Spare height collects below the code, so the text and the code stay together at the top.
    inner->addStretch(1);
    scroll->setWidget(content);
    // Only the scroll area stretches; the title and the buttons lie outside it and stay in view
    // while the text scrolls.
    column->addWidget(scroll, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    copy_ = new QPushButton(buttonLabel(t.copy()), this);
    copy_->setObjectName(QStringLiteral("recoveryCodeCopy"));
    // Push buttons in a dialog are auto-default unless told otherwise, and QDialog would let Enter
    // press one of them. Both buttons opt out, so a stray Enter does not confirm the code as
    // saved.
    copy_->setAutoDefault(false);
    setButtonVariant(copy_, AppButtonVariant::text);
    row->addWidget(copy_);
    confirm_ = new QPushButton(buttonLabel(t.recoveryCodeConfirmSaved()), this);
    confirm_->setObjectName(QStringLiteral("recoveryCodeConfirm"));
    confirm_->setAutoDefault(false);
    setButtonVariant(confirm_, AppButtonVariant::filled);
    row->addWidget(confirm_);
    column->addLayout(row);
    connect(copy_, &QPushButton::clicked, this, [this] { copyCode(); });
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
}

// Runs before the base class handles the event, when the final width is known. At a dialog width
// of 560 the content gets 560 - 48 = 512 pixels, and its wrapped height at 512, capped at 320,
// becomes the scroll area's minimum height.
void RecoveryCodeDialog::showEvent(QShowEvent* event) {
    // The wrapped text and the code show whole at the width the dialog opens with; only a
    // window too low for them scrolls.
    const int room = width() - kSideMargin * 2;
    QWidget* content = scroll_->widget();
    const int wanted =
        content->hasHeightForWidth() ? content->heightForWidth(room) : content->sizeHint().height();
    scroll_->setMinimumHeight(std::min(kMostContentHeight, wanted));
    QDialog::showEvent(event);
}

void RecoveryCodeDialog::reject() {
    // Escape and the window's close button land here (QDialog's closeEvent rejects and
    // keeps a dialog that stays visible): the code must be confirmed as kept, not dismissed.
}

void RecoveryCodeDialog::copyCode() {
    // Copies the plain code as it was passed in, and leaves the dialog open and unanswered.
    QGuiApplication::clipboard()->setText(code_);
    // The message goes to the parent when there is one, and to the dialog itself otherwise.
    QWidget* under = parentWidget() != nullptr ? parentWidget() : this;
    AppSnackBar::success(under, container_, textsFor(under).copiedToClipboard());
}

QFuture<bool> showRecoveryCodeDialog(ProviderContainer& container, QWidget* parent,
                                     const QString& code) {
    // Held by shared pointer because both signal handlers need the promise after this function has
    // returned.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto answered = std::make_shared<bool>(false);
    auto answer = [promise, answered](bool confirmed) {
        // An accepted dialog is also destroyed later, so both handlers run. The flag lets the
        // first answer stand and keeps a second result out of a finished promise.
        if (*answered) return;
        *answered = true;
        promise->addResult(confirmed);
        promise->finish();
    };
    auto* dialog = new RecoveryCodeDialog(container, code, parent);
    // Deletes the dialog once it closes; nobody else has to own it after this function returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [answer] { answer(true); });
    // Covers a dialog that goes away unconfirmed, for example with its parent, so a waiting caller
    // still gets an answer. The handler touches only the shared state, not the dialog being
    // destroyed.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(false); });
    const QFuture<bool> future = promise->future();
    dialog->open();
    return future;
}
