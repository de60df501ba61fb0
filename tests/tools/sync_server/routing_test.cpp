/*
 * Tests how the server is reached: the address it listens on, the request paths that lead to a
 * script, and the answers to wrong names and methods.
 */
#include <QTcpServer>

#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

TEST_F(SyncServerTest, ListensOnLoopbackOnly) {
    const QList<QTcpServer*> listeners = server.servers();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(listeners.isEmpty());
    for (const QTcpServer* listener : listeners) {
        EXPECT_EQ(listener->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    }
}

TEST_F(SyncServerTest, ScriptsAnswerUnderAnyPathPrefix) {
    // The url helper puts a slash between prefix and script, so "" gives /store_config.php and
    // "/api/" gives /api//store_config.php.
    for (const char* prefix : {"/api", "", "/a/b/c", "/api/"}) {
        QNetworkRequest request(
            url(QStringLiteral("store_config.php"), QString::fromLatin1(prefix)));
        const Reply reply = finish(network.get(request));
        EXPECT_EQ(reply.status, 200) << prefix;
        EXPECT_EQ(reply.json, Json::parse(R"({"ok":true})")) << prefix;
    }
}

TEST_F(SyncServerTest, UnknownScriptsAndWrongMethodsAreRefused) {
    const Reply unknown = get(QStringLiteral("sync_everything.php"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorText(), "unknown script");

    // A script name must be a whole last segment, not just the end of one.
    const Reply glued = get(QStringLiteral("xsync_pull.php?after_cursor=0"));
    EXPECT_EQ(glued.status, 404);

    const Reply wrongMethod = get(QStringLiteral("sync_push.php"));
    EXPECT_EQ(wrongMethod.status, 405);
    // A request refused for its method still counts as a request to that script.
    EXPECT_EQ(server.faults().requestCount(QStringLiteral("sync_push.php")), 1);
}

}  // namespace
}  // namespace sync_server_test
