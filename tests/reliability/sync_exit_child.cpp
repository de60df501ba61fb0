// Ends the program at the moments when the sync engine's HTTP clients may still be closing:
//
//   reliability_sync_exit_child in-flight    the engine is stopped and let go, and the
//                                            application object destroyed, while the first
//                                            request of a pass waits for its answer
//   reliability_sync_exit_child after-pass   the same right after a whole pass
//
// Prints "ended" after the application object is gone and returns 0; a client thread left
// running, or a client destroyed after what it uses, crashes the exit instead.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "core/sync/sync_service.h"
#include "support/database_fixture.h"
#include "sync_test_server.h"

namespace {

// Runs the event loop until `done` or a minute has passed.
bool waitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}

SyncServiceOptions optionsFor(const QString& baseUrl, TestDb& db) {
    SyncServiceOptions options;
    options.baseUrl = baseUrl;
    options.clock = db.clock;
    options.assetDirectory = db.dir.path();
    options.log = [](const QString&) {};
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    auto db = std::make_unique<TestDb>();
    db->exec(
        QStringLiteral("INSERT INTO businesses (id, name, created_at, sync_enabled, "
                       "sync_code, sync_status) VALUES ('b1', 'Shop', 100, 1, "
                       "'K7QX2MZP9A', 'pending')"));

    // A server that takes the request and never answers it.
    auto silent = std::make_unique<QTcpServer>();
    bool requestArrived = false;
    QObject::connect(silent.get(), &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead,
                             [&requestArrived] { requestArrived = true; });
        }
    });
    auto server = std::make_unique<SyncTestServer>();

    std::shared_ptr<SyncService> engine;
    if (mode == QLatin1String("in-flight")) {
        if (!silent->listen(QHostAddress(QHostAddress::LocalHost))) return 2;
        const QString url = QStringLiteral("http://127.0.0.1:%1/api").arg(silent->serverPort());
        engine = SyncService::create(db->db, optionsFor(url, *db));
        engine->runOnce();
        if (!waitUntil([&] { return requestArrived; })) return 3;
    } else if (mode == QLatin1String("after-pass")) {
        server->listenOnLoopback();
        engine = SyncService::create(db->db, optionsFor(server->baseUrl().toString(), *db));
        const QFuture<void> pass = engine->runOnce();
        if (!waitUntil([&] { return pass.isFinished(); })) return 3;
    } else {
        return 2;
    }

    engine->stop();
    engine.reset();
    // No event is handled from here on: the request stays under way, as far as the
    // application knows, until its object is gone.
    silent.reset();
    server.reset();
    db.reset();
    app.reset();
    std::fputs("ended\n", stdout);
    std::fflush(stdout);
    return 0;
}
