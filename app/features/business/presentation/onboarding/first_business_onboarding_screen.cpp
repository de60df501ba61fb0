/*
 * Runs the first-run wizard: four pages in one stack, moved between a wide and a narrow frame as
 * the window is resized. pageIndex_, the layout flag and the three busy flags (submitting_,
 * joining_, recovering_) are the state, and refresh() hands them to the stack, the step bars and
 * the buttons. goTo() changes the page with a slide and a fade. Two coroutines do the long work:
 * runCreate() makes the business and goes on without the wizard, while runRestore() stays tied to
 * it. The busy flags shut each other out, so a create and a restore started here do not overlap.
 */
#include "features/business/presentation/onboarding/first_business_onboarding_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/async/future_of.h"
#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/sync/sync_http.h"
#include "core/sync/sync_service_provider.h"
#include "features/business/domain/entities/new_business.h"
#include "features/business/presentation/onboarding/onboarding_admin_page.h"
#include "features/business/presentation/onboarding/onboarding_bottom_actions.h"
#include "features/business/presentation/onboarding/onboarding_business_page.h"
#include "features/business/presentation/onboarding/onboarding_details_page.h"
#include "features/business/presentation/onboarding/onboarding_kit.h"
#include "features/business/presentation/onboarding/onboarding_mobile_header.h"
#include "features/business/presentation/onboarding/onboarding_restore_dialogs.h"
#include "features/business/presentation/onboarding/onboarding_restore_entries.h"
#include "features/business/presentation/onboarding/onboarding_sidebar.h"
#include "features/business/presentation/onboarding/onboarding_welcome_page.h"
#include "features/business/providers/business_repository_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/staff/domain/pin_rules.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/button_label.h"
#include "shared/circular_progress_indicator.h"
#include "shared/page_slide.h"
#include "shared/screen_awaits.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

using namespace onboarding;

// The order matters: retranslate() and applyLayout() both end in refresh(), which uses the pages
// and the chrome unchecked, so both are built first, and fadeIn() needs fade_ to exist.
FirstBusinessOnboardingScreen::FirstBusinessOnboardingScreen(ProviderContainer& container,
                                                             SignIn signIn, QWidget* parent)
    : QWidget(parent), container_(container), signIn_(std::move(signIn)) {
    setObjectName(QStringLiteral("firstBusinessOnboardingScreen"));
    buildPages();
    buildChrome();
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(400);
    // The curve is steep at the start: halfway through the 400 ms the opacity is already 1 - 0.5³
    // = 0.875.
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    // The effect is looked up at each tick instead of captured, because goTo() and fadeIn()
    // replace it and a replaced effect is deleted by Qt. Without an effect the tick does nothing.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(pages_->graphicsEffect()))
            opacity->setOpacity(v.toReal());
    });
    // The effect goes once the page is fully shown: while it stays, later changes inside
    // the pages (a scrolled or retyped field) are not always brought to the screen.
    connect(fade_, &QVariantAnimation::finished, this,
            [this] { pages_->setGraphicsEffect(nullptr); });
    onLanguageChanged(this, [this] { retranslate(); });
    retranslate();
    applyLayout(true);
    fadeIn();
}

FirstBusinessOnboardingScreen::~FirstBusinessOnboardingScreen() = default;

