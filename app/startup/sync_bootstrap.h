#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/state/provider.h"
#include "core/state/provider_container.h"

class AppLifecycleObserver;
class QLabel;
class QTimer;
class SyncEngine;
struct AppTheme;
enum class AppLifecycleState;

// The probe's timing, in milliseconds; tests shorten it.
struct SyncBootstrapTiming {
    int probePeriodMs = 12000;
    int maxProbes = 6;
    int probeConnectMs = 3000;
    int probeResponseMs = 4000;
    int probeBodyMs = 4000;
};
extern const Provider<SyncBootstrapTiming> syncBootstrapTimingProvider;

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

private:
    QLabel* label_;
};

// Stands between the root view and the session gate: brings the sync engine to life, sends
// the daily usage heartbeat, probes the sync server ("store_config.php": at once, then every
// 12 s at most six times, until it answers), shows the offline notice while it cannot be
// reached and a business uses online sync, and asks the engine for one extra pass when it
// answers. It does all of this again when the app resumes, and reads the businesses again
// when an import from the server ends.
class SyncBootstrap : public QWidget {
public:
    SyncBootstrap(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    ~SyncBootstrap() override;

    QWidget* child() const { return child_; }
    bool backendWarningShown() const { return showBackendWarning_; }
    OfflineNoticePill* offlineNotice() const { return pill_; }
    bool probing() const { return probeTimer_ != nullptr; }
    void didChangeAppLifecycleState(AppLifecycleState state);

protected:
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
    // Calls back once the database bootstrap has finished: true when it succeeded.
    void whenBootstrapped(std::function<void(bool)> done);

    ProviderContainer& container_;
    QWidget* child_;
    OfflineNoticePill* pill_;
    ProviderSubscription engineSubscription_;
    ProviderSubscription bootstrapSubscription_;
    std::vector<std::function<void(bool)>> bootstrapWaiters_;
    std::shared_ptr<SyncEngine> busyEngine_;
    QMetaObject::Connection busyListener_;
    AppLifecycleObserver* lifecycle_ = nullptr;
    QTimer* probeTimer_ = nullptr;
    int probeAttempts_ = 0;
    bool syncRunning_ = false;
    bool showBackendWarning_ = false;
    bool lastBusy_ = false;
    bool started_ = false;
    int warningGeneration_ = 0;
};
