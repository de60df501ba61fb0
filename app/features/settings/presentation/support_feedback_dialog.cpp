/*
 * Builds the support form, checks its input, sends it and reports the outcome. The chosen category
 * drives the form: refresh() rewrites captions, placeholders and button text for it and shows the
 * deletion panel when it applies. _submit() validates the input and fixes the notice texts, then
 * runSubmit() looks up the signed-in staff member's business for its sync code, sends the message
 * and shows the result. lookingUp_ covers the lookup and _submitting the send; while either is
 * set, another press does nothing. A failure leaves the form open for another try, a success
 * closes it.
 */
#include "features/settings/presentation/support_feedback_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/async/future_of.h"
#include "core/async/task.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/support/support_feedback_client.h"
#include "core/sync/sync_service_provider.h"
#include "core/utils/sync_codes.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/dialog_actions.h"
#include "shared/outside_tap_dismiss.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

using Texts = AppLocalizations;

// The order is that of the rows in the combo box, whose index is used to read the category back
// from here. The first entry has to match the initial value of _category, because the box starts
// on row 0: with bug first, the form opens as a bug report.
const SupportFeedbackCategory kCategories[] = {
    SupportFeedbackCategory::bug, SupportFeedbackCategory::feature,
    SupportFeedbackCategory::question, SupportFeedbackCategory::dataDeletion,
    SupportFeedbackCategory::other};

QString _categoryLabel(const Texts& t, SupportFeedbackCategory category) {
    switch (category) {
        case SupportFeedbackCategory::bug:
            return t.supportFeedbackCategoryBug();
        case SupportFeedbackCategory::feature:
            return t.supportFeedbackCategoryFeature();
        case SupportFeedbackCategory::question:
            return t.supportFeedbackCategoryQuestion();
        case SupportFeedbackCategory::dataDeletion:
            return t.supportFeedbackCategoryDataDeletion();
        case SupportFeedbackCategory::other:
            return t.supportFeedbackCategoryOther();
    }
    return t.supportFeedbackCategoryOther();
}

// Stacks a muted caption over a field in one box, so the pair forms one row of the form. The
// caption label goes back through `label`, which must not be null; the dialog keeps the two it has
// to reword when the category changes.
QWidget* labelled(const AppTheme& theme, const QString& caption, QWidget* field, QWidget* parent,
                  QLabel** label) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    *label = makeLabel(theme, caption, theme.textTheme.bodySmall, box, Tone::muted);
    column->addWidget(*label);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

