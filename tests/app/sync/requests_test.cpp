/*
 * Checks how sync requests are addressed, how their answers are read and what reaches the log. The
 * first tests call the helpers directly with literal bodies. The last two run passes of the
 * fixture's engine against its server, with a fault set on the push script beforehand, and then
 * search the collected log lines.
 */
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_log.h"
#include "core/sync/sync_requests.h"
#include "sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

TEST(SyncEndpoint, JoinsTheRootAndReplacesTheScriptOfAScriptUrl) {
    EXPECT_EQ(buildSyncEndpoint(" https://h/api ", "sync_push.php"), "https://h/api/sync_push.php");
    EXPECT_EQ(buildSyncEndpoint("https://h/api/", "sync_push.php"), "https://h/api/sync_push.php");
    EXPECT_EQ(buildSyncEndpoint("https://h/api", "sync_pull.php?after_cursor=0"),
              "https://h/api/sync_pull.php?after_cursor=0");
    // The base's own query goes with its script, whereas a query on the script argument is kept,
    // as in the case before.
    EXPECT_EQ(buildSyncEndpoint("https://h/api/sync_push.php?x=1", "upload_asset.php"),
              "https://h/api/upload_asset.php");
}

TEST(SyncResponses, UnknownSyncCodeIsOnlyA404NamingIt) {
    EXPECT_TRUE(SyncRequests::isUnknownSyncCodeResponse("Unknown SYNC code", 404));
    EXPECT_TRUE(SyncRequests::isUnknownSyncCodeResponse(R"({"error": "unknown sync code"})", 404));
    EXPECT_FALSE(SyncRequests::isUnknownSyncCodeResponse("not found", 404));
    // The wording alone is not enough: the same text under status 400 is refused.
    EXPECT_FALSE(SyncRequests::isUnknownSyncCodeResponse("unknown sync code", 400));
    EXPECT_EQ(SyncRequests::serverErrorMessage(R"({"error": " bad "})", "x"), " bad ");
    // A blank error falls back to the second argument, while a non-blank one keeps its outer
    // spaces.
    EXPECT_EQ(SyncRequests::serverErrorMessage(R"({"error": "  "})", "x"), "x");
}

TEST(SyncResponses, PreviewsAreShortAndCarryNoSecret) {
    const QString longBody = QString(300, QLatin1Char('a'));
    // The preview stops at 220 characters plus dots, but body_length still gives the full 300.
    EXPECT_EQ(syncHttpResponseLogLine("sync_push", longBody, 500),
              "sync_push status=500 body_length=300 body_preview=\"" + QString(220, 'a') + "...\"");
    EXPECT_EQ(syncHttpResponseLogLine("sync_push", "{\"ok\": true}", 200),
              "sync_push status=200 body_length=12");
    // The first code sits in free text with no key before it, so kCode is passed along to have it
    // masked. The line break also collapses into a single space.
    const QString secretBody = QStringLiteral(
        "{\"error\":\"code K7QX2MZP9A taken\",\n \"sync_code\": \"ABCDEFGHJK\", "
        "\"token\":\"tok-1\", \"recovery_code\": \"ABCD-EFGH-...\"} sync_code=QWERTYUIOP");
    const QString preview = syncBodyPreview(secretBody, {kCode});
    for (const char* secret : {"K7QX2MZP9A", "ABCDEFGHJK", "tok-1", "ABCD-EFGH", "QWERTYUIOP"}) {
        EXPECT_FALSE(preview.contains(secret)) << preview.toStdString();
    }
    EXPECT_EQ(preview, R"({"error":"code *** taken", "sync_code": "***", "token":"***", )"
                       R"("recovery_code": "***"} sync_code=***)");
    // A secret cut off by the end of the body is hidden as well.
    EXPECT_EQ(redactSyncSecrets(R"({"token": "abc)"), R"({"token": "***")");
}

using RequestLogTest = SyncEngineTest;

TEST_F(RequestLogTest, ThePassesTraceNeverCarriesTheSyncCode) {
    addBusiness();
    addProduct("p1");
    server.faults().set("sync_push.php",
                        {.status = 500,
                         .body = QByteArray(R"({"error": "no", "sync_code": "K7QX2MZP9A"})"),
                         .times = 2});
    runPass();
    // Moving the clock to the retry time lets the next pass run without really waiting.
    // nextRetryAt must hold a value here, which the failed pass provides.
    clock->set(*engine->nextRetryAt());
    runPass();
    clock->set(*engine->nextRetryAt());
    runPass();
    EXPECT_TRUE(logged("seed_push status=500"));
    EXPECT_TRUE(logged("body_preview="));
    EXPECT_FALSE(logs.join('\n').contains(kCode, Qt::CaseInsensitive))
        << logs.join('\n').toStdString();
}

TEST_F(RequestLogTest, AStalledServerEndsTheRequestByItsTimeOut) {
    addBusiness();
    SyncServiceOptions o = options();
    // Only the third limit is below the server's 1500 ms delay, so the 150 in the logged message
    // identifies the one that fired.
    o.timeouts = SyncTimeouts{2000, 2000, 150, 2000};
    engine = SyncService::create(t.db, o);
    server.faults().set("sync_push.php", {.delayMs = 1500, .times = 1});
    runPass();
    EXPECT_TRUE(logged("Seed push error: Exception: No answer within 150 ms"))
        << logs.join('\n').toStdString();
    EXPECT_EQ(engine->consecutiveFailures(), 1);
}

}  // namespace
}  // namespace sync_engine_test
