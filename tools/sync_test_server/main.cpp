// sync_test_server --port N: the loopback stand-in for the cloud sync server, for trying
// devices by hand. It listens on 127.0.0.1 only and keeps everything in memory.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "sync_test_server.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sync_test_server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loopback sync server for tests and manual runs. Scripts answer under any path "
        "prefix; state is kept in memory and lost when the program ends."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringList{QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("Port on 127.0.0.1 (0 lets the system choose)."), QStringLiteral("port"),
        QStringLiteral("8765"));
    parser.addOption(portOption);
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint requested = parser.value(portOption).toUInt(&ok);
    if (!ok || requested > 65535) {
        err << "Invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    SyncTestServer server;
    const quint16 port = server.listenOnLoopback(static_cast<quint16>(requested));
    if (port == 0) {
        err << "Could not listen on 127.0.0.1:" << requested << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    out << "Sync test server on " << server.baseUrl(QString()).toString()
        << " (any path prefix, e.g. " << server.baseUrl().toString() << ")" << Qt::endl;
    QObject::connect(&server, &SyncTestServer::requestFinished,
                     [&out](const QByteArray& method, const QString& path, int status) {
                         out << method << ' ' << path << ' '
                             << (status == 0 ? QStringLiteral("dropped") : QString::number(status))
                             << Qt::endl;
                     });
    return app.exec();
}
