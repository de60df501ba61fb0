#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "core/async/task.h"
#include "core/providers/anonymous_usage_service.h"
#include "core/utils/clock.h"

class PreferencesStore;

// Where the heartbeat goes and when it is; tests point it at their loopback server and move
// the clock.
struct UsageHeartbeatOptions {
    QString baseUrl;
    // Holds the opt-in, the installation id and the bookkeeping; required.
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<Clock> clock = Clock::system();
    int connectMs = 8000;
    // Sending the request and draining the answer, each.
    int exchangeMs = 12000;
};

inline constexpr char kUsageHeartbeatAppVersion[] = "1.0.5+14";

// Tells the server, at most once per UTC day, that an installation is in use, under a random
// installation id only. Switching it off asks the server to forget the installation, again
// at every heartbeat call until the server confirms. Nothing it does ever reaches the user:
// failures are silent and the preferences decide what is tried next.
class AnonymousUsageHeartbeat : public AnonymousUsageService,
                                public std::enable_shared_from_this<AnonymousUsageHeartbeat> {
public:
    explicit AnonymousUsageHeartbeat(UsageHeartbeatOptions options);

    QFuture<bool> isEnabled() override;
    QFuture<void> setEnabled(const AppConfig& config, bool enabled) override;
    QFuture<void> sendHeartbeat(const AppConfig& config, bool force = false) override;

    // "yyyy-MM-dd" of the time in UTC.
    static QString utcDay(const QDateTime& time);

private:
    Task<void> heartbeat(QString appType, bool force);
    Task<void> deleteInstallation();
    // Whether the POST got a 2xx answer; false for any failure.
    Task<bool> post(QByteArray json);
    QString installationId();
    PreferencesStore& store() const { return *options_.preferences; }
    bool enabledNow() const;

    UsageHeartbeatOptions options_;
};