// The order of the addWidget() calls fixes the page indices: 0 welcome, 1 business, 2 details, 3
// administrator. _next() and goTo() compare against these numbers, so a page added or moved here
// needs a change there too.
void FirstBusinessOnboardingScreen::buildPages() {
    Translations& tr = translationsOf(this);
    const AppConfig config = container_.read(appConfigProvider);
    const AppTheme theme = container_.read(appThemeProvider);
    const bool restaurant = config.isRestaurant();
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("onboardingPages"));

    auto* welcome = new WelcomePage(
        theme, config, tr, [this] { _restoreFromSyncCode(); },
        [this] { _restoreFromRecoveryCode(); });
    // Kept apart from the page because applyLayout() shows these entries in the wide layout only
    // and refresh() updates their busy state.
    welcomeRestoreEntries_ = welcome->restoreEntries();
    pages_->addWidget(welcome);

    // The picker starts at currency_ and writes each choice back into it, so _submit() reads the
    // member and not the combo box.
    auto* business = new BusinessPage(theme, restaurant, tr, currency_,
                                      [this](const QString& chosen) { currency_ = chosen; });
    // The fields belong to their pages, which the stack owns. The screen borrows the pointers to
    // validate, focus and read them.
    businessName_ = business->name();
    businessNameError_ = business->nameError();
    currencyPicker_ = business->currency();
    // A name typed after the warning takes the warning away at once, not at Continue.
    connect(businessName_, &QLineEdit::textChanged, this, [this] {
        // The check runs only while the warning is up, so a first letter typed in a fresh field
        // raises nothing. isHidden() asks for the label's own state, where isVisible() would also
        // depend on its parents.
        if (!businessNameError_->isHidden()) validateBusinessName();
    });
    pages_->addWidget(business);

    auto* details =
        new DetailsPage(theme, restaurant, tr, blockSale_, [this](bool on) { blockSale_ = on; });
    phone_ = details->phone();
    address_ = details->address();
    stockSwitch_ = details->stockSwitch();
    pages_->addWidget(details);

    auto* admin = new AdminPage(theme, tr);
    adminName_ = admin->adminName();
    pin_ = admin->pin();
    confirmPin_ = admin->confirmPin();
    // The last field's Enter creates, as the button after it does, with the same checks.
    connect(confirmPin_, &QLineEdit::returnPressed, this, [this] { _submit(); });
    pages_->addWidget(admin);
}

// Builds both frames once, with neither the pages nor the action bar inside. applyLayout() puts
// those two into the frame in use, so until its first call they are plain children of the screen.
void FirstBusinessOnboardingScreen::buildChrome() {
    Translations& tr = translationsOf(this);
    const AppConfig config = container_.read(appConfigProvider);

    wideRoot_ = new QWidget(this);
    wideRoot_->setObjectName(QStringLiteral("onboardingWideLayout"));
    auto* wideRow = new QHBoxLayout(wideRoot_);
    wideRow->setContentsMargins(24, 24, 24, 24);
    wideRow->setSpacing(24);
    sidebar_ = new TabletSidebar(
        container_, config, [this] { _back(); }, tr, wideRoot_);
    wideRow->addWidget(sidebar_);
    auto* card = new QFrame(wideRoot_);
    card->setObjectName(QStringLiteral("onboardingStepCard"));
    markAsCard(card);
    cardLayout_ = new QVBoxLayout(card);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    cardLayout_->setSpacing(0);
    stepCard_ = card;
    wideRow->addWidget(card, 1);

    narrowRoot_ = new QWidget(this);
    narrowRoot_->setObjectName(QStringLiteral("onboardingNarrowLayout"));
    narrowLayout_ = new QVBoxLayout(narrowRoot_);
    narrowLayout_->setContentsMargins(0, 0, 0, 0);
    narrowLayout_->setSpacing(0);
    mobileHeader_ = new MobileHeader(
        container_, [this] { _back(); }, tr, narrowRoot_);
    narrowLayout_->addWidget(mobileHeader_);

    // The four callbacks go in a fixed order: next, submit, restore by sync code, restore by
    // recovery code. The bar also gets the restore actions, since the welcome page's own entries
    // are hidden in the narrow layout.
    actions_ = new BottomActions(
        container_,
        {[this] { _next(); }, [this] { _submit(); }, [this] { _restoreFromSyncCode(); },
         [this] { _restoreFromRecoveryCode(); }},
        this);
}

void FirstBusinessOnboardingScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

// The pages were built with the theme of that moment, so a palette or style change applies the
// current theme's tones to the existing widgets again.
void FirstBusinessOnboardingScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyTones(this, container_.read(appThemeProvider));
    }
}

void FirstBusinessOnboardingScreen::paintEvent(QPaintEvent*) {
    // Read when painting: the wizard follows a theme switch.
    const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, withOpacity(scheme.primary, 0.06));
    gradient.setColorAt(1, scheme.surface);
    // The plain surface goes down first because the gradient is see-through at the top, with 6 %
    // of the primary colour, and reaches the full surface colour only at the bottom.
    painter.fillRect(rect(), scheme.surface);
    painter.fillRect(rect(), gradient);
}

