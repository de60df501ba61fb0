/*
 * Tests the faults that the sync server can be told to commit. A test sets a fault under a
 * script's name, sends a request, and compares three things: what reaches the client, what the
 * server has stored, and how many requests it has counted or is holding back. Most tests use raw
 * sockets so that a client library cannot retry or hide a broken connection. Server and test share
 * one thread, so the server acts while the test waits in the event loop. The random plan is tested
 * without a server.
 */
#include <QTest>

#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

class FaultTest : public SyncServerTest {
protected:
    // Sends one request on a raw connection and reads until the server closes it: what a
    // dropped connection looks like without an HTTP client retrying behind the test's back.
    QByteArray rawExchange(const QByteArray& request) {
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
        // This blocks without running the event loop and still succeeds, because the operating
        // system completes the loopback connection for a listening socket before the server
        // accepts it.
        EXPECT_TRUE(socket.waitForConnected(kWaitMs));
        socket.write(request);
        QByteArray received;
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        // The wait runs the event loop in which the server reads the request and closes the
        // connection. Spy and reader are connected before it, so neither the data nor the close is
        // missed.
        EXPECT_TRUE(closed.wait(kWaitMs));
        return received + socket.readAll();
    }

    QByteArray rawSeedPush() {
        const QByteArray body = json_io::dump(
            pushBody(QStringLiteral("d1"),
                     {record("businesses", kBusiness, businessRow(kBusiness, kCode))}));
        // The request must be complete by itself: the blank line ends the headers, and
        // Content-Length is the body's size in bytes, which tells the server where the request
        // ends.
        return "POST /api/sync_push.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/json\r\nX-Tallymar-Sync-Code: " +
               QByteArray(kCode) + "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }
};

// An empty status or body leaves that half of the answer to the server: a status alone comes with
// the injected fault error body, a body alone goes out with 200.
ScriptFault forcedAnswer(std::optional<int> status, std::optional<QByteArray> body) {
    ScriptFault fault;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

TEST_F(FaultTest, ForcedAnswersReplaceTheScript) {
    struct Case {
        std::optional<int> forcedStatus;
        std::optional<QByteArray> forcedBody;
        int status;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        {503, std::nullopt, 503, R"({"ok":false,"error":"injected fault"})"},
        {404, "Unknown Sync Code", 404, "Unknown Sync Code"},
        {std::nullopt, "<html>not json</html>", 200, "<html>not json</html>"},
    };
    for (const Case& c : cases) {
        // Setting a fault replaces the one of the case before, so the cases need no clearing in
        // between.
        server.faults().set(QStringLiteral("sync_push.php"),
                            forcedAnswer(c.forcedStatus, c.forcedBody));
        const Reply reply = push(QStringLiteral("d1"),
                                 {record("businesses", kBusiness, businessRow(kBusiness, kCode))});
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        // A forced answer stands in for the script, so even the case answered with 200 stores
        // nothing.
        EXPECT_EQ(server.state().businessById(kBusiness), nullptr);
    }
    // The last fault has no limit on its times and would also answer the seeding push.
    server.faults().clear(QStringLiteral("sync_push.php"));
    seedBusiness();
    // Three forced answers and the seeding push make 4: faulted requests are counted, and clearing
    // a fault does not reset the count.
    EXPECT_EQ(server.faults().requestCount(QStringLiteral("sync_push.php")), 4);
}

TEST_F(FaultTest, FaultsCanApplyToTheNextRequestsOnly) {
    seedBusiness();
    // The first two pulls use the fault up, and the third reaches the script.
    server.faults().set(QStringLiteral("sync_pull.php"), {.status = 500, .times = 2});
    EXPECT_EQ(pull(QStringLiteral("d2")).status, 500);
    EXPECT_EQ(pull(QStringLiteral("d2")).status, 500);
    EXPECT_EQ(pull(QStringLiteral("d2")).status, 200);
    EXPECT_EQ(server.faults().requestCount(QStringLiteral("sync_pull.php")), 3);
    // Other scripts are not touched by a fault and counted on their own.
    EXPECT_EQ(server.faults().requestCount(QStringLiteral("sync_push.php")), 1);
    EXPECT_EQ(server.faults().requestCount(QStringLiteral("export_business.php")), 0);
}

TEST_F(FaultTest, DelayedAnswersStillArriveAndTheConnectionGoesOn) {
    // Set before the seeding, so that the seeding push is the request whose answer is delayed.
    server.faults().set(QStringLiteral("sync_push.php"), {.delayMs = 50});
    seedBusiness();
    // The next request reuses the kept-alive connection the delayed answer went out on.
    const Reply pulled = pull(QStringLiteral("d2"));
    EXPECT_EQ(pulled.status, 200);
    EXPECT_EQ(changeIds(pulled), (std::vector<std::string>{"businesses/b-1"}));
}

TEST_F(FaultTest, DroppedBeforeHandlingChangesNothing) {
    server.faults().set(QStringLiteral("sync_push.php"),
                        {.drop = ScriptFault::Drop::beforeHandling});
    // Nothing comes back before the close, not even a status line.
    EXPECT_EQ(rawExchange(rawSeedPush()), QByteArray());
    EXPECT_EQ(server.state().businessById(kBusiness), nullptr);
    EXPECT_EQ(server.faults().requestCount(QStringLiteral("sync_push.php")), 1);
}

TEST_F(FaultTest, DroppedAfterHandlingKeepsWhatWasApplied) {
    server.faults().set(QStringLiteral("sync_push.php"),
                        {.drop = ScriptFault::Drop::afterHandling, .times = 1});
    EXPECT_EQ(rawExchange(rawSeedPush()), QByteArray());
    ASSERT_NE(server.state().businessById(kBusiness), nullptr);
    // The device sends the seed again; the server takes it as it did the first time.
    seedBusiness();
    // The first push was applied although its answer was lost, and the same row sent again is
    // logged as a second change.
    EXPECT_EQ(business().lastCursor, 2);
}

TEST_F(FaultTest, AHeldBackAnswerLeavesTheScriptRunAtOnce) {
    // The delay must be long enough for the checks below to run between the script and its answer;
    // 400 ms leaves room for the polling of qWaitFor.
    server.faults().set(QStringLiteral("sync_push.php"),
                        {.delayMs = 400, .delayAnswerOnly = true, .times = 1});
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
    ASSERT_TRUE(socket.waitForConnected(kWaitMs));
    socket.write(rawSeedPush());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.state().businessById(kBusiness); }, kWaitMs));
    EXPECT_EQ(socket.bytesAvailable(), 0);  // applied, not yet answered
    EXPECT_EQ(server.heldBack(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, kWaitMs));
    EXPECT_TRUE(socket.readAll().startsWith("HTTP/1.1 200"));
    EXPECT_EQ(server.heldBack(), 0);
}

