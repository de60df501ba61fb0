/*
 * Shows the signed-in member's identity and lets them change their own PIN. refresh() redraws from
 * the session providers and leaves the member in shown_. updatePin() checks the three fields and
 * starts runPinChange(), a coroutine that verifies the current PIN, stores the new one and signs
 * the member in again. saving_ blocks a second run until the first has failed or has started the
 * new sign-in.
 */
#include "features/staff/presentation/staff_profile_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "features/auth/providers/staff_session_providers.h"
#include "features/staff/domain/pin_rules.h"
#include "features/staff/presentation/pin_field.h"
#include "features/staff/presentation/staff_role_label.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_panel.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/avatar.h"
#include "shared/busy_button.h"
#include "shared/centred_box.h"
#include "shared/layout_breakpoints.h"
#include "shared/management_page.h"
#include "shared/plain_tool_tip.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {}  // namespace

// Takes the first letter of the first two words: " anna  maria berg" gives "AM", "Anna" gives "A",
// and a blank name gives "?".
QString StaffProfileScreen::initials(const QString& displayName) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = displayName.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    QString out;
    for (int i = 0; i < qMin(2, int(words.size())); ++i) out += words[i].left(1).toUpper();
    return out;
}

// Builds both pages of the body without their texts, then subscribes, and calls refresh() last
// because it writes to widgets from all over the page.
StaffProfileScreen::StaffProfileScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("staffProfileScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(theme, this);
    root->addWidget(page_);
    body_ = new QStackedWidget(page_);
    sessionError_ = new QWidget(body_);
    new QVBoxLayout(sessionError_);
    // Added first and therefore index 0; the scroll area added further down becomes index 1, the
    // number refresh() uses to show the profile.
    body_->addWidget(sessionError_);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This widget has not been laid out yet, so the parent is preferred for working out the
    // padding.
    const QMargins padding = screenPadding(parent != nullptr ? parent : this);
    auto* outer = new CentredBox(760, scroll, QMargins(padding.left(), 16, padding.right(), 24));
    content_ = new QWidget(outer);
    outer->row()->addWidget(content_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* identity = new QFrame(content_);
    identity->setObjectName(QStringLiteral("profileIdentityPanel"));
    markAsCard(identity);
    auto* identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(16, 16, 16, 16);
    identityRow->setSpacing(16);
    avatar_ = new Avatar(theme, QString(), 64, identity);
    avatar_->setObjectName(QStringLiteral("profileAvatar"));
    identityRow->addWidget(avatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    name_ = makeLabel(theme, QString(), theme.textTheme.headlineSmall, identity);
    name_->setObjectName(QStringLiteral("profileName"));
    name_->setFont(fontOf(theme.textTheme.headlineSmall, true));
    names->addWidget(name_);
    role_ = makeLabel(theme, QString(), theme.textTheme.bodyLarge, identity, Tone::muted);
    role_->setObjectName(QStringLiteral("profileRole"));
    names->addWidget(role_);
    business_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, identity, Tone::muted);
    business_->setObjectName(QStringLiteral("profileBusiness"));
    // Ignored lets the label become narrower than its text, so a long business name cannot widen
    // the card; refresh() shortens the text to fit.
    business_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(business_);
    identityRow->addLayout(names, 1);
    status_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, identity);
    status_->setObjectName(QStringLiteral("profileStatus"));
    // Qt reads eight hex digits with the alpha first, so the leading 80 makes the green about half
    // opaque (128 of 255).
    status_->setStyleSheet(
        QStringLiteral("QLabel { color: #10B981; background: #80D1FAE5; border-radius: 10px; "
                       "padding: 3px 10px; }"));
    identityRow->addWidget(status_, 0, Qt::AlignTop);
    column->addWidget(identity);

    auto* pinPanel = new QFrame(content_);
    pinPanel->setObjectName(QStringLiteral("profilePinPanel"));
    markAsCard(pinPanel);
    auto* pinColumn = new QVBoxLayout(pinPanel);
    pinColumn->setContentsMargins(16, 16, 16, 16);
    pinColumn->setSpacing(8);
    auto* pinHeader = new QHBoxLayout;
    auto* badge = new QLabel(pinPanel);
    badge->setPixmap(appIcon(AppIcon::password, theme.colorScheme.primary, 22).pixmap(22, 22));
    pinHeader->addWidget(badge);
    auto* pinTitles = new QVBoxLayout;
    pinTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, pinPanel);
    pinTitle_->setFont(fontOf(theme.textTheme.titleMedium, true));
    pinTitles->addWidget(pinTitle_);
    pinHint_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, pinPanel, Tone::muted);
    pinTitles->addWidget(pinHint_);
    pinHeader->addLayout(pinTitles, 1);
    pinColumn->addLayout(pinHeader);
    // Sets the label and field members through references to the pointers; the order of the calls
    // below is the order on the page.
    auto addField = [&](QLabel*& label, PinField*& field, const char* name) {
        label = makeLabel(theme, QString(), theme.textTheme.bodySmall, pinPanel, Tone::muted);
        pinColumn->addWidget(label);
        field = new PinField(theme.colorScheme, pinPanel);
        field->setObjectName(QString::fromLatin1(name));
        pinColumn->addWidget(field);
    };
    addField(currentLabel_, current_, "profileCurrentPinField");
    addField(nextLabel_, next_, "profileNewPinField");
    addField(confirmLabel_, confirm_, "profileConfirmPinField");
    connect(confirm_, &QLineEdit::returnPressed, this, [this] {
        if (!saving_) updatePin();
    });
    save_ = new BusyButton(theme.colorScheme, pinPanel);
    save_->setObjectName(QStringLiteral("profileSaveButton"));
    setButtonVariant(save_, AppButtonVariant::filled);
    save_->setMinimumHeight(44);
    connect(save_, &QPushButton::clicked, this, [this] { updatePin(); });
    pinColumn->addSpacing(8);
    pinColumn->addWidget(save_);
    column->addWidget(pinPanel);
    column->addStretch(1);
    scroll->setWidget(outer);
    body_->addWidget(scroll);
    page_->setBody(body_);

    // Both listeners ignore the values they are given, since refresh() reads the providers itself;
    // one method thus serves session, business name and language.
    authSubscription_ = container_.listen(signedInStaffProvider,
                                          [this](const std::optional<StaffEntity>*,
                                                 const std::optional<StaffEntity>&) { refresh(); });
    businessSubscription_ = container_.listen(
        staffBusinessNameProvider,
        [this](const std::optional<QString>*, const std::optional<QString>&) { refresh(); });
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