// Chooses the frame by width and moves the shared widgets only when the choice changes. Shrinking
// from 1000 to 950 stays wide and just resizes the frame; at 899 the pages and the action bar move
// to the narrow one. `force` does the full pass in any case, and laidOut_ makes sure that the
// first call does it too.
void FirstBusinessOnboardingScreen::applyLayout(bool force) {
    const bool wide = width() >= kWideBreakpoint;
    if (!force && laidOut_ && wide == wide_) {
        (wide_ ? wideRoot_ : narrowRoot_)->setGeometry(rect());
        return;
    }
    wide_ = wide;
    laidOut_ = true;
    // The pages and the action bar move; every field keeps its text and every choice stays.
    if (wide_) {
        // Adding a widget to the other frame's layout takes it out of the old one and gives it a
        // new parent, so there is one set of pages and no text to copy across.
        cardLayout_->addWidget(pages_, 1);
        cardLayout_->addWidget(actions_);
    } else {
        narrowLayout_->addWidget(pages_, 1);
        narrowLayout_->addWidget(actions_);
    }
    wideRoot_->setVisible(wide_);
    narrowRoot_->setVisible(!wide_);
    welcomeRestoreEntries_->setVisible(wide_);
    (wide_ ? wideRoot_ : narrowRoot_)->setGeometry(rect());
    // A change of parent can leave a widget hidden, so both are shown again explicitly.
    pages_->show();
    actions_->show();
    // From the last field Tab goes on to Create, not back to the Back of the chrome.
    if (auto* primary = actions_->findChild<QWidget*>(QStringLiteral("onboardingPrimaryButton")))
        QWidget::setTabOrder(confirmPin_, primary);
    refresh();
}

// Texts registered with the translations are rewritten by apply(). The action bar and the restore
// entries take theirs through update() instead, hence the refresh().
void FirstBusinessOnboardingScreen::retranslate() {
    translationsOf(this).apply(textsFor(this));
    refresh();
}

// Brings the widgets in line with the members. It changes no state itself, so it can be called at
// any time once the chrome is built, and it must be called after a change to pageIndex_ or to a
// busy flag. The casts rely on buildChrome() and buildPages() having created exactly these types.
void FirstBusinessOnboardingScreen::refresh() {
    const AppLocalizations& texts = textsFor(this);
    pages_->setCurrentIndex(pageIndex_);
    static_cast<TabletSidebar*>(sidebar_)->setPageIndex(pageIndex_);
    static_cast<MobileHeader*>(mobileHeader_)->setPageIndex(pageIndex_);
    static_cast<BottomActions*>(actions_)->update(texts, pageIndex_, !wide_, submitting_, joining_,
                                                  recovering_);
    static_cast<RestoreEntries*>(welcomeRestoreEntries_)->update(texts, joining_, recovering_);
}

// Restarts the fade from zero with an effect of its own, since the one before may have been
// removed when its fade finished. The `finished` handler set up in the constructor takes this one
// away again.
void FirstBusinessOnboardingScreen::fadeIn() {
    fade_->stop();
    auto* opacity = new QGraphicsOpacityEffect(pages_);
    opacity->setOpacity(0.0);
    pages_->setGraphicsEffect(opacity);
    fade_->start();
}

namespace {

// One value for the whole process, not for each wizard; goTo() reads it at the start of each
// slide.
int pageSlideMs = 350;

}  // namespace

void FirstBusinessOnboardingScreen::setPageSlideDurationMs(int ms) { pageSlideMs = ms; }

