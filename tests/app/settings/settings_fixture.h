/*
 * Gives the settings tests a container whose window, sync engine and usage switch are fakes, next
 * to a real database and a real HTTP server on loopback. The fakes count or record calls, and each
 * has a fail flag that a test can set at any time, since it is read on every call. SetUp() builds
 * on the base fixture's folder and store and then installs the overrides. Those capture the
 * fixture itself, so they see its members as they are when a provider is built.
 */
#pragma once

#include <QComboBox>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPromise>

#include "app/backoffice/backoffice_screen_fixture.h"
#include "core/errors/app_exception.h"
#include "core/providers/anonymous_usage_service.h"
#include "core/providers/window_manager_provider.h"
#include "core/sync/sync_service_provider.h"
#include "sync_test_server.h"

// The window manager of the test: records every switch, and fails on request.
class FakeWindowManager : public WindowManager {
public:
    QFuture<void> ensureInitialized() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> setFullScreen(bool fullScreen) override {
        // Recorded before the failure check, so a switch that fails is in the list too.
        calls.push_back(fullScreen);
        if (fail) {
            return QtFuture::makeExceptionalFuture(
                std::make_exception_ptr(PlainException(QStringLiteral("no window"))));
        }
        return QtFuture::makeReadyFuture();
    }
    std::vector<bool> calls;
    bool fail = false;
};

// The sync engine of the test: counts its starts and stops, and fails a stop on request.
class FakeSyncEngine : public SyncEngine {
public:
    void start() override { ++starts; }
    void stop() override {
        ++stops;
        // Thrown directly rather than through a future. stopAndWait() calls stop() first, so it
        // counts the stop and throws in the same way.
        if (fail) throw PlainException(QStringLiteral("engine stuck"));
    }
    QFuture<void> stopAndWait() override {
        stop();
        return passUnderWay ? passUnderWay->future() : QtFuture::makeReadyFuture();
    }
    // A pass the engine is in the middle of when it is stopped; none: no pass runs.
    std::shared_ptr<QPromise<void>> passUnderWay;
    void beginPass() {
        passUnderWay = std::make_shared<QPromise<void>>();
        // The promise has to be started before it can be finished. Its future stays open until the
        // test calls finish() on passUnderWay.
        passUnderWay->start();
    }
    void dispose() override {}
    QFuture<void> runOnce(bool) override { return QtFuture::makeReadyFuture(); }
    void clearRetryBackoff() override {}
    QFuture<void> pushRemoteSyncPolicy(QString, bool, QString) override {
        return QtFuture::makeReadyFuture();
    }
    QFuture<QString> regeneratePairingCode(QString) override {
        return QtFuture::makeReadyFuture(QString());
    }
    bool busy() const override { return false; }
    QString expectedAppType() const override { return QString(); }
    int starts = 0;
    int stops = 0;
    bool fail = false;
};

// The stored opt-in, or a switch that always fails.
class SwitchableUsageService : public AnonymousUsageService {
public:
    explicit SwitchableUsageService(std::shared_ptr<PreferencesStore> preferences)
        : stored(std::move(preferences)) {}
    QFuture<bool> isEnabled() override { return stored.isEnabled(); }
    QFuture<void> setEnabled(const AppConfig& config, bool enabled) override {
        // Only writing fails; isEnabled() keeps reading the stored value, so a test can see that a
        // failed switch changed nothing.
        if (fail) {
            return QtFuture::makeExceptionalFuture(
                std::make_exception_ptr(PlainException(QStringLiteral("disk full"))));
        }
        return stored.setEnabled(config, enabled);
    }
    StoredAnonymousUsageService stored;
    bool fail = false;
};

// The back-office fixture with the settings screens' services: a database provider that
// opens a fresh database after a wipe, fakes for the window and the sync engine, and a
// loopback sync server that the support requests go to with short time-outs.
class SettingsFixture : public BackofficeScreenFixture {
protected:
    void SetUp() override {
        // Has to come first, because dir and store below belong to the base.
        BackofficeScreenFixture::SetUp();
        qputenv("XDG_DATA_HOME", dir.file(QStringLiteral("data")).toUtf8());
        // Requests to the loopback server must not go through a proxy configured on the machine.
        // The setting covers the whole application, so TearDown() takes it back.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // A port of 0 means that the server is not listening. The address is read only afterwards,
        // once the port is known.
        ASSERT_NE(server.listenOnLoopback(), 0);
        serverUrl = server.baseUrl().toString();
        usage = std::make_shared<SwitchableUsageService>(store);
        useOverrides({
            databaseProvider.overrideWith([this](Ref& ref) {
                // Reuses the open database and makes a new one only when the old one is closed,
                // which is how a test gets a fresh db after a wipe.
                if (!db || db->isClosed()) {
                    db = std::make_shared<AppDatabase>(
                        dir.file(QStringLiteral("tallymar.db.sqlite")), store);
                }
                // The clean-up holds its own pointer. Through db it could close the newer database
                // when an older build of the provider is disposed of.
                auto current = db;
                ref.onDispose([current] { current->close(); });
                return current;
            }),
            windowManagerProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<WindowManager> { return windowManager; }),
            syncServiceProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<SyncEngine> { return stopper; }),
            anonymousUsageServiceProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<AnonymousUsageService> { return usage; }),
            syncServiceOptionsProvider.overrideWith([this](Ref&) {
                // Lets a test make the lookup of the options itself fail, before there is any
                // request.
                if (failServerOptions) throw StateError(QStringLiteral("no options"));
                SyncServiceOptions options;
                options.baseUrl = serverUrl;
                options.timeouts.connectMs = 2000;
                options.timeouts.idleMs = 2000;
                // All four limits lie below the 5000 ms that a test uses for a slow server, so a
                // hang turns into a time-out within seconds.
                options.timeouts.sendMs = 300;
                options.timeouts.readMs = 2000;
                return options;
            }),
        });
    }
    void TearDown() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy);
        BackofficeScreenFixture::TearDown();
    }

    template <class W>
    W* child(QWidget* root, const char* name) {
        W* found = root->findChild<W*>(QString::fromLatin1(name));
        // ASSERT_NE cannot be used in a function that returns a value. A miss is reported by name,
        // and null still goes back to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    SyncTestServer server;
    QString serverUrl;
    std::shared_ptr<FakeWindowManager> windowManager = std::make_shared<FakeWindowManager>();
    std::shared_ptr<FakeSyncEngine> stopper = std::make_shared<FakeSyncEngine>();
    // Created in SetUp() because it wraps the store.
    std::shared_ptr<SwitchableUsageService> usage;
    bool failServerOptions = false;
};
