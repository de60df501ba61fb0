/*
 * Lets a signed-in staff member delete the account after typing a confirmation word, and then
 * erases the data on the device. Two flags drive the page: confirmed_ follows the text field and
 * deleting_ the running deletion, and refresh() derives the enabled states from them.
 * _deleteAccount() checks the preconditions and starts runDelete(), which asks about unsynced
 * businesses, stops syncing, calls the server where the business has a usable sync code, and wipes
 * last. Up to the stop the work belongs to the screen; after it, it runs on without one.
 */
#include "features/settings/presentation/delete_account_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/errors/app_exception.h"
#include "core/support/cloud_sync_account_api.h"
#include "core/sync/sync_service_provider.h"
#include "core/utils/sync_codes.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_repository_provider.h"
#include "features/settings/data/device_wipe_preferences.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/confirm_dialog.h"
#include "shared/management_page.h"
#include "shared/screen_awaits.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The confirmation dialog as a future: true only for its confirm button.
QFuture<bool> confirmed(QWidget* parent, const AppTheme& theme, const ConfirmRequest& request) {
    // The promise is shared with the callback, because the answer comes after this function has
    // returned. It is started before the future is handed out, so the caller gets one that is
    // already running.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    askToConfirm(parent, theme, request, [promise](bool yes) {
        promise->addResult(yes);
        promise->finish();
    });
    return promise->future();
}

}  // namespace

DeleteAccountScreen::DeleteAccountScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("deleteAccountScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(theme, this);
    root->addWidget(page_);
    auto* scroll = new QScrollArea(page_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* warningBox = new QFrame(content);
    warningBox->setObjectName(QStringLiteral("deleteAccountWarningBox"));
    QColor tinted = c.error;
    tinted.setAlphaF(0.08);
    QColor border = c.error;
    border.setAlphaF(0.35);
    // HexArgb keeps the alpha, which the plain name() would drop: 0.08 becomes the prefix 14 in
    // #14rrggbb, and 0.35 becomes 59. The selector by object name keeps background and border off
    // the labels inside the box.
    warningBox->setStyleSheet(
        QStringLiteral("#deleteAccountWarningBox { background: %1; border: 1px solid %2; "
                       "border-radius: 12px; }")
            .arg(tinted.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* box = new QVBoxLayout(warningBox);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(8);
    auto* headRow = new QHBoxLayout;
    headRow->setSpacing(8);
    auto* icon = new QLabel(warningBox);
    icon->setPixmap(appIcon(AppIcon::deleteForever, c.error, 18).pixmap(18, 18));
    headRow->addWidget(icon);
    heading_ = makeLabel(theme, QString(), theme.textTheme.titleSmall, warningBox, Tone::error);
    heading_->setFont(fontOf(theme.textTheme.titleSmall, true));
    headRow->addWidget(heading_, 1);
    box->addLayout(headRow);
    items_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, warningBox);
    items_->setObjectName(QStringLiteral("deleteAccountItems"));
    items_->setWordWrap(true);
    box->addWidget(items_);
    warning_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, warningBox, Tone::error);
    QFont italic = fontOf(theme.textTheme.bodySmall);
    italic.setItalic(true);
    warning_->setFont(italic);
    warning_->setWordWrap(true);
    box->addWidget(warning_);
    column->addWidget(warningBox);

    typeWord_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, content);
    typeWord_->setObjectName(QStringLiteral("deleteAccountTypeWord"));
    column->addWidget(typeWord_);
    confirmController_ = new QLineEdit(content);
    confirmController_->setObjectName(QStringLiteral("deleteAccountConfirmField"));
    confirmController_->setInputMethodHints(Qt::ImhPreferUppercase);
    connect(confirmController_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Spaces around the word and its case do not matter. Only the typed text is put in
        // capitals, so kConfirmationWord itself has to be in capitals to be matched. The word is
        // not translated; refresh() puts the same constant into the instruction above the field.
        confirmed_ = text.trimmed().toUpper() == QLatin1String(kConfirmationWord);
        refresh();
    });
    column->addWidget(confirmController_);

    delete_ = new BusyButton(theme.colorScheme, content);
    delete_->setObjectName(QStringLiteral("deleteAccountButton"));
    setButtonVariant(delete_, AppButtonVariant::filled);
    delete_->setMinimumHeight(44);
    delete_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; } "
                                          "QPushButton:disabled { background: %3; color: %4; }")
                               .arg(c.error.name(), c.onError.name(),
                                    c.onSurface.name() + QStringLiteral("1f"),
                                    c.onSurfaceVariant.name()));
    connect(delete_, &QPushButton::clicked, this, [this] { _deleteAccount(); });
    column->addWidget(delete_);
    column->addStretch(1);
    scroll->setWidget(content);
    page_->setBody(scroll);
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

// Sets all texts and states from confirmed_ and deleting_. The button needs the right word and no
// deletion under way, while the field is locked during a deletion so that the word cannot change
// meanwhile.
void DeleteAccountScreen::refresh() {
    const AppLocalizations& t = textsFor(this);
    const AppColorScheme c = container_.read(appThemeProvider).colorScheme;
    page_->setTitle(t.deleteAccount());
    heading_->setText(t.thisPermanentlyDeletes());
    items_->setText(t.deleteAccountItems());
    warning_->setText(t.deleteAccountWarning());
    typeWord_->setText(t.typeWordToConfirm(QString::fromLatin1(kConfirmationWord)));
    confirmController_->setPlaceholderText(t.delete_());
    confirmController_->setEnabled(!deleting_);
    delete_->setIdle(t.deleteAccountPermanently(), appIcon(AppIcon::deleteForever, c.onError, 18));
    delete_->setBusy(deleting_, t.deleteAccountPermanently());
    delete_->setEnabled(confirmed_ && !deleting_);
}