// Moving forward, the pages stay transparent during the slide and fadeIn() runs from its end
// callback. Moving back, fadeIn() starts at once beside the slide.
void FirstBusinessOnboardingScreen::goTo(int index, bool fadeAfterSlide) {
    // A move during a slide starts from where the last one was going.
    if (slide_) delete slide_.data();
    // A fade still running would go on raising the opacity of whatever effect is installed, and so
    // show the new one too early.
    fade_->stop();
    auto* opacity = new QGraphicsOpacityEffect(pages_);
    opacity->setOpacity(0.0);
    pages_->setGraphicsEffect(opacity);
    pageIndex_ = index;
    // The end callback comes later, when the wizard may already be destroyed, so it holds a
    // guarded pointer instead of `this`.
    QPointer<FirstBusinessOnboardingScreen> self(this);
    slide_ = slideToPage(pages_, index, pageSlideMs, [self, fadeAfterSlide] {
        if (self && fadeAfterSlide) self->fadeIn();
    });
    refresh();
    // Moving back, the content fades in while it slides.
    if (!fadeAfterSlide) fadeIn();
    // Each step with fields starts in its first, so what is typed first is not lost.
    QWidget* first = index == 1   ? static_cast<QWidget*>(businessName_)
                     : index == 2 ? static_cast<QWidget*>(phone_)
                     : index == 3 ? static_cast<QWidget*>(adminName_)
                                  : nullptr;
    if (first != nullptr) first->setFocus(Qt::OtherFocusReason);
}

// Sets the warning label and the field's error mark together, so the two cannot disagree. Spaces
// alone count as no name.
bool FirstBusinessOnboardingScreen::validateBusinessName() {
    const bool valid = !businessName_->text().trimmed().isEmpty();
    businessNameError_->setVisible(!valid);
    setInputError(businessName_, !valid);
    return valid;
}

// Only the business name holds the user back here. The administrator's name and the PIN are
// checked in _submit(), and on the last step this does nothing.
void FirstBusinessOnboardingScreen::_next() {
    if (pageIndex_ == 1 && !validateBusinessName()) return;
    if (pageIndex_ < kStepCount - 1) goTo(pageIndex_ + 1, true);
}

void FirstBusinessOnboardingScreen::_back() {
    if (pageIndex_ > 0) goTo(pageIndex_ - 1, false);
}

// Checks in a fixed order and stops at the first failure, so one notice appears at a time: a PIN
// of the wrong length is reported as such even when the confirmation differs as well. Name and
// PINs are compared and stored without surrounding spaces.
void FirstBusinessOnboardingScreen::_submit() {
    // A business made while a join or recovery imports would stand beside the one coming.
    if (submitting_ || joining_ || recovering_) return;
    const AppLocalizations& texts = textsFor(this);
    const QString name = businessName_->text().trimmed();
    const QString adminName = adminName_->text().trimmed();
    const QString pin = pin_->text().trimmed();
    const QString confirm = confirmPin_->text().trimmed();
    if (name.isEmpty())
        return AppSnackBar::warning(this, container_, texts.enterYourBusinessName());
    if (adminName.isEmpty())
        return AppSnackBar::warning(this, container_, texts.enterYourNameAsAdministrator());
    if (!isValidPinLength(pin))
        return AppSnackBar::warning(this, container_, texts.pinMustBe4To8Digits());
    if (pin != confirm) return AppSnackBar::warning(this, container_, texts.pinsDoNotMatch());

    // Set before the coroutine starts, so a second Enter in the confirmation field returns at the
    // guard above instead of creating a second business.
    submitting_ = true;
    refresh();

    BusinessEntity business = newBusiness(name, QDateTime::currentDateTime());
    const QString phone = phone_->text().trimmed();
    const QString address = address_->toPlainText().trimmed();
    // A blank phone or address is not written, which leaves the field as newBusiness() made it.
    if (!phone.isEmpty()) business.phone = phone;
    if (!address.isEmpty()) business.address = address;
    business.currency = currency_;
    business.blockSaleWhenOutOfStock = blockSale_;

    runCreate(adminName, business, pin);
}

