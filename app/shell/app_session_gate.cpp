#include "shell/app_session_gate.h"

#include <sqlite3.h>

#include <QDir>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/future_of.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/database_file_errors.h"
#include "core/errors/sqlite_exception.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/database_damage_provider.h"
#include "core/providers/database_provider.h"
#include "core/utils/when_finished.h"
#include "features/auth/presentation/pin_login_screen.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/presentation/onboarding/first_business_onboarding_screen.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/staff/domain/entities/staff_role.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_panel.h"
#include "shared/circular_progress_indicator.h"
#include "shared/key_relay.h"
#include "shared/localized_error_text.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "shell/role_based_shell.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// SQLite refused a statement because of what the file holds (a table or column the app's
// statements need is missing or other), not because of the machine (disk, locks, memory,
// access), which may pass.
bool refusedByTheFile(const SqliteException& e) {
    switch (e.primaryCode()) {
        case SQLITE_ERROR:
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_SCHEMA:
            return true;
        default:
            return false;
    }
}

}  // namespace

AppSessionGate::AppSessionGate(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("appSessionGate"));
    keyRelay_ = new KeyRelay(this);
    bootstrapSubscription_ = container_.listen(
        appBootstrapProvider, [this](const auto*, const auto&) { scheduleRebuild(); });
    damageSubscription_ = container_.listen(
        databaseDamageProvider, [this](const auto*, const auto&) { scheduleRebuild(); });
    authSubscription_ = container_.listen(authSessionProvider,
                                          [this](const auto*, const auto&) { scheduleRebuild(); });
    onLanguageChanged(this, [this] {
        // Pages with a message of the gate's own are made again in the new language.
        pageKey_.clear();
        scheduleRebuild();
    });
    rebuild();
    // After the first frame, as the restore may sign somebody in at once.
    QTimer::singleShot(0, this, [this] { restoreSavedSession(); });
}

AppSessionGate::~AppSessionGate() {
    bootstrapSubscription_.close();
    damageSubscription_.close();
    businessesSubscription_.close();
    authSubscription_.close();
}

void AppSessionGate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (lifecycle_ == nullptr) {
        lifecycle_ = new AppLifecycleObserver(
            window(), [this](AppLifecycleState state) { didChangeAppLifecycleState(state); }, this);
    }
}

void AppSessionGate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (current_ != nullptr) current_->setGeometry(rect());
}

void AppSessionGate::didChangeAppLifecycleState(AppLifecycleState state) {
    // Not awaited: the lock's store writes finish on their own; a failure is only logged.
    QFuture<void> done;
    auto& session = notifierOf(container_, authSessionProvider);
    switch (state) {
        case AppLifecycleState::hidden:
        case AppLifecycleState::paused:
            done = session.onAppPaused();
            break;
        case AppLifecycleState::resumed:
            done = session.onAppResumed();
            break;
        case AppLifecycleState::inactive:
        case AppLifecycleState::detached:
            return;
    }
    whenFinished(done, this, [](QFuture<void> finished) {
        try {
            finished.waitForFinished();
        } catch (...) {
            CrashLogger::recordError(std::current_exception(), QString(),
                                     QStringLiteral("Session background lock"));
        }
    });
}

void AppSessionGate::restoreSavedSession() {
    CrashLogger::breadcrumb(QStringLiteral("Restoring saved authentication session"));
    const QFuture<void> restore =
        futureOf([&] { return notifierOf(container_, authSessionProvider).restoreSession(); });
    whenFinished(restore, this, [this](QFuture<void> finished) {
        try {
            finished.waitForFinished();
            CrashLogger::breadcrumb(QStringLiteral("Authentication session restore completed"));
        } catch (...) {
            // Nobody is signed in then; the PIN login is the way on, not an endless wait.
            CrashLogger::recordError(std::current_exception(), QString(),
                                     QStringLiteral("Authentication session restore failed"));
        }
        finishRestore();
    });
}

void AppSessionGate::finishRestore() {
    sessionRestored_ = true;
    rebuild();
}

void AppSessionGate::_logGateState(const QString& text) {
    if (lastGateState_ == text) return;
    CrashLogger::breadcrumb(QStringLiteral("Session gate: ") + text);
    lastGateState_ = text;
}

void AppSessionGate::scheduleRebuild() {
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildQueued_ = false;
        rebuild();
    });
}