class SupportFeedbackDialog : public QDialog {
public:
    SupportFeedbackDialog(ProviderContainer& container, QWidget* parent)
        : QDialog(parent), container_(container) {
        setObjectName(QStringLiteral("supportFeedbackDialog"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::WindowModal);
        const Texts& t = textsFor(parent);
        const AppTheme theme = container_.read(appThemeProvider);
        setWindowTitle(t.supportFeedbackDialogTitle());
        setMinimumWidth(420);
        setMaximumWidth(560);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        auto* title =
            makeLabel(theme, t.supportFeedbackDialogTitle(), theme.textTheme.titleLarge, this);
        title->setObjectName(QStringLiteral("supportFeedbackTitle"));
        title->setFont(fontOf(theme.textTheme.titleLarge, true));
        column->addWidget(title);

        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* body = new QWidget(scroll);
        auto* rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(12);

        category_ = new QComboBox(body);
        category_->setObjectName(QStringLiteral("supportCategoryField"));
        for (SupportFeedbackCategory c : kCategories) category_->addItem(_categoryLabel(t, c));
        // activated is emitted for the user's choice only, so a change of the row made in code
        // would leave _category and the captions as they were.
        connect(category_, &QComboBox::activated, this, [this](int index) {
            _category = kCategories[index];
            refresh();
        });
        QLabel* categoryCaption = nullptr;
        rows->addWidget(labelled(theme, t.category(), category_, body, &categoryCaption));

        deletionInfo_ = new QFrame(body);
        deletionInfo_->setObjectName(QStringLiteral("supportDeletionInfo"));
        const AppColorScheme& scheme = theme.colorScheme;
        // The rule names the panel by its object name because QLabel derives from QFrame: a plain
        // QFrame rule would draw the border and fill on each text inside as well. HexArgb keeps
        // the alpha of the fill, which the default name() leaves out.
        deletionInfo_->setStyleSheet(
            QStringLiteral("QFrame#supportDeletionInfo { background: %1; border: 1px solid %2; "
                           "border-radius: 10px; }")
                .arg(scheme.errorContainer.name(QColor::HexArgb), scheme.error.name()));
        auto* info = new QVBoxLayout(deletionInfo_);
        info->setContentsMargins(12, 12, 12, 12);
        info->setSpacing(8);
        auto* infoHead = new QHBoxLayout;
        infoHead->setSpacing(8);
        auto* icon = new AppIconWidget(AppIcon::deleteForever, 18, deletionInfo_);
        icon->setColor(scheme.error);
        infoHead->addWidget(icon);
        auto* heading = makeLabel(theme, t.whatGetsDeleted(), theme.textTheme.bodyMedium,
                                  deletionInfo_, Tone::error);
        heading->setFont(fontOf(theme.textTheme.bodyMedium, true));
        infoHead->addWidget(heading, 1);
        info->addLayout(infoHead);
        for (const QString& text :
             {t.supportDeletionItems(), t.localDataOnThisDeviceIsNotAffectedUse(),
              t.requestsAreProcessedWithin30DaysYourEmailIs()}) {
            auto* line = makeLabel(theme, text, theme.textTheme.bodySmall, deletionInfo_);
            line->setWordWrap(true);
            info->addWidget(line);
        }
        // Item 0 is the heading row and items 1 to 3 are the texts in the order of the loop, so
        // item 2 is the line about the data on this device. A row put in above it would move the
        // italics to another line.
        QFont italic = info->itemAt(2)->widget()->font();
        italic.setItalic(true);
        info->itemAt(2)->widget()->setFont(italic);
        rows->addWidget(deletionInfo_);

        message_ = new QPlainTextEdit(body);
        message_->setObjectName(QStringLiteral("supportMessageField"));
        // Tab moves the focus on instead of typing a tab into the message.
        message_->setTabChangesFocus(true);
        connect(message_, &QPlainTextEdit::textChanged, this, [this] { fitMessage(); });
        // This caption and the contact one start empty, because refresh() words them by category.
        rows->addWidget(labelled(theme, QString(), message_, body, &messageLabel_));

        contact_ = new QLineEdit(body);
        contact_->setObjectName(QStringLiteral("supportContactField"));
        contact_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        rows->addWidget(labelled(theme, QString(), contact_, body, &contactLabel_));
        rows->addStretch(1);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);

        cancel_ = new QPushButton(t.cancel(), this);
        cancel_->setObjectName(QStringLiteral("supportCancelButton"));
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        submit_ = new BusyButton(theme.colorScheme, this, 20);
        submit_->setObjectName(QStringLiteral("supportSubmitButton"));
        connect(submit_, &QPushButton::clicked, this, [this] { _submit(); });
        // Enter in the contact field sends, as the button does, rather than cancelling the
        // dialog with the message typed; a focused Cancel still takes its own.
        submit_->setDefault(true);
        column->addLayout(makeDialogActions(cancel_, submit_));
        // These come last because they reach through the child pointers, several of which hold no
        // value until the lines above have set them.
        fitMessage();
        refresh();
    }

private:
    // Brings the whole form in line with _category and _submitting, and is called after a change
    // to either. For a deletion request the message becomes optional and the contact required, the
    // same rules _submit() checks, so the two must be changed together.
    void refresh() {
        const Texts& t = textsFor(this);
        const bool deletion = _category == SupportFeedbackCategory::dataDeletion;
        deletionInfo_->setVisible(deletion);
        messageLabel_->setText(deletion ? t.additionalDetailsOptional()
                                        : t.supportFeedbackMessageLabel());
        message_->setPlaceholderText(deletion ? t.deletionRequestEmailHint()
                                              : t.supportFeedbackMessageHint());
        contactLabel_->setText(deletion ? t.contactEmailRequired()
                                        : t.supportFeedbackContactOptional());
        submit_->setIdle(deletion ? t.submitDeletionRequest() : t.supportFeedbackSubmit());
        submit_->setBusy(_submitting);
        // While a send runs the fields are locked too, Cancel among them. lookingUp_ has no part
        // in this, so the form stays editable during the lookup.
        for (QWidget* w :
             std::initializer_list<QWidget*>{category_, message_, contact_, cancel_, submit_}) {
            w->setEnabled(!_submitting);
        }
    }

