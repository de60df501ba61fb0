/*
 * Tests the scripts through which a device reports about itself or asks to be forgotten: health
 * reports, usage heartbeats, feedback and account deletion. Health reports and deletion concern a
 * seeded business and are checked against its sync code, while heartbeats and feedback are taken
 * without one. Each test posts JSON and then looks into the server's state, which lives in the
 * same process.
 */
#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

TEST_F(SyncServerTest, HealthReportIsKeptPerDevice) {
    seedBusiness();
    const Json report = Json::parse(R"({"sync_code":"K7QX2MZP9A","device_id":"d1",
        "pending_rows":3,"failed_rows":1,"local_cursor":7,"last_error":"pull_failed",
        "app_version":"1.0.3+11","app_type":""})");
    const Reply reply = post(QStringLiteral("sync_health_report.php"), report, kCode);
    ASSERT_EQ(reply.status, 200);
    const HealthReport& kept = business().healthReports.at(QStringLiteral("d1"));
    EXPECT_EQ(kept.pendingRows, 3);
    EXPECT_EQ(kept.failedRows, 1);
    EXPECT_EQ(kept.localCursor, 7);
    EXPECT_EQ(kept.lastError, "pull_failed");
    // The body is unchanged and still names the right code, so the 404 comes from the code passed
    // beside it.
    EXPECT_EQ(
        post(QStringLiteral("sync_health_report.php"), report, QStringLiteral("OTHER23456")).status,
        404);
}

TEST_F(SyncServerTest, UsageHeartbeatRecordsAndForgetsTheInstallation) {
    const Json heartbeat = Json::parse(R"({"installation_id":"i-1","app_type":"",
        "platform":"windows","app_version":"1.0.5+14"})");
    // No business is seeded in this test: an installation is known by its installation_id alone.
    EXPECT_EQ(post(QStringLiteral("usage_heartbeat.php"), heartbeat).status, 200);
    EXPECT_EQ(server.state().usageInstallations.count(QStringLiteral("i-1")), 1u);
    const Json deletion = Json::parse(R"({"action":"delete","installation_id":"i-1"})");
    EXPECT_EQ(post(QStringLiteral("usage_heartbeat.php"), deletion).status, 200);
    EXPECT_TRUE(server.state().usageInstallations.empty());
    EXPECT_EQ(
        post(QStringLiteral("usage_heartbeat.php"), Json::parse(R"({"platform":"x"})")).status,
        400);
}

TEST_F(SyncServerTest, FeedbackNeedsAKnownCategoryAndAMessageUnlessItAsksForDeletion) {
    struct Case {
        const char* body;
        int status;
    };
    // A message of blanks counts as empty, and an empty one passes with data_deletion alone. The
    // category must match to the letter, so dataDeletion is refused, and so is JSON that is not an
    // object.
    const std::vector<Case> cases = {
        {R"({"message":"Printer jams","category":"bug","device_id":"","app_version":"1.0.5+14",
            "app_variant":"retail","platform":"windows"})",
         200},
        {R"({"message":"Delete my data","category":"data_deletion","contact_email":"a@b.c"})", 200},
        {R"({"message":"","category":"data_deletion","contact_email":"a@b.c"})", 200},
        {R"({"message":"  ","category":"bug"})", 400},
        {R"({"message":"","category":"question"})", 400},
        {R"({"message":"Hi","category":"dataDeletion"})", 400},
        {R"([1,2])", 400},
    };
    for (const Case& c : cases) {
        const Reply reply = postRaw(url(QStringLiteral("submit_feedback.php")), c.body,
                                    "application/json", QString());
        EXPECT_EQ(reply.status, c.status) << c.body;
        if (c.status != 200) {
            EXPECT_EQ(reply.json["ok"], false) << c.body;
        }
    }
    // The three accepted cases are stored and the four refused ones leave nothing behind.
    EXPECT_EQ(server.state().feedback.size(), 3u);
}

TEST_F(SyncServerTest, AccountDeleteRemovesTheBusiness) {
    seedBusiness();
    Json body = Json::object();
    body["business_id"] = kBusiness;
    body["sync_code"] = "OTHER23456";
    body["app_type"] = "";
    // The business exists but the code is not its own, which gives 403; the unknown id below gives
    // 404 with the same wrong code.
    EXPECT_EQ(post(QStringLiteral("account_delete.php"), body).status, 403);
    body["business_id"] = "b-none";
    EXPECT_EQ(post(QStringLiteral("account_delete.php"), body).status, 404);

    body["business_id"] = kBusiness;
    body["sync_code"] = kCode;
    const Reply deleted = post(QStringLiteral("account_delete.php"), body);
    ASSERT_EQ(deleted.status, 200);
    // The whole answer is compared, so an added member would fail here.
    EXPECT_EQ(deleted.json, Json::parse(R"({"ok":true})"));
    EXPECT_EQ(server.state().businessById(kBusiness), nullptr);
    // The sync code goes with the business: a pull with it no longer finds anything.
    EXPECT_EQ(pull(QStringLiteral("d1")).errorText(), "unknown sync code");
}

}  // namespace
}  // namespace sync_server_test