// Rewrites the texts but leaves the PIN fields alone, so a language change in the middle of typing
// loses no input.
void StaffProfileScreen::refresh() {
    const AppLocalizations& texts = textsFor(this);
    const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
    page_->setTitle(texts.profile());
    // This copy is the member updatePin() acts on; when it is none, saving is blocked as well.
    shown_ = container_.read(signedInStaffProvider);
    if (!shown_) {
        QLayout* layout = sessionError_->layout();
        // refresh() can run several times without a session, and panels would pile up if the old
        // one stayed. Deleting a layout item does not delete its widget, so both are deleted, the
        // widget first.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* panel =
            new AppErrorPanel(container_.read(appThemeProvider), texts.sessionErrorSignInAgain(),
                              {}, QString(), sessionError_);
        panel->setObjectName(QStringLiteral("profileSessionError"));
        layout->addWidget(panel);
        body_->setCurrentWidget(sessionError_);
        return;
    }
    body_->setCurrentIndex(1);
    avatar_->setInitials(initials(shown_->displayName));
    name_->setText(shown_->displayName);
    role_->setText(staffRoleLabel(texts, shown_->role));
    const std::optional<QString> business = container_.read(staffBusinessNameProvider);
    business_->setVisible(business.has_value());
    if (business) {
        // Cuts the name to the label's present width but never below 120 px, as the label may
        // still be narrow before layout: 80 counts as 120, 300 stays 300. The tooltip keeps the
        // full name.
        business_->setText(business_->fontMetrics().elidedText(*business, Qt::ElideRight,
                                                               qMax(120, business_->width())));
        business_->setToolTip(plainToolTip(*business));
    }
    status_->setText(texts.active());
    pinTitle_->setText(texts.changePin());
    pinHint_->setText(texts.pinLengthHint());
    currentLabel_->setText(texts.currentPin());
    nextLabel_->setText(texts.pin4To8Digits());
    confirmLabel_->setText(texts.confirmNewPin());
    save_->setIdle(texts.saveChanges(), appIcon(AppIcon::lockReset, scheme.onPrimary, 20));
}