    // Three to five lines tall, growing with the text.
    void fitMessage() {
        // The block counts cancel out, leaving the line count held between 3 and 5: 2 blocks with
        // 4 lines in all give 2 + 4 - 2 = 4, while 1 line gives 3 and 9 lines give 5.
        const int lines =
            qBound(3,
                   message_->document()->blockCount() + message_->document()->lineCount() -
                       message_->document()->blockCount(),
                   5);
        const int lineHeight = message_->fontMetrics().lineSpacing();
        message_->setFixedHeight(lines * lineHeight + 18);
    }

    void _submit() {
        // The button stays enabled during the lookup, so a second press then is stopped here and
        // not by the locked form.
        if (_submitting || lookingUp_) return;
        const Texts& t = textsFor(this);
        const QString message = message_->toPlainText().trimmed();
        const QString contact = contact_->text().trimmed();
        const SupportFeedbackCategory category = _category;
        // A deletion request may have an empty message but needs a contact; spaces alone count as
        // none, since the text was trimmed above.
        if (category == SupportFeedbackCategory::dataDeletion && contact.isEmpty()) {
            AppSnackBar::error(this, container_,
                               t.pleaseEnterYourContactEmailForDataDeletionRequests());
            return;
        }
        // Counted after trimming, in UTF-16 units: "too short" has 9 and is refused even with
        // spaces around it, while 10 pass.
        if (category != SupportFeedbackCategory::dataDeletion && message.size() < 10) {
            AppSnackBar::error(this, container_, t.supportFeedbackMessageTooShort());
            return;
        }
        // The notices speak the language of the moment the button was pressed.
        const QString sent = t.supportFeedbackSent();
        const QString setServerFirst = t.cloudSyncSetServerUrlFirst();
        const QString unknown = t.supportFeedbackFailedUnknown();
        // The failure text takes a detail known only after the send, so the whole set of texts is
        // kept and not one finished string. Shared ownership lets Notices be copied into the
        // coroutine and its lambda without copying the texts.
        const std::shared_ptr<const Texts> pressed(
            lookupAppLocalizations(QLocale(t.localeName())).release());
        runSubmit(category, contact, message, Notices{sent, setServerFirst, unknown, pressed});
    }

    // The texts of the outcome, in the language of the moment the button was pressed.
    struct Notices {
        QString sent;
        QString setServerFirst;
        QString unknown;
        std::shared_ptr<const Texts> pressed;
    };