// A held-back answer whose device hung up is counted until its time has come and then no
// longer, so a test waiting for the server to hold nothing back ends.
TEST_F(FaultTest, AHeldBackAnswerToADeviceThatHungUpEndsItsCount) {
    server.faults().set(QStringLiteral("sync_push.php"),
                        {.delayMs = 300, .delayAnswerOnly = true, .times = 1});
    // Held by pointer so that the socket can be destroyed before the last wait, as with a device
    // that is gone.
    auto socket = std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
    ASSERT_TRUE(socket->waitForConnected(kWaitMs));
    socket->write(rawSeedPush());
    // Hanging up earlier could lose the request before the server has read it, and there would be
    // no held-back answer to count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldBack() == 1; }, kWaitMs));
    socket->abort();
    socket.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.heldBack() == 0; }, kWaitMs));
}

// A held request waits until the test lets it go, however long that is: its script with it,
// or only its answer.
TEST_F(FaultTest, AHeldRequestWaitsUntilItIsLetGo) {
    // Both rounds use the same server. In the first the script is held, so the cursor stays at 0
    // until the release; in the second the business exists already, and the cursor has moved on
    // while the answer is still held.
    for (const bool answerOnly : {false, true}) {
        SCOPED_TRACE(answerOnly ? "the answer held" : "the script held");
        // The business does not exist before the first round's script has run, so a missing one
        // reads as 0.
        const auto cursor = [this] {
            const BusinessRecord* b = server.state().businessById(kBusiness);
            return b ? b->lastCursor : 0;
        };
        const int64_t before = cursor();
        server.faults().set(QStringLiteral("sync_push.php"),
                            {.delayAnswerOnly = answerOnly, .hold = true, .times = 1});
        QSignalSpy held(&server, &SyncTestServer::requestHeld);
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
        ASSERT_TRUE(socket.waitForConnected(kWaitMs));
        socket.write(rawSeedPush());
        ASSERT_TRUE(held.wait(kWaitMs));
        EXPECT_EQ(held.takeFirst().at(0).toString(), QStringLiteral("sync_push.php"));
        EXPECT_EQ(server.heldBack(), 1);
        // The cursor has moved by now exactly when the answer alone is held.
        EXPECT_EQ(cursor() > before, answerOnly);
        // The server runs in this thread: an answer not held would come while it waits.
        QTest::qWait(300);
        EXPECT_EQ(socket.bytesAvailable(), 0);
        EXPECT_EQ(server.releaseHeld(), 1);
        EXPECT_EQ(server.heldBack(), 0);
        // Read without handling events in between: a held script has run by the time releaseHeld
        // returns. The answer still needs the event loop to travel, hence the wait below.
        EXPECT_GT(cursor(), before);
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, kWaitMs));
        EXPECT_TRUE(socket.readAll().startsWith("HTTP/1.1 200"));
        // The release above emptied the list, so a second one finds nothing to let go.
        EXPECT_EQ(server.releaseHeld(), 0);
    }
}