// The arguments are taken by value because _submit() returns at the first suspension, while the
// coroutine still needs them.
Task<void> FirstBusinessOnboardingScreen::runCreate(QString adminName, BusinessEntity business,
                                                    QString pin) {
    QPointer<FirstBusinessOnboardingScreen> self(this);
    // Bound to the container, not to this screen: the gate may take the wizard down as soon as
    // the business exists, and the administrator must be signed in all the same.
    ProviderContainer& container = container_;
    const BeyondScreen road(container);
    // Copied to the coroutine, since the member goes away with the wizard and the call comes after
    // a wait.
    const SignIn signIn = signIn_;
    std::exception_ptr error;
    try {
        QFuture<FirstBusinessSetupResult> created =
            container.read(businessRepositoryProvider)
                ->createFirstBusinessWithAdmin(adminName, business, pin);
        const FirstBusinessSetupResult result = co_await awaitBeyondScreen(created, road);
        // The business is selected before the sign-in starts, so the new session begins with its
        // business already chosen.
        notifierOf(container, selectedBusinessIdProvider).set(result.businessId);
        QFuture<void> signedIn = signIn(result.admin);
        co_await awaitBeyondScreen(signedIn, road);
    } catch (...) {
        error = std::current_exception();
    }
    // From here on the screen itself is used, so a wizard that is gone ends the work. Success and
    // failure share the lines below, which free the buttons again.
    if (self == nullptr || !isMounted(self)) co_return;
    if (error) {
        AppSnackBar::error(self, container,
                           textsFor(self).couldNotCreateAdminAccount(loggedUserFacingErrorText(
                               error, QStringLiteral("First business could not be created"))));
    }
    self->submitting_ = false;
    self->refresh();
}

namespace {

// The reason a restore failed, as a person reads it: a server that cannot be reached is said
// in the person's language, the network layer's wording goes to the log only.
QString restoreFailureText(QObject* context, std::exception_ptr error) {
    // An exception_ptr cannot be asked for its type, so the error is thrown again to sort it by
    // handler.
    try {
        std::rethrow_exception(error);
    } catch (const SyncUnreachableError&) {
        CrashLogger::recordError(error, QString(), QStringLiteral("Restore failed"));
        return textsFor(context).serverCannotBeReached();
    } catch (...) {
        return errorDisplayText(error);
    }
}

}  // namespace

void FirstBusinessOnboardingScreen::_restoreFromSyncCode() { askCodeAndRestore(false); }

void FirstBusinessOnboardingScreen::_restoreFromRecoveryCode() { askCodeAndRestore(true); }

// Serves both ways of restoring: `recovery` picks the dialog, the busy flag and the engine call.
// On a first attempt code and error are empty; runRestore() calls again with both filled after a
// failure.
void FirstBusinessOnboardingScreen::askCodeAndRestore(bool recovery, const QString& code,
                                                      const QString& error) {
    if (joining_ || recovering_ || submitting_) return;
    QPointer<FirstBusinessOnboardingScreen> self(this);
    // The answer arrives some time after the question, so the wizard and the busy flags are
    // checked again. No value or an empty code ends the attempt without a notice.
    const auto answer = [self, recovery](std::optional<QString> entered) {
        if (self == nullptr || !isMounted(self) || !entered || entered->isEmpty()) return;
        if (self->joining_ || self->recovering_ || self->submitting_) return;
        (recovery ? self->recovering_ : self->joining_) = true;
        self->refresh();
        const std::shared_ptr<SyncEngine> engine = self->container_.read(syncServiceProvider);
        const QFuture<int> restore = futureOf([&] {
            return recovery ? engine->restoreBusinessFromRecoveryCode(*entered)
                            : engine->restoreBusinessFromSyncCode(*entered);
        });
        self->runRestore(restore, recovery, *entered);
    };
    const AppTheme theme = container_.read(appThemeProvider);
    const CodeRetry retry{code, error};
    if (recovery) {
        askRecoveryCode(theme, this, answer, retry);
    } else {
        askPairingCode(theme, this, answer, retry);
    }
}

// Clears the flag of the path that ran. Each ending of runRestore() with the wizard still up must
// come through here, or _submit() and askCodeAndRestore() would go on returning at their guards.
void FirstBusinessOnboardingScreen::endRestore(bool recovery) {
    (recovery ? recovering_ : joining_) = false;
    refresh();
}