void DeleteAccountScreen::_deleteAccount() {
    // Repeats the condition of the button for other callers. Without a signed-in staff member the
    // call ends here silently, before deleting_ is raised, so the page stays usable.
    if (!confirmed_ || deleting_) return;
    const std::optional<StaffEntity> staff = container_.read(authSessionProvider);
    if (!staff) return;
    deleting_ = true;
    refresh();
    runDelete(*staff);
}

// Takes the staff entity by value: the coroutine keeps its own copy, while the caller's local is
// gone after the first suspension. For the same reason the container's address is copied and the
// screen is reached through a QPointer, as the later steps may run after the screen was destroyed.
Task<void> DeleteAccountScreen::runDelete(StaffEntity staff) {
    QPointer<DeleteAccountScreen> self(this);
    ProviderContainer* container = &container_;
    const auto shown = [self] { return self != nullptr && isMounted(self); };
    // Common end of the failures: shows the notice and clears deleting_, so that the user can try
    // again. Does nothing once the screen is gone.
    const auto failed = [self, shown] {
        if (!shown()) return;
        AppSnackBar::error(self, self->container_, textsFor(self).couldNotDeleteAccount());
        self->deleting_ = false;
        self->refresh();
    };

    // The wipe takes every business on the device, not only this one: say which others
    // still hold changes that never reached the server before they go.
    QStringList unsynced;
    try {
        const QFuture<std::vector<BusinessEntity>> listed =
            container->read(businessRepositoryProvider)->listWithUnsyncedRows();
        const std::vector<BusinessEntity> pending = co_await awaitFuture(listed, this);
        for (const BusinessEntity& business : pending) {
            // The staff member's own business is left out, as its deletion is what was asked for.
            // If only that one has unsynced rows, the list stays empty and no second question
            // appears.
            if (business.id != staff.businessId) unsynced << business.name;
        }
    } catch (...) {
        failed();
        co_return;
    }
    if (!shown()) co_return;
    if (!unsynced.isEmpty()) {
        const AppLocalizations& t = textsFor(this);
        ConfirmRequest request;
        request.title = t.unsyncedBusinessesOnDevice();
        request.text = t.unsyncedBusinessesWillBeWiped(unsynced.join(QStringLiteral(", ")));
        request.cancelLabel = t.cancel();
        request.confirmLabel = t.deleteAnyway();
        request.destructive = true;
        const QFuture<bool> answered = confirmed(this, container_.read(appThemeProvider), request);
        const bool yes = co_await awaitFuture(answered, this);
        if (!shown()) co_return;
        // A refusal is not an error: the page is released without a notice, and syncing has not
        // been stopped yet.
        if (!yes) {
            deleting_ = false;
            refresh();
            co_return;
        }
    }

    // From here the deletion goes on when the screen closes meanwhile: once the server has
    // let go of the account, this device must be wiped too. Only the notices need the screen.
    const BeyondScreen work(*container);
    // These are declared outside the try because the catch needs them. stopped and wiping mark the
    // span in which a failure may start the engine again: after the stop, but before the wipe
    // stage.
    std::shared_ptr<SyncEngine> engine;
    bool stopped = false;
    bool wiping = false;
    try {
        engine = container->read(syncServiceProvider);
        // No pass may run from here on: not during the server call, not during the wipe.
        const QFuture<void> settled = engine->stopAndWait();
        stopped = true;
        const std::shared_ptr<BusinessRepository> businesses =
            container->read(businessRepositoryProvider);
        const QFuture<std::optional<BusinessEntity>> looked = businesses->getById(staff.businessId);
        const std::optional<BusinessEntity> row = co_await awaitBeyondScreen(looked, work);
        const SyncServiceOptions options = container->read(syncServiceOptionsProvider);
        const QString baseUrl = options.baseUrl.trimmed();
        const QString syncCode = row ? row->syncCode.value_or(QString()) : QString();
        // The server is asked only if the business exists here, has a real sync code and a base
        // address is set. An address of blanks is empty after trimming, for example, so the call
        // is skipped and only the device is wiped.
        if (row && !isPlaceholderOrMissingSyncCode(syncCode) && !baseUrl.isEmpty()) {
            CloudSyncAccountApi api(options.timeouts);
            const QFuture<bool> answer =
                api.deleteAccount(staff.businessId, baseUrl, syncCode, options.appType);
            const bool deleted = co_await awaitBeyondScreen(answer, work);
            // Turns a refusal into an exception, so that it takes the same way as a failed call:
            // no wipe, syncing started again, and the general error notice. The text given here is
            // not shown to the user.
            if (!deleted) throw PlainException(QStringLiteral("server_delete_failed"));
        }
        // Raised as soon as the server step is over, even before the wait for the last pass. A
        // failure from here on leaves the engine stopped, so a half-erased device does not start
        // syncing again.
        wiping = true;
        // The pass that was under way at the stop ends before anything is erased.
        co_await awaitBeyondScreen(settled, work);
        const QFuture<void> wiped = wipeTallymarUserDataStores(*container);
        co_await awaitBeyondScreen(wiped, work);
        if (shown()) AppSnackBar::success(self, container_, textsFor(self).accountDeleted());
    } catch (...) {
        // Nothing was wiped: the device goes on syncing as before.
        if (stopped && !wiping) {
            // An exception from the restart is swallowed, so that failed() is still reached and
            // the user hears of the deletion that did not succeed.
            try {
                engine->start();
            } catch (...) {
            }
        }
        failed();
        co_return;
    }
    if (shown()) {
        deleting_ = false;
        refresh();
    }
}

QWidget* createDeleteAccountScreen(ProviderContainer& container, QWidget* parent) {
    return new DeleteAccountScreen(container, parent);
}
