#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_http.h"
#include "core/sync/sync_json.h"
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
    EXPECT_EQ(buildSyncEndpoint("https://h/api/sync_push.php?x=1", "upload_asset.php"),
              "https://h/api/upload_asset.php");
}

TEST(SyncResponses, UnknownSyncCodeIsOnlyA404NamingIt) {
    EXPECT_TRUE(SyncRequests::isUnknownSyncCodeResponse("Unknown SYNC code", 404));
    EXPECT_TRUE(SyncRequests::isUnknownSyncCodeResponse(R"({"error": "unknown sync code"})", 404));
    EXPECT_FALSE(SyncRequests::isUnknownSyncCodeResponse("not found", 404));
    EXPECT_FALSE(SyncRequests::isUnknownSyncCodeResponse("unknown sync code", 400));
    EXPECT_EQ(SyncRequests::serverErrorMessage(R"({"error": " bad "})", "x"), " bad ");
    EXPECT_EQ(SyncRequests::serverErrorMessage(R"({"error": "  "})", "x"), "x");
}

TEST(SyncResponses, PreviewsAreShortAndCarryNoSecret) {
    const QString longBody = QString(300, QLatin1Char('a'));
    EXPECT_EQ(syncHttpResponseLogLine("sync_push", longBody, 500),
              "sync_push status=500 body_length=300 body_preview=\"" + QString(220, 'a') + "...\"");
    EXPECT_EQ(syncHttpResponseLogLine("sync_push", "{\"ok\": true}", 200),
              "sync_push status=200 body_length=12");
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

// A body that is logged and the secrets in it that the log must not show.
struct Case {
    const char* label;
    QString body;
    QStringList hidden;
};

// The preview of each body, for a request that carried kCode, shows none of its secrets.
template <size_t N>
void expectHidden(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        const QString preview = syncBodyPreview(c.body, {QString(kCode)});
        for (const QString& secret : c.hidden) {
            EXPECT_FALSE(preview.contains(secret, Qt::CaseInsensitive))
                << c.label << ": " << preview.toStdString();
        }
    }
}