// Sets the guard and the button together. Each way through runPinChange() that stays on this
// screen has to end with false, or the button would remain disabled.
void StaffProfileScreen::setSaving(bool saving) {
    saving_ = saving;
    save_->setEnabled(!saving);
    save_->setBusy(saving);
}

// Checks what needs no repository, and tests the lengths before the match: "123" entered twice as
// the new PIN gets the length message.
void StaffProfileScreen::updatePin() {
    if (saving_ || !shown_) return;
    const AppLocalizations& texts = textsFor(this);
    // Copied because refresh() may replace or empty shown_ while the change is running.
    const StaffEntity member = *shown_;
    const QString current = current_->text().trimmed();
    const QString next = next_->text().trimmed();
    const QString confirmation = confirm_->text().trimmed();
    // The fields already stop at eight digits, so the lower limit decides here: three digits are
    // refused, four pass. The confirmation needs no length check, since it must equal the new PIN.
    if (!isValidPinLength(current) || !isValidPinLength(next)) {
        AppSnackBar::warning(this, container_, texts.pinMustBe4To8Digits());
        return;
    }
    if (next != confirmation) {
        AppSnackBar::warning(this, container_, texts.pinsDoNotMatch());
        return;
    }
    setSaving(true);
    runPinChange(member, current, next);
}

// The parameters are taken by value because the coroutine goes on after updatePin() has returned;
// references to that method's locals would dangle after the first co_await.
Task<void> StaffProfileScreen::runPinChange(StaffEntity member, QString current, QString next) {
    std::optional<StaffEntity> updated;
    try {
        // updateProfile() takes no current PIN, so this step is what ties the change to knowing
        // the old one.
        QFuture<std::optional<StaffEntity>> verify =
            container_.read(staffRepositoryProvider)
                ->verifyPin(member.businessId, current, member.id);
        const std::optional<StaffEntity> verified = co_await awaitFuture(verify, this);
        if (!verified) {
            // The texts are fetched anew at each message, as the language may have changed during
            // a wait.
            AppSnackBar::error(this, container_, textsFor(this).incorrectPin());
            setSaving(false);
            co_return;
        }
        // The call writes name and role along with the PIN, so both are passed back as they were
        // when the change began.
        QFuture<std::optional<StaffEntity>> update =
            container_.read(staffRepositoryProvider)
                ->updateProfile(member.businessId, member.displayName, next, member.role,
                                member.id);
        updated = co_await awaitFuture(update, this);
        if (!updated) {
            AppSnackBar::error(this, container_,
                               textsFor(this).unexpectedError(QStringLiteral("Account not found")));
            setSaving(false);
            co_return;
        }
    } catch (...) {
        // Reached when either repository call throws on starting or its future fails; the typed
        // PINs stay in the fields for another try.
        AppSnackBar::error(
            this, container_,
            textsFor(this).unexpectedError(userFacingErrorText(std::current_exception())));
        setSaving(false);
        co_return;
    }
    // Taken while the screen still exists; it turns null if the next call destroys it.
    QPointer<StaffProfileScreen> self(this);
    QFuture<void> login = signInStaffAgain(container_, *updated);
    // Signing in again may take this screen down at once.
    if (!self) co_return;
    current_->clear();
    next_->clear();
    confirm_->clear();
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // The new PIN is stored by now, so success is shown and the button freed without waiting for
    // the sign-in to finish.
    AppSnackBar::success(this, container_, textsFor(this).pinUpdated());
    setSaving(false);
    try {
        // A failed sign-in gets its own message and does not undo the PIN change.
        co_await awaitFuture(login, this);
    } catch (...) {
        AppSnackBar::error(
            this, container_,
            textsFor(this).unexpectedError(userFacingErrorText(std::current_exception())));
    }
}