Task<void> FirstBusinessOnboardingScreen::runRestore(QFuture<int> restore, bool recovery,
                                                     QString code) {
    // Cancel ends the engine's join or recovery; the outcome then comes as the restore's own.
    restoreCancelled_ = false;
    const AppLocalizations& texts = textsFor(this);
    QPointer<FirstBusinessOnboardingScreen> self(this);
    const std::shared_ptr<SyncEngine> engine = container_.read(syncServiceProvider);
    QDialog* progress = showRestoreProgress(
        container_.read(appThemeProvider), this,
        recovery ? texts.recoveryRestoreDialogTitle() : texts.joinExistingBusiness(), [self] {
            if (self == nullptr) return;
            // Marked before the engine is told, so the failure that the cancel brings about
            // already finds the flag set.
            self->restoreCancelled_ = true;
            self->container_.read(syncServiceProvider)->cancelRestore();
        });
    restoreProgress_ = progress;
    // Bound to the dialog: once it is closed, a later restore's figures go nowhere near it.
    if (engine) {
        // The language is read for each signal, so a switch during the download shows in the next
        // figure. In English, 1536 bytes read as "1.50 KiB".
        connect(engine.get(), &SyncEngine::restoreDownloaded, progress, [progress](qint64 bytes) {
            const AppLocalizations& now = textsFor(progress);
            setRestoreProgressStatus(
                progress,
                now.restoreDownloading(QLocale(now.localeName()).formattedDataSize(bytes)));
        });
        connect(engine.get(), &SyncEngine::restoreImported, progress, [progress](qint64 rows) {
            setRestoreProgressStatus(progress, textsFor(progress).restoreImporting(rows));
        });
    }
    // Every step below runs only while the wizard is shown: the gate takes it down as soon
    // as the imported businesses are there, and then nothing is left to tell.
    try {
        const int count = co_await awaitFuture(restore, this);
        if (!isMounted(this)) co_return;
        closeRestoreProgress();
        // A restore can finish without an error and still bring nothing. That is told as a
        // warning, and the wizard stays usable.
        if (count < 1) {
            AppSnackBar::warning(this, container_,
                                 textsFor(this).noRecordsRestoredForPairingCode());
            endRestore(recovery);
            co_return;
        }
        QFuture<std::vector<BusinessEntity>> listed =
            container_.read(businessRepositoryProvider)->listAll();
        const std::vector<BusinessEntity> businesses = co_await awaitFuture(listed, this);
        if (!isMounted(this)) co_return;
        // Records came but no business among them, so there is nothing to log in to and the
        // sign-out is not reached.
        if (businesses.empty()) {
            AppSnackBar::warning(this, container_,
                                 textsFor(this).restoreCompletedNoBusinessesFound());
            endRestore(recovery);
            co_return;
        }
        // setSignOut() is optional; without it a finished future stands in, and the steps after it
        // run the same way.
        QFuture<void> signedOut = signOut_ ? signOut_() : QtFuture::makeReadyFuture();
        co_await awaitFuture(signedOut, this);
        if (!isMounted(this)) co_return;
        AppSnackBar::success(this, container_, textsFor(this).restoreComplete(count));
        endRestore(recovery);
    } catch (...) {
        // Failures of the listing and the sign-out land here as well as those of the import. The
        // progress dialog may then be closed already, which closeRestoreProgress() allows for.
        if (!isMounted(this)) co_return;
        closeRestoreProgress();
        // A restore the user cancelled ends as a dialog cancelled does: without a notice.
        if (!restoreCancelled_) {
            const QString failure =
                textsFor(this).restoreFailed(restoreFailureText(this, std::current_exception()));
            AppSnackBar::error(this, container_, failure);
            // The flag has to be cleared before asking again, because askCodeAndRestore() returns
            // at once while it is set.
            endRestore(recovery);
            askCodeAndRestore(recovery, code, failure);
            co_return;
        }
        endRestore(recovery);
    }
}

void FirstBusinessOnboardingScreen::closeRestoreProgress() {
    // done() closes it without the reject() that asks for a cancel.
    if (restoreProgress_) restoreProgress_->done(QDialog::Accepted);
    // Cleared so that a second call, as after a failure in a later step, finds nothing to close.
    restoreProgress_ = nullptr;
}