// Every form the app reads as the same code, and every digest and salt a staff or business
// row carries, in the bodies that are logged.
TEST(SyncResponses, PreviewsHideEveryFormOfACodeAndEveryDigestAndSalt) {
    const QString recovery = QStringLiteral("K7QX-2MZP-9ABC-DEFG-0123456789ABCDEF0123456789ABCDEF");
    const QString digest = QString(64, QLatin1Char('e'));
    const Case cases[] = {
        {"pairing code with a blank", "code K7QX 2MZP9A is linked", {"K7QX", "2MZP9A"}},
        {"pairing code with dashes, lower case", "code k7qx-2mzp-9a", {"k7qx", "2mzp"}},
        {"recovery code as typed", "bad code " + recovery, {"0123456789ABCDEF", "K7QX-2MZP"}},
        {"recovery code lower case, blanks",
         "bad code " + recovery.toLower().replace('-', ' '),
         {"0123456789abcdef", "k7qx 2mzp"}},
        {"recovery code without dashes",
         "bad " + recovery.toUpper().remove('-'),
         {"0123456789ABCDEF"}},
        {"staff row",
         R"({"staff_users":[{"id":"s1","pin_salt":"9c1e2f34-aaaa-bbbb-cccc-0123456789ab",)"
         R"("pin_hash":")" +
             digest + R"(","display_name":"Ann"}]})",
         {"9c1e2f34", "eeeeeeee"}},
        {"business row",
         R"({"recovery_code_hash": "abc123def456", "Device_Token": "t-77", "name": "Shop"})",
         {"abc123def456", "t-77"}},
        {"form text", "pin_hash=abcdef12&pin_salt=salt-9", {"abcdef12", "salt-9"}},
        {"a bare digest", "digest " + digest + " refused", {"eeeeeeee"}},
    };
    for (const Case& c : cases) {
        const QString preview = syncBodyPreview(c.body, {QString(kCode), recovery});
        const QString line =
            syncHttpResponseLogLine("recover_business", c.body, 400, {QString(kCode), recovery});
        for (const QString& secret : c.hidden) {
            EXPECT_FALSE(preview.contains(secret, Qt::CaseInsensitive))
                << c.label << ": " << preview.toStdString();
            EXPECT_FALSE(line.contains(secret, Qt::CaseInsensitive)) << c.label;
        }
    }
    // Codes the request did not carry, in the forms the app reads as a code, digests in
    // hexadecimal and base64, and values under any key naming a PIN, salt, hash, token,
    // secret or password.
    const QString dashedId =
        QStringLiteral("K7QX-2MZP-9ABC-DEFG-01234567-89AB-CDEF-0123-456789ABCDEF");
    const Case unknown[] = {
        {"recovery code with underscores",
         "bad " + QString(recovery).replace('-', '_'),
         {"0123456789ABCDEF", "K7QX_2MZP"}},
        {"recovery code with dots",
         "bad " + QString(recovery).replace('-', '.'),
         {"0123456789ABCDEF", "K7QX.2MZP"}},
        {"recovery code, id part dashed", "bad " + dashedId, {"01234567-89AB", "K7QX-2MZP"}},
        {"recovery code, lower case", "bad " + dashedId.toLower(), {"01234567", "k7qx"}},
        {"a 40-hex digest", "sha1 " + QString(40, QLatin1Char('c')) + " refused", {"cccccccc"}},
        {"a base64 digest",
         R"({"error":"digest n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sFbDwCgg= bad"})",
         {"n4bQgYhM", "FaO/Txsr"}},
        {"keys holding pin, salt",
         R"({"staff_pin":"1234","new_pin": 5678,"salt_value":"xyz-1"})",
         {"1234", "5678", "xyz-1"}},
        {"keys holding secret, password",
         R"({"client_secret":"s3cr3t","old_password":"hunter2","staff_pin_hash":"zz9"})",
         {"s3cr3t", "hunter2", "zz9"}},
        {"a bearer credential",
         R"({"auth":"Bearer eyJhbGciOi.payload-9"})",
         {"eyJhbGciOi", "payload-9"}},
        {"a bearer header echoed", "Authorization: bearer abc.DEF-123", {"abc.DEF-123"}},
        {"form keys", "new_pin=4321&salt_value=q-7", {"4321", "q-7"}},
    };
    expectHidden(unknown);
    // The pairing code written with dots, as the request carried it.
    EXPECT_EQ(syncBodyPreview("code K7QX.2MZP.9A is linked", {kCode}), "code *** is linked");
    EXPECT_EQ(syncBodyPreview(R"({"auth_epoch": 5, "ok": false, "rows": 12})"),
              R"({"auth_epoch": 5, "ok": false, "rows": 12})");
    // What is no secret stays readable.
    EXPECT_EQ(syncBodyPreview(R"({"display_name":"Ann","error":"Unknown sync code"})", {kCode}),
              R"({"display_name":"Ann","error":"Unknown sync code"})");
    EXPECT_EQ(syncBodyPreview(R"({"pin_hash":"ab", "name":"Shop"})"),
              R"({"pin_hash":"***", "name":"Shop"})");
}

// A server's error may quote the body it refused inside its JSON string, its quotes escaped
// once or more deeply, and a secret key may hold an array: every item is hidden, at any
// depth, also where the body is cut off, and what is no secret stays readable.
TEST(SyncResponses, PreviewsHideSecretsQuotedInAStringAndEveryItemOfAnArray) {
    const Case cases[] = {
        {"a body escaped in a string", R"({"error":"bad body {\"pin\":\"4321\"}"})", {"4321"}},
        {"escaped twice",
         R"({"error":"outer {\"detail\":\"bad {\\\"staff_pin\\\":\\\"4321\\\"}\"}"})",
         {"4321"}},
        {"a bare number escaped", R"({"error":"bad {\"new_pin\":5678}"})", {"5678"}},
        {"an array", R"({"pins":["4321","8765"],"ok":false})", {"4321", "8765"}},
        {"an array of numbers, spaced", R"({"pins": [ 4321 , 8765 ]})", {"4321", "8765"}},
        {"arrays in an array", R"({"pin_hashes":[["ab12cd"],["ef34gh"]]})", {"ab12cd", "ef34gh"}},
        {"an array cut off", R"({"pins":["4321","87)", {"4321", "87"}},
        {"an array escaped in a string",
         R"({"error":"bad {\"pins\":[\"4321\",\"8765\"]}"})",
         {"4321", "8765"}},
    };
    expectHidden(cases);
    EXPECT_EQ(syncBodyPreview(R"({"error":"bad body {\"pin\":\"4321\"}"})"),
              R"({"error":"bad body {\"pin\":\"***\"}"})");
    EXPECT_EQ(syncBodyPreview(R"({"pins":["4321","8765"],"items":["a","b"]})"),
              R"({"pins":"***","items":["a","b"]})");
    EXPECT_EQ(syncBodyPreview(R"({"error":"bad body {\"name\":\"Ann\",\"rows\":[1,2]}"})"),
              R"({"error":"bad body {\"name\":\"Ann\",\"rows\":[1,2]}"})");
}

