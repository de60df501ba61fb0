#include "core/analytics/usage_heartbeat.h"

#include "core/config/app_config.h"
#include "core/config/user_preferences.h"
#include "sync/engine/sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

const QString kLastDay = QStringLiteral("tallymar_anonymous_usage_last_sent_day");
const QString kPending = QStringLiteral("tallymar_anonymous_usage_deletion_pending");
const QString kInstallation = QStringLiteral("tallymar_anonymous_installation_id");

class UsageHeartbeatTest : public SyncEngineTest {
protected:
    void SetUp() override {
        SyncEngineTest::SetUp();
        UsageHeartbeatOptions o;
        o.baseUrl = server.baseUrl().toString();
        o.preferences = t.preferences;
        o.clock = clock;
        heartbeat = std::make_shared<AnonymousUsageHeartbeat>(o);
    }
    void send(bool force = false) { waitFor(heartbeat->sendHeartbeat(AppConfig::retail(), force)); }
    int posts() { return requests("usage_heartbeat.php"); }
    // Lets the steps that setEnabled starts without waiting reach their end. Each step holds
    // the heartbeat until it ends, so once the test's pointer is the only one left every post
    // they made has had its answer, and the server has counted it: what did not arrive by
    // then was never sent.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return heartbeat.use_count() == 1; }))
            << "a step of the heartbeat did not end";
    }

    std::shared_ptr<AnonymousUsageHeartbeat> heartbeat;
};

TEST_F(UsageHeartbeatTest, OncePerUtcDayWithItsKeysAndTheDayStoredOnlyAfterA2xx) {
    clock->set(QDateTime(QDate(2026, 12, 18), QTime(23, 30), Qt::UTC).toLocalTime());
    server.faults().set("usage_heartbeat.php", {.status = 500, .times = 1});
    send();
    EXPECT_FALSE(t.preferences->getString(kLastDay).has_value());
    send();  // tried again the same day after the failure
    send();  // accepted already: nothing
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(t.preferences->getString(kLastDay), "2026-12-18");
    const QString id = t.preferences->getString(kInstallation).value_or("");
    ASSERT_EQ(server.state().usageInstallations.count(id), 1u);
    const Json& body = server.state().usageInstallations.at(id);
    EXPECT_EQ(body.dump(), Json::parse(R"({"installation_id":")" + id.toStdString() +
                                       R"(","app_type":"","platform":"windows",)"
                                       R"("app_version":"1.0.5+14"})")
                               .dump());

    // Just after midnight UTC it goes again, with the same installation id.
    clock->set(QDateTime(QDate(2026, 12, 19), QTime(0, 1), Qt::UTC).toLocalTime());
    send();
    EXPECT_EQ(posts(), 3);
    EXPECT_EQ(t.preferences->getString(kLastDay), "2026-12-19");
    EXPECT_EQ(t.preferences->getString(kInstallation), id);
}

TEST_F(UsageHeartbeatTest, SwitchingOffAsksForDeletionUntilTheServerConfirms) {
    send();
    const QString id = t.preferences->getString(kInstallation).value_or("");
    ASSERT_EQ(server.state().usageInstallations.count(id), 1u);

    server.faults().set("usage_heartbeat.php", {.status = 503, .times = 2});
    waitFor(heartbeat->setEnabled(AppConfig::retail(), false));
    settle();
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(t.preferences->getBool(kPending), true);
    send();  // the deletion again, no heartbeat
    EXPECT_EQ(posts(), 3);
    EXPECT_EQ(t.preferences->getBool(kPending), true);
    send();
    EXPECT_EQ(posts(), 4);
    EXPECT_FALSE(t.preferences->containsKey(kPending));
    EXPECT_FALSE(t.preferences->containsKey(kLastDay));
    EXPECT_EQ(server.state().usageInstallations.count(id), 0u);
    send();  // off and nothing pending: silence
    EXPECT_EQ(posts(), 4);

    // On again: at once, even though a heartbeat went out today, under the same id.
    waitFor(heartbeat->setEnabled(AppConfig::retail(), true));
    settle();
    EXPECT_EQ(posts(), 5);
    EXPECT_EQ(server.state().usageInstallations.count(id), 1u);
}

TEST_F(UsageHeartbeatTest, SwitchingOffWithoutAnInstallationIdJustClearsThePendingFlag) {
    waitFor(heartbeat->setEnabled(AppConfig::retail(), false));
    settle();
    EXPECT_EQ(posts(), 0);
    EXPECT_FALSE(t.preferences->containsKey(kPending));
    EXPECT_EQ(t.preferences->getBool(kAnonymousUsageEnabledKey), false);
}

}  // namespace
}  // namespace sync_engine_test
