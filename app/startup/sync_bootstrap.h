#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider.h"
#include "core/state/provider_container.h"

struct SyncTimeouts;
class AppLifecycleObserver;
class AppIconWidget;
class QLabel;
class QTimer;
class SyncEngine;
struct AppTheme;
enum class AppLifecycleState;

// The probe's timing, in milliseconds; tests shorten it.
struct SyncBootstrapTiming {
    int probePeriodMs = 12000;
    int maxProbes = 6;
    // The connection, the opening of the request (which includes the connection), the wait
    // for the answer's head and the reading of its body.
    int probeConnectMs = 3000;
    int probeOpenMs = 3000;
    int probeResponseMs = 4000;
    int probeBodyMs = 4000;
};
extern const Provider<SyncBootstrapTiming> syncBootstrapTimingProvider;
// The probe's limits as the phases of one exchange: until the request is sent (connecting and
// opening it), until the answer's head, until its end; no quiet spell may end a phase early.
SyncTimeouts probeTimeouts(const SyncBootstrapTiming& timing);

// The usage heartbeat that sends to the sync server, for the app's provider scope (the
// default service only keeps the switch).
ProviderOverride appAnonymousUsageHeartbeat();

// The small notice at the top of the app while the sync server cannot be reached and a
// business uses online sync. It takes no taps.
class OfflineNoticePill : public QWidget {
public:
    explicit OfflineNoticePill(const AppTheme& theme, QWidget* parent = nullptr);
    QString text() const;
    void retranslate();
    void applyTheme(const AppTheme& theme);
    // Its size within `available` px: the text on one line when it fits, else wrapped.
    QSize sizeWithin(int available) const;
    int lineCount() const;

private:
    AppIconWidget* icon_;
    QLabel* label_;
};

// Stands between the root view and the session gate: brings the sync engine to life, sends
// the daily usage heartbeat, probes the sync server ("store_config.php": at once, then every
// 12 s at most six times, until it answers), shows the offline notice while it cannot be
// reached and a business uses online sync, and asks the engine for one extra pass when it
// answers. It does all of this again when the app resumes, and reads the businesses again
// when an import from the server ends. The notice takes a band of its own above the child,
// so that it hides nothing of the app, and dialogs dim it like the rest.
class SyncBootstrap : public QWidget {
public:
    SyncBootstrap(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    ~SyncBootstrap() override;

    QWidget* child() const { return child_; }
    bool backendWarningShown() const { return showBackendWarning_; }
    OfflineNoticePill* offlineNotice() const { return pill_; }
    bool probing() const { return probeTimer_ != nullptr; }
    // Probes sent since the view was made; one is answered before the next goes out.
    int probesSent() const { return probesSent_; }
    void didChangeAppLifecycleState(AppLifecycleState state);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void afterFirstFrame();
    void sendHeartbeat();
    void scheduleSyncAttempt();
    void probeTick();
    void runSyncNow();
    // Calls back with whether the server answered with a 2xx status.
    void serverReachable(std::function<void(bool)> done);
    void updateBackendWarning(bool reachable);
    void refreshBackendWarning();
    void setBackendWarning(bool shown);
    void placeNotice();
    // Moves the busy listener to the engine the provider now gives (a wipe makes a new one).
    void followEngine(const std::shared_ptr<SyncEngine>& engine);
    // Calls back once the database bootstrap has finished: true when it succeeded.
    void whenBootstrapped(std::function<void(bool)> done);

    ProviderContainer& container_;
    QWidget* child_;
    OfflineNoticePill* pill_;
    ProviderSubscription engineSubscription_;
    ProviderSubscription bootstrapSubscription_;
    ProviderSubscription themeSubscription_;
    ProviderSubscription businessesSubscription_;
    // Whether a listed business uses online sync, once the list has been read.
    std::optional<bool> anyOnline_;
    std::vector<std::function<void(bool)>> bootstrapWaiters_;
    std::shared_ptr<SyncEngine> busyEngine_;
    QMetaObject::Connection busyListener_;
    AppLifecycleObserver* lifecycle_ = nullptr;
    QTimer* probeTimer_ = nullptr;
    int probeAttempts_ = 0;
    int probesSent_ = 0;
    bool probeInFlight_ = false;
    bool syncRunning_ = false;
    bool showBackendWarning_ = false;
    bool lastBusy_ = false;
    bool started_ = false;
    int warningGeneration_ = 0;
};