TEST(SyncJson, NumbersAreTakenAsIntegersOnlyWithinTheirRange) {
    struct Case {
        QJsonValue value;
        std::optional<int64_t> integer;
    };
    const Case cases[] = {
        {7, 7},
        {7.9, 7},
        {-7.9, -7},
        {9007199254740992.0, int64_t(9007199254740992)},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
        {9223372036854775808.0, std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {QStringLiteral("7"), std::nullopt},
        {true, std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(syncJsonInteger(c.value), c.integer) << c.value.toDouble();
    }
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
    o.timeouts = SyncTimeouts{2000, 2000, 150, 2000};
    engine = SyncService::create(t.db, o);
    server.faults().set("sync_push.php", {.delayMs = 1500, .times = 1});
    runPass();
    EXPECT_TRUE(logged("Seed push error: Exception: No answer within 150 ms"))
        << logs.join('\n').toStdString();
    EXPECT_EQ(engine->consecutiveFailures(), 1);
}

// A bent answer that sends the device to another server must not take the pairing code
// there, in the header or (after a 307) in a body; a redirect within the server is followed.
TEST_F(RequestLogTest, RedirectsElsewhereFailWithoutTakingTheCodeAlong) {
    QTcpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen(QHostAddress(QHostAddress::LocalHost)));
    QByteArray received;
    QObject::connect(&elsewhere, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = elsewhere.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead,
                             [&received, socket] { received += socket->readAll(); });
        }
    });
    const QByteArray away =
        "http://127.0.0.1:" + QByteArray::number(elsewhere.serverPort()) + "/api/sync_push.php";
    for (const int status : {301, 302, 307, 308}) {
        SCOPED_TRACE(status);
        HttpReply moved = HttpReply::error(status, QStringLiteral("moved"));
        moved.headers.append({"Location", away});
        server.faults().setReplyMutator(
            [moved](const QString&, const HttpRequest&, HttpReply& reply) { reply = moved; });
        QFuture<SyncHttpResponse> sent = sendSyncRequest(
            SyncHttpRequest::postJson(QUrl(server.baseUrl().toString() + "/sync_push.php"),
                                      R"({"sync_code":"K7QX2MZP9A"})", QString(kCode)),
            SyncTimeouts{2000, 2000, 2000, 2000});
        waitFor(sent);
        EXPECT_FALSE(failureOf(sent).isEmpty());
    }
    // A request forwarded there went before its answer came back; a line the test sends
    // there itself, once it has arrived, shows that everything sent before it has too.
    QTcpSocket last;
    last.connectToHost(QHostAddress(QHostAddress::LocalHost), elsewhere.serverPort());
    ASSERT_TRUE(last.waitForConnected(60000));
    last.write("sent-last-by-the-test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.contains("sent-last-by-the-test"); }, 60000));
    EXPECT_FALSE(received.contains(kCode)) << received.toStdString();

    HttpReply within = HttpReply::error(307, QStringLiteral("moved"));
    within.headers.append({"Location", server.baseUrl().toEncoded() + "/store_config.php"});
    server.faults().setReplyMutator(
        [&](const QString& script, const HttpRequest&, HttpReply& reply) {
            if (script == QLatin1String("sync_policy_status.php")) reply = within;
        });
    QFuture<SyncHttpResponse> followed = sendSyncRequest(
        SyncHttpRequest::get(QUrl(server.baseUrl().toString() + "/sync_policy_status.php")),
        SyncTimeouts{2000, 2000, 2000, 2000});
    waitFor(followed);
    ASSERT_EQ(failureOf(followed), "");
    EXPECT_EQ(followed.result().status, 200);
    EXPECT_EQ(requests("store_config.php"), 1);
}

// Finished clients are closed away from the engine's thread; none may be left closing, nor
// a request under way, when the application object goes.
TEST(SyncClientExit, TheProgramEndsCleanlyWithARequestUnderWayAndRightAfterAPass) {
    for (const char* moment : {"in-flight", "after-pass"}) {
        SCOPED_TRACE(moment);
        QProcess child;
        child.start(QStringLiteral(TALLYMAR_SYNC_EXIT_CHILD), {QString::fromLatin1(moment)});
        ASSERT_TRUE(child.waitForStarted(60000));
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray errors = child.readAllStandardError();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(child.readAllStandardOutput(), "ended\n") << errors.toStdString();
    }
}

}  // namespace
}  // namespace sync_engine_test
