#include "bootstrap.h"

#include <QApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <memory>

#include "core/config/app_config.h"
#include "core/config/user_preferences.h"
#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/providers/window_manager_provider.h"
#include "core/storage/preferences_store.h"
#include "desktop/desktop_window_manager.h"
#include "main_entry.h"
#include "provider_scope.h"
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
    CrashLogger::breadcrumb(
        QStringLiteral("TallymarApp mounted; control returned to the UI framework"));
}

}  // namespace

void bootstrapTallymar(TallymarHost& host, std::vector<ProviderOverride> testOverrides) {
    CrashLogger::initialize();
    installGuardedZoneHandler(host);
    try {
        runStartupBody(host, std::move(testOverrides));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        recordGuardedZoneError(error);
        try {
            host.attachChildContent(new StartupFailurePage(error));
        } catch (...) {
            // Nothing more can be shown; the error is in the log.
        }
    }
}
