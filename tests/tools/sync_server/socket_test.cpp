/*
 * Tests the realtime socket that tells devices about pushed changes. A device posts for a token,
 * opens the socket and sends the token in an auth frame, which is answered with auth_ok;
 * connectDevice takes a client through these steps. SocketClient keeps the text frames in order of
 * arrival, so frame 0 answers the auth frame and notices start at 1. Waiting on a signal spy runs
 * the event loop, without which the client would see no frame and no close.
 */
#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

// A device's realtime socket, recording every text frame it is sent.
class SocketClient {
public:
    SocketClient() {
        socket.setProxy(QNetworkProxy::NoProxy);
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& message) { messages.push_back(message); });
    }

    bool open(const QUrl& url) {
        // The spy has to exist before open() is called, or it could miss the signal.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        return connected.wait(kWaitMs);
    }

    // Counts frames since the client was made, not since this call, so frames already received can
    // satisfy it at once. Each new frame starts the time limit again.
    bool waitForMessages(size_t count) {
        QSignalSpy received(&socket, &QWebSocket::textMessageReceived);
        while (messages.size() < count) {
            if (!received.wait(kWaitMs)) return false;
        }
        return true;
    }

    bool waitForClose() {
        // A closed socket does not signal disconnected a second time, so waiting for it would run
        // into the time limit.
        if (socket.state() == QAbstractSocket::UnconnectedState) return true;
        QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
        return disconnected.wait(kWaitMs);
    }

    std::string type(size_t i) const {
        return json_io::parse(messages.at(i).toUtf8()).value("type", std::string());
    }

    QWebSocket socket;
    std::vector<QString> messages;
};

class SocketTest : public SyncServerTest {
protected:
    QUrl socketUrl(const QString& prefix = QStringLiteral("/api")) const {
        QUrl u = url(QStringLiteral("sync/socket"), prefix);
        // The socket shares host and port with the scripts; only the scheme differs.
        u.setScheme(QStringLiteral("ws"));
        return u;
    }

    QString token(const QString& device, const QString& code = kCode) {
        Json body = Json::object();
        body["sync_code"] = code.toStdString();
        body["device_id"] = device.toStdString();
        body["app_type"] = "";
        const Reply reply = post(QStringLiteral("sync_socket_token.php"), body, code);
        // EXPECT is used because ASSERT works only in functions that return void. An answer
        // without a token gives an empty string, which connectDevice checks for.
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return QString::fromStdString(reply.json.value("token", std::string()));
    }

    static QString authFrame(const QString& token) {
        Json auth = Json::object();
        auth["type"] = "auth";
        auth["token"] = token.toStdString();
        return QString::fromUtf8(json_io::dump(auth));
    }

    // Opens and authenticates a socket for the device.
    void connectDevice(SocketClient& client, const QString& device) {
        const QString t = token(device);
        ASSERT_FALSE(t.isEmpty());
        ASSERT_TRUE(client.open(socketUrl()));
        client.socket.sendTextMessage(authFrame(t));
        ASSERT_TRUE(client.waitForMessages(1));
        ASSERT_EQ(client.type(0), "auth_ok");
    }
};

TEST_F(SocketTest, OtherDevicesHearOfPushedChanges) {
    seedBusiness();
    SocketClient d1;
    SocketClient d2;
    connectDevice(d1, QStringLiteral("d1"));
    connectDevice(d2, QStringLiteral("d2"));
    EXPECT_EQ(server.sockets().authenticatedCount(kBusiness), 2);

    ASSERT_EQ(push(QStringLiteral("d1"), {record("products", "p-1", productRow("p-1"))}).status,
              200);
    // Two frames are awaited because the first is the auth_ok from connecting.
    ASSERT_TRUE(d2.waitForMessages(2));
    EXPECT_EQ(d2.type(1), "sync_available");

    // Frames arrive in order, so d1's first notice being d2's push shows that d1 was not
    // told about its own.
    ASSERT_EQ(push(QStringLiteral("d2"), {record("products", "p-2", productRow("p-2"))}).status,
              200);
    ASSERT_TRUE(d1.waitForMessages(2));
    EXPECT_EQ(d1.messages.size(), 2u);
    EXPECT_EQ(d1.type(1), "sync_available");
    // The same holds for d2: it has its auth_ok and the notice of d1's push, and none for its own.
    EXPECT_EQ(d2.messages.size(), 2u);
}

TEST_F(SocketTest, TokensAreSingleUseAndUnknownOnesAreRefused) {
    seedBusiness();
    const QString t = token(QStringLiteral("d1"));
    SocketClient first;
    ASSERT_TRUE(first.open(socketUrl(QStringLiteral("/some/prefix"))));
    // A frame that is not JSON is passed over without an answer or a close, so the first frame
    // back is the auth_ok for the next one.
    first.socket.sendTextMessage(QStringLiteral("not json"));
    first.socket.sendTextMessage(authFrame(t));
    ASSERT_TRUE(first.waitForMessages(1));
    EXPECT_EQ(first.type(0), "auth_ok");

    SocketClient reused;
    // Opening succeeds even now, because the token is only looked at when the auth frame arrives.
    ASSERT_TRUE(reused.open(socketUrl()));
    reused.socket.sendTextMessage(authFrame(t));
    ASSERT_TRUE(reused.waitForMessages(1));
    EXPECT_EQ(reused.type(0), "auth_error");
    EXPECT_TRUE(reused.waitForClose());
    // The one socket still counted is the first client's, which the failed reuse of its token
    // leaves alone.
    EXPECT_EQ(server.sockets().authenticatedCount(kBusiness), 1);
}

TEST_F(SocketTest, TokenNeedsAKnownCode) {
    seedBusiness();
    Json body = Json::object();
    body["sync_code"] = "OTHER23456";
    body["device_id"] = "d1";
    const Reply unknown =
        post(QStringLiteral("sync_socket_token.php"), body, QStringLiteral("OTHER23456"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorText(), "unknown sync code");
}

TEST_F(SocketTest, UpgradesOnOtherPathsAreClosed) {
    SocketClient stray;
    QUrl elsewhere = socketUrl();
    elsewhere.setPath(QStringLiteral("/api/sync/other"));
    // The result is ignored because the close may come before or after the client counts as
    // connected; waitForClose accepts both.
    stray.open(elsewhere);
    EXPECT_TRUE(stray.waitForClose());
    EXPECT_EQ(server.sockets().openCount(), 0);
}

TEST_F(SocketTest, DeletingTheBusinessClosesItsSockets) {
    seedBusiness();
    SocketClient d1;
    connectDevice(d1, QStringLiteral("d1"));
    Json body = Json::object();
    body["business_id"] = kBusiness;
    body["sync_code"] = kCode;
    body["app_type"] = "";
    // No code header is sent here; the body alone names the business and its code.
    ASSERT_EQ(post(QStringLiteral("account_delete.php"), body).status, 200);
    EXPECT_TRUE(d1.waitForClose());
}

}  // namespace
}  // namespace sync_server_test
