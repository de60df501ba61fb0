#include "bootstrap.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <memory>

#include "core/config/app_config.h"
#include "core/config/user_preferences.h"
#include "core/database/app_database.h"
#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/providers/window_manager_provider.h"
#include "core/storage/preferences_store.h"
#include "desktop/desktop_window_manager.h"
#include "features/settings/data/device_wipe_preferences.h"
#include "l10n/app_localizations.h"
#include "main_entry.h"
#include "provider_scope.h"
#include "shared/app_snack_bar.h"
#include "shared/scrolling_wheel_guard.h"
#include "startup/sync_service_hooks.h"
#include "startup_failure_page.h"
#include "sync_bootstrap.h"
#include "tallymar_app.h"

namespace {

// Waits for a start-up step with the event loop running (the step's work reaches the main
// thread through it), woken by the step's end rather than polling; then rethrows its failure.
void await(QFuture<void> step) {
    if (!step.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(step);
        loop.exec();
    }
    step.waitForFinished();
}

QString flavorName(AppFlavor flavor) {
    return flavor == AppFlavor::restaurant ? QStringLiteral("restaurant")
                                           : QStringLiteral("retail");
}

void runStartupBody(TallymarHost& host, std::vector<ProviderOverride> testOverrides) {
    CrashLogger::breadcrumb(QStringLiteral("Initializing Tallymar"));
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        throw StateError(QStringLiteral("The widget application does not exist"));
    }
    installFrameworkErrorHandler();
    installPlatformErrorHandler();
    installScrollingWheelGuard();

    const auto windowManager = std::make_shared<DesktopWindowManager>(host.mainWindow());
    CrashLogger::breadcrumb(QStringLiteral("Initializing desktop window manager"));
    await(windowManager->ensureInitialized());
    CrashLogger::breadcrumb(QStringLiteral("Desktop window manager initialized"));

    // Read straight from the store: the root view and its providers do not exist yet. The
    // container gets the same store.
    const auto preferences =
        std::make_shared<PreferencesStore>(PreferencesStore::defaultFilePath());
    // A device wipe killed part-way is finished before anything reads what it was removing.
    if (deviceWipeIsPending(*preferences)) {
        CrashLogger::breadcrumb(
            QStringLiteral("Finishing a device wipe that was stopped part-way"));
        auto database = std::make_shared<AppDatabase>(
            AppDatabase::defaultFilePath(AppConfig::forThisBuild()), preferences);
        await(finishInterruptedDeviceWipe(*database, *preferences, deviceWipeSupportDirectory()));
        database->close();
        CrashLogger::breadcrumb(QStringLiteral("Device wipe finished"));
    }
    const bool fullscreen = preferences->getBool(kFullscreenEnabledKey).value_or(false);
    CrashLogger::breadcrumb(QStringLiteral("Preferences loaded; fullscreen=") +
                            (fullscreen ? QStringLiteral("true") : QStringLiteral("false")));
    if (fullscreen) {
        await(windowManager->setFullScreen(true));
        CrashLogger::breadcrumb(QStringLiteral("Fullscreen restored"));
    }

    const AppConfig config = AppConfig::forThisBuild();
    CrashLogger::breadcrumb(QStringLiteral("Mounting TallymarApp (") + flavorName(config.flavor) +
                            QStringLiteral(" flavor)"));
    std::vector<ProviderOverride> overrides{
        appConfigProvider.overrideWithValue(config),
        preferencesStoreProvider.overrideWithValue(preferences),
        windowManagerProvider.overrideWithValue(
            std::static_pointer_cast<WindowManager>(windowManager)),
        appSyncServiceHooks(), appAnonymousUsageHeartbeat()};
    for (ProviderOverride& extra : testOverrides) overrides.push_back(std::move(extra));
    auto* scope = new ProviderScope(std::move(overrides));
    scope->setObjectName(QStringLiteral("appProviderScope"));
    host.attachChildContent(scope);
    scope->setChild(new TallymarApp(scope->container()));
    // The preferences began anew this start (their file was damaged or far too large): said
    // once, when the first frame is up.
    if (const QString kept = preferences->keptAsideFile(); !kept.isEmpty()) {
        ProviderContainer* container = &scope->container();
        QTimer::singleShot(0, scope, [scope, container, kept] {
            const auto texts =
                lookupAppLocalizations(resolveAppLocale(std::nullopt, deviceLocales()));
            AppSnackBar::warning(scope, *container,
                                 texts->preferencesStartedAnew(QDir::toNativeSeparators(kept)));
        });
    }
    CrashLogger::breadcrumb(
        QStringLiteral("TallymarApp mounted; control returned to the UI framework"));
}

// The start, or the page that says why it failed; its Try again starts again.
void startOrShowFailure(TallymarHost& host, const std::vector<ProviderOverride>& testOverrides) {
    try {
        runStartupBody(host, testOverrides);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        recordGuardedZoneError(error);
        try {
            host.attachChildContent(new StartupFailurePage(
                error, [&host, testOverrides] { startOrShowFailure(host, testOverrides); }));
        } catch (...) {
            // Nothing more can be shown; the error is in the log.
        }
    }
}

}  // namespace

void bootstrapTallymar(TallymarHost& host, std::vector<ProviderOverride> testOverrides) {
    CrashLogger::initialize();
    installGuardedZoneHandler(host);
    startOrShowFailure(host, testOverrides);
}