void AppSessionGate::rebuild() {
    const AppLocalizations& texts = textsFor(this);
    const auto bootstrap = container_.read(appBootstrapProvider);
    bool needsBusinesses = false;
    const auto closeBusinesses = [&] {
        if (needsBusinesses) return;
        // Not watched while the gate cannot show them: the list may go, as it would unwatched.
        businessesSubscription_.close();
        watchingBusinesses_ = false;
    };
    if (showDamagedPageIfDamaged()) return closeBusinesses();
    if (bootstrap.isLoading()) {
        _logGateState(QStringLiteral("database bootstrap loading"));
        showPage(Page::waiting, QString(), [this] { return waitingPage(); });
        return closeBusinesses();
    }
    if (bootstrap.hasError()) {
        const QString error = errorDisplayText(bootstrap.error());
        _logGateState(QStringLiteral("database bootstrap failed: ") + error);
        // The full text is in the log: the bootstrap recorded it, and the gate state above.
        bool offersFreshStart = false;
        const QString message = bootstrapFailureMessage(bootstrap.error(), offersFreshStart);
        showPage(Page::databaseError, message, [this, message, offersFreshStart] {
            QWidget* page = errorPage(message, [this] {
                // A database whose opening failed keeps that failure; only a new instance
                // tries the file again. A bootstrap that watches it is already running again.
                container_.invalidate(databaseProvider);
                if (!container_.read(appBootstrapProvider).isLoading()) {
                    container_.invalidate(appBootstrapProvider);
                }
            });
            if (offersFreshStart) {
                page->findChild<AppErrorPanel*>()->addWayOn(
                    textsFor(this).keepFileAsideAndStartNew(), [this] { setDamagedFileAside(); });
            }
            return page;
        });
        return closeBusinesses();
    }
    if (showOldFileNoticeIfDue()) return closeBusinesses();
    if (!sessionRestored_) {
        _logGateState(QStringLiteral("waiting for authentication restore"));
        showPage(Page::waiting, QString(), [this] { return waitingPage(); });
        return closeBusinesses();
    }

    needsBusinesses = true;
    if (!watchingBusinesses_) {
        watchingBusinesses_ = true;
        businessesSubscription_ = container_.listen(
            businessesStreamProvider, [this](const auto*, const auto&) { scheduleRebuild(); });
    }
    const auto businesses = container_.read(businessesStreamProvider);
    if (businesses.hasError() && !businesses.isLoading()) {
        const std::exception_ptr error = businesses.error();
        const QString message = texts.couldNotLoadBusinesses(localizedErrorText(error, texts));
        showPage(Page::businessesError, message, [this, message, error] {
            CrashLogger::recordError(error, QString(),
                                     QStringLiteral("Businesses could not be loaded"));
            return errorPage(message, [this] { container_.invalidate(businessesStreamProvider); });
        });
        return;
    }
    if (!businesses.hasValue()) {
        showPage(Page::waiting, QString(), [this] { return waitingPage(); });
        return;
    }
    const std::vector<BusinessEntity> list = businesses.value();
    if (list.empty()) {
        _logGateState(QStringLiteral("showing first-business onboarding"));
        showPage(Page::onboarding, QString(), [this] {
            ProviderContainer* container = &container_;
            auto* wizard = new FirstBusinessOnboardingScreen(
                container_,
                [container](const StaffEntity& admin) {
                    return notifierOf(*container, authSessionProvider).login(admin);
                },
                this);
            wizard->setSignOut(
                [container] { return notifierOf(*container, authSessionProvider).logout(); });
            return wizard;
        });
        return;
    }
    const std::optional<StaffEntity> staff = container_.read(authSessionProvider);
    if (!staff) {
        _logGateState(QStringLiteral("showing PIN login; businesses=") +
                      QString::number(list.size()));
        if (page_ == Page::pinLogin && current_ != nullptr) {
            static_cast<PinLoginScreen*>(current_.data())->setBusinesses(list);
            return;
        }
        showPage(Page::pinLogin, QString(),
                 [this, list] { return new PinLoginScreen(container_, list, this); });
        return;
    }
    _logGateState(QStringLiteral("showing authenticated shell; role=") +
                  staffRoleName(staff->role) + QStringLiteral("; business=") + staff->businessId);
    showPage(Page::shell, QString(), [this] { return new RoleBasedShell(container_, this); });
}