TEST_F(FaultTest, ADelayedScriptStillRunsAfterTheDeviceHungUp) {
    // The second must outlast the wait for the request, the two checks and the hang-up below,
    // which all have to happen before the script runs.
    server.faults().set(QStringLiteral("sync_push.php"), {.delayMs = 1000, .times = 1});
    {
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
        ASSERT_TRUE(socket.waitForConnected(kWaitMs));
        socket.write(rawSeedPush());
        // A request is counted on arrival, before its delay, so the count tells that the server
        // has it while the script is still to come.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server.faults().requestCount(QStringLiteral("sync_push.php")) == 1; },
            kWaitMs));
        EXPECT_EQ(server.state().businessById(kBusiness), nullptr);  // held back
        EXPECT_EQ(server.heldBack(), 1);
        socket.abort();
    }
    // The socket has been destroyed by now, so the business can come from nothing but the delayed
    // script.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.state().businessById(kBusiness); }, kWaitMs));
    EXPECT_EQ(server.heldBack(), 0);
}

TEST_F(FaultTest, ADuplicatedRequestRunsTwiceAndIsAnsweredTwice) {
    server.faults().set(QStringLiteral("sync_push.php"), {.duplicate = true, .times = 1});
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
    ASSERT_TRUE(socket.waitForConnected(kWaitMs));
    socket.write(rawSeedPush());
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    // The answers may arrive in one read or in several, so the status lines are counted in
    // everything received so far.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.count("HTTP/1.1 200") == 2; }, kWaitMs))
        << received.toStdString();
    EXPECT_EQ(business().lastCursor, 2);  // the business row, taken twice
}

TEST(FaultPlan, ARandomPlanFaultsAShareOfItsScriptsRepeatably) {
    // Plays 1000 requests, pulls and pushes in turn, against a fresh FaultInjection and writes one
    // letter for each fault drawn. Starting afresh makes the plan's seed the sole source of
    // chance, so equal plans must give equal strings.
    auto draw = [](const RandomFaultPlan& plan) {
        FaultInjection faults;
        faults.setRandomFaults(plan);
        QString kinds;
        for (int i = 0; i < 1000; ++i) {
            const auto fault = faults.takeFor(i % 2 ? QStringLiteral("sync_push.php")
                                                    : QStringLiteral("sync_pull.php"));
            if (!fault) continue;
            // The order of the tests matters: a delay of the answer also has a delayMs, so it must
            // be recognised before the plain delay. What fits none of them becomes f.
            kinds += fault->duplicate                                   ? 'u'
                     : fault->status                                    ? 's'
                     : fault->delayAnswerOnly                           ? 'a'
                     : fault->delayMs > 0                               ? 'd'
                     : fault->drop == ScriptFault::Drop::beforeHandling ? 'b'
                                                                        : 'f';
        }
        EXPECT_EQ(faults.randomFaultsDrawn(), kinds.size());
        EXPECT_FALSE(faults.takeFor(QStringLiteral("sync/socket")));
        return kinds;
    };
    const RandomFaultPlan plan{.share = 0.2, .seed = 5, .delayMs = 10, .lateScripts = true};
    const QString kinds = draw(plan);
    EXPECT_EQ(draw(plan), kinds);
    // A share of 0.2 of 1000 requests is about 200. The bounds leave 50 on either side, and the
    // fixed seed keeps the result the same from run to run.
    EXPECT_GT(kinds.size(), 150);
    EXPECT_LT(kinds.size(), 250);
    for (const QChar kind : QStringLiteral("usadbf"))
        EXPECT_TRUE(kinds.contains(kind)) << kind.toLatin1();
    // Without late scripts every delay holds back only the answer.
    EXPECT_FALSE(draw({.share = 0.2, .seed = 5, .delayMs = 10}).contains('d'));
    // Limited to its scripts: only every second request is one of them.
    const QString pushOnly = draw({.share = 1.0, .seed = 5, .scripts = {"sync_push.php"}});
    // With a share of 1.0 each push is faulted and no pull is: the odd values of i from 0 to 999
    // are 500.
    EXPECT_EQ(pushOnly.size(), 500);
}

TEST_F(FaultTest, SocketUpgradesCanBeDropped) {
    seedBusiness();
    // The socket's path serves as its script name here, so upgrades are faulted and counted like
    // the scripts.
    server.faults().set(QStringLiteral("sync/socket"), {.drop = ScriptFault::Drop::beforeHandling});
    QWebSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
    QUrl target = url(QStringLiteral("sync/socket"));
    // QWebSocket opens ws addresses, so the scheme is swapped while host, port and path stay.
    target.setScheme(QStringLiteral("ws"));
    socket.open(target);
    EXPECT_TRUE(disconnected.wait(kWaitMs));
    EXPECT_EQ(server.faults().requestCount(QStringLiteral("sync/socket")), 1);
    // The connection ended during the upgrade: the request was counted, but no socket was
    // registered as open.
    EXPECT_EQ(server.sockets().openCount(), 0);
}

}  // namespace
}  // namespace sync_server_test