    // The arguments are taken by value so that they live in the coroutine frame across each
    // co_await, when _submit() has returned and its locals are gone. Edits made during the lookup
    // therefore do not change what is sent.
    Task<void> runSubmit(SupportFeedbackCategory category, QString contact, QString message,
                         Notices notices) {
        const auto showFailure = [this, notices](const QString& detail) {
            AppSnackBar::error(this, container_, notices.pressed->supportFeedbackFailed(detail));
        };
        // Stays empty when nobody is signed in, when the business is not found, or when its code
        // is missing or a placeholder; the message is then sent without a code. A lookup that
        // throws stops the send.
        std::optional<QString> syncCode;
        if (const std::optional<StaffEntity> staff = container_.read(authSessionProvider)) {
            const QFuture<std::optional<BusinessEntity>> business = futureOf([&] {
                return container_.read(businessRepositoryProvider)->getById(staff->businessId);
            });
            lookingUp_ = true;
            try {
                const std::optional<BusinessEntity> found = co_await awaitFuture(business, this);
                const QString foundCode = found ? found->syncCode.value_or(QString()) : QString();
                if (found && !isPlaceholderOrMissingSyncCode(foundCode)) syncCode = foundCode;
            } catch (...) {
                // Nothing is sent without knowing whose business it is.
                lookingUp_ = false;
                showFailure(supportFeedbackFailureDetail(
                    userFacingErrorText(std::current_exception()), QString(), notices.unknown));
                co_return;
            }
            lookingUp_ = false;
        }
        _submitting = true;
        refresh();
        const QFuture<SupportFeedbackResult> result = futureOf([&] {
            return submitSupportFeedback(
                category, contact.isEmpty() ? std::nullopt : std::optional<QString>(contact),
                message, syncCode, container_.read(syncServiceOptionsProvider),
                container_.read(appConfigProvider), container_.read(preferencesStoreProvider));
        });
        SupportFeedbackResult outcome;
        try {
            outcome = co_await awaitFuture(result, this);
        } catch (...) {
            // A throw is put into the same shape as a refused send, so one path below reports
            // both.
            outcome = {false, userFacingErrorText(std::current_exception())};
        }
        // The form is unlocked before the outcome is looked at, so that after a failure the text
        // can be corrected and sent again.
        _submitting = false;
        refresh();
        if (outcome.ok) {
            // The parent is fetched while the dialog is still open: accept() closes it and closing
            // leads to its deletion, so the success notice goes on the window underneath.
            QWidget* under = parentWidget();
            accept();
            if (under != nullptr) AppSnackBar::success(under, container_, notices.sent);
            co_return;
        }
        showFailure(
            supportFeedbackFailureDetail(outcome.error, notices.setServerFirst, notices.unknown));
    }

    ProviderContainer& container_;
    SupportFeedbackCategory _category = SupportFeedbackCategory::bug;
    bool _submitting = false;
    bool lookingUp_ = false;
    QComboBox* category_;
    QFrame* deletionInfo_;
    QPlainTextEdit* message_;
    QLabel* messageLabel_ = nullptr;
    QLineEdit* contact_;
    QLabel* contactLabel_ = nullptr;
    QPushButton* cancel_;
    BusyButton* submit_;
};

}  // namespace

// Decides which send errors are shown as they are. A missing server address gets its own advice;
// absent, empty or technical errors, and those of 240 characters or more, become `unknown`. So
// "http_503" gives `unknown`, as does a text holding "SocketException", while a 239-character
// sentence without these marks comes back unchanged.
QString supportFeedbackFailureDetail(const std::optional<QString>& error,
                                     const QString& setServerUrlFirst, const QString& unknown) {
    if (error && *error == QLatin1String("no_server_url")) return setServerUrlFirst;
    if (!error || error->isEmpty() || *error == QLatin1String("invalid_response") ||
        error->startsWith(QLatin1String("http_")) || error->size() >= 240 ||
        error->contains(QLatin1String("SocketException")) ||
        error->contains(QLatin1String("Failed host lookup"))) {
        return unknown;
    }
    return *error;
}

// `context` must not be null, as its window is taken here. That window becomes the dialog's parent
// and so the place where the success notice appears.
QDialog* showSupportFeedbackDialog(QWidget* context, ProviderContainer& container) {
    auto* dialog = new SupportFeedbackDialog(container, context->window());
    showDismissibleDialog(dialog);
    return dialog;
}