void AppSessionGate::showPage(Page page, const QString& key,
                              const std::function<QWidget*()>& make) {
    if (current_ != nullptr && page_ == page && pageKey_ == key) return;
    // The session has ended (signed out, locked, its member or business gone): what it
    // pushed over the shell goes with it, before the next page shows.
    if (page_ == Page::shell && page != Page::shell) closeEveryPushedPageAndDialog(window());
    // Signed in from the PIN: what was typed after its Enter goes on to the shell's page.
    if (page_ == Page::pinLogin && page == Page::shell && current_ != nullptr) {
        keyRelay_->start(static_cast<PinLoginScreen*>(current_.data())->takeHeldKeys(), current_);
    }
    if (current_ != nullptr) {
        // Taken down later: the old page may be the caller of the change that replaces it.
        QWidget* old = current_;
        markUnmounted(old);
        old->hide();
        old->deleteLater();
    }
    page_ = page;
    pageKey_ = key;
    // Made inside the gate, so that a page finds the app's language while it builds.
    QWidget* next = make();
    next->setParent(this);
    next->setGeometry(rect());
    next->show();
    current_ = next;
    // After the page's own first turn, in which it gives the focus where typing goes.
    if (keyRelay_->isHolding()) QTimer::singleShot(0, keyRelay_, [this] { keyRelay_->settle(); });
}

QWidget* AppSessionGate::waitingPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("sessionGateWaitingPage"));
    auto* layout = new QVBoxLayout(page);
    auto* spinner =
        new CircularProgressIndicator(container_.read(appThemeProvider).colorScheme, 40, page);
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

bool AppSessionGate::showDamagedPageIfDamaged() {
    // A new database (after the damaged file was set aside) reloads the provider, which keeps
    // the old file's finding until the new one reports: only a finding of this file counts.
    const auto damage = container_.read(databaseDamageProvider);
    bool damaged = damage.hasValue() && !damage.isLoading();
    bool anotherProgram = false;
    const auto bootstrap = container_.read(appBootstrapProvider);
    if (bootstrap.hasError()) {
        try {
            std::rethrow_exception(bootstrap.error());
        } catch (const DatabaseDamagedError& e) {
            damaged = true;
            anotherProgram = e.anotherProgramsFile();
        } catch (...) {
        }
    }
    if (!damaged) return false;
    const std::shared_ptr<AppDatabase> db = container_.read(databaseProvider);
    anotherProgram = anotherProgram || db->isAnotherProgramsFile();
    const QString file = QDir::toNativeSeparators(db->filePath());
    if (anotherProgram) {
        // Not damaged, and not this app's: it is said so, and the same way on is offered.
        _logGateState(QStringLiteral("another program's file: ") + file);
        showPage(Page::anotherProgramsFile, file, [this, file] {
            const AppLocalizations& texts = textsFor(this);
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("sessionGateAnotherProgramsFilePage"));
            auto* layout = new QVBoxLayout(page);
            layout->addWidget(new AppErrorPanel(
                container_.read(appThemeProvider),
                texts.databaseNotThisApps() + QStringLiteral("\n\n") +
                    texts.keepFileAsideWaysOn(shownFilePath(file)),
                [this] { setDamagedFileAside(); }, texts.keepFileAsideAndStartNew()));
            return page;
        });
        return true;
    }
    _logGateState(QStringLiteral("database damaged: ") + file);
    showPage(Page::databaseDamaged, file, [this, file] {
        const AppLocalizations& texts = textsFor(this);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("sessionGateDamagedPage"));
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new AppErrorPanel(
            container_.read(appThemeProvider),
            texts.databaseDamaged(shownFilePath(file)) + QStringLiteral("\n\n") +
                texts.databaseDamagedWaysOn(),
            [this] { setDamagedFileAside(); }, texts.keepDamagedFileAndStartNew()));
        return page;
    });
    return true;
}

bool AppSessionGate::showOldFileNoticeIfDue() {
    std::optional<QString> copy;
    try {
        copy = container_.read(databaseProvider)->resetFileCopy();
    } catch (...) {
        return false;
    }
    if (!copy || *copy == oldFileNoticeRead_) return false;
    const QString kept = QDir::toNativeSeparators(*copy);
    _logGateState(QStringLiteral("an old database was kept as ") + kept);
    showPage(Page::oldFileKept, kept, [this, kept, read = *copy] {
        const AppLocalizations& texts = textsFor(this);
        const AppTheme& theme = container_.read(appThemeProvider);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("sessionGateOldFilePage"));
        auto* layout = new QVBoxLayout(page);
        auto* panel = new AppErrorPanel(
            theme, texts.oldDatabaseFileKept(shownFilePath(kept)),
            [this, read] {
                oldFileNoticeRead_ = read;
                scheduleRebuild();
            },
            texts.continueAction());
        panel->showAsNotice(theme.colorScheme.primary);
        // Enter reads it and goes on; nothing else on the page could take it.
        panel->setDefaultButton(panel->retryButton());
        layout->addWidget(panel);
        return page;
    });
    return true;
}

QString AppSessionGate::bootstrapFailureMessage(std::exception_ptr error, bool& offersFreshStart) {
    const AppLocalizations& texts = textsFor(this);
    const QString file = databaseFile();
    offersFreshStart = false;
    // The upgrade failed and was rolled back whole: the shop's own file, unchanged beside its
    // copy. Not damaged, and no fresh start is offered: Retry, or the next release, upgrades it.
    std::optional<DatabaseCore::FailedUpgrade> upgrade;
    try {
        upgrade = container_.read(databaseProvider)->failedUpgrade();
    } catch (...) {
    }
    if (upgrade && !upgrade->copyPath.isEmpty() && !file.isEmpty()) {
        return texts.databaseUpgradeFailed(shownFilePath(file), shownFilePath(upgrade->copyPath));
    }
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseCopyFailedError&) {
        // The copy kept before an upgrade has a sentence of its own, which names the copy. A
        // copy that could not be made changed nothing, and a full disk, a lock or a folder out
        // of reach pass: Retry is the way on for those.
        return localizedErrorText(error, texts);
    } catch (const SqliteException& e) {
        // A file that passed the open-time checks yet cannot be started is a dead end with
        // Retry alone: it may also be kept aside, unchanged, for a new database.
        offersFreshStart = refusedByTheFile(e) && !file.isEmpty();
    } catch (...) {
    }
    QString message = texts.couldNotStart(localizedErrorText(error, texts, file));
    if (offersFreshStart) {
        message += QStringLiteral("\n\n") + texts.keepFileAsideWaysOn(shownFilePath(file));
    }
    return message;
}

void AppSessionGate::setDamagedFileAside() {
    const std::shared_ptr<AppDatabase> db = container_.read(databaseProvider);
    whenFinished(db->setDamagedFileAside(), this, [this](QFuture<QString> moved) {
        try {
            moved.waitForFinished();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            const AppLocalizations& texts = textsFor(this);
            const QString message =
                texts.couldNotSetDamagedFileAside(localizedErrorText(error, texts));
            CrashLogger::recordError(error, QString(),
                                     QStringLiteral("The damaged database was not moved aside"));
            showPage(Page::databaseError, message, [this, message] {
                return errorPage(message, [this] { setDamagedFileAside(); });
            });
            return;
        }
        // The session belonged to the damaged file's staff.
        whenFinished(futureOf([&] { return notifierOf(container_, authSessionProvider).logout(); }),
                     this, [](QFuture<void> done) {
                         try {
                             done.waitForFinished();
                         } catch (...) {
                             CrashLogger::recordError(std::current_exception(), QString(),
                                                      QStringLiteral("Sign-out after a damaged "
                                                                     "database"));
                         }
                     });
        // A new database on the file's name; the bootstrap that watches it runs again.
        container_.invalidate(databaseProvider);
        if (!container_.read(appBootstrapProvider).isLoading()) {
            container_.invalidate(appBootstrapProvider);
        }
    });
}

QWidget* AppSessionGate::errorPage(const QString& message, std::function<void()> retry) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("sessionGateErrorPage"));
    auto* layout = new QVBoxLayout(page);
    auto* panel = new AppErrorPanel(container_.read(appThemeProvider), message, std::move(retry),
                                    textsFor(this).retry());
    // The page's default way on: Enter retries while nothing else has the focus.
    panel->setDefaultButton(panel->retryButton());
    layout->addWidget(panel);
    return page;
}

QString AppSessionGate::databaseFile() const {
    try {
        return container_.read(databaseProvider)->filePath();
    } catch (...) {
        // A database that could not even be made: the sentence then names no file.
        return QString();
    }
}
