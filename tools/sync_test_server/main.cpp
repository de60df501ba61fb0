// sync_test_server --port N: the loopback stand-in for the cloud sync server, for trying
// devices by hand. It listens on 127.0.0.1 only and keeps everything in memory.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "sync_tables.h"
#include "sync_test_server.h"

// Reads the options, sets up the generated business if one is asked for, and then listens until
// the event loop ends. Returns 2 for an unusable option value and 1 when the port cannot be
// opened.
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
    const QCommandLineOption generatedOption(
        QStringLiteral("generated-shop"),
        QStringLiteral("A business with this pairing code whose snapshot holds this many "
                       "made-up sales, as CODE:SALES (for benchmarks of a join)."),
        QStringLiteral("code:sales"));
    parser.addOption(generatedOption);
    const QCommandLineOption recoveryOption(
        QStringLiteral("generated-recovery-code"),
        QStringLiteral("The recovery code that recovers the generated shop."),
        QStringLiteral("code"));
    parser.addOption(recoveryOption);
    // Ends the program by itself for --help or an unknown option, so the code below sees only
    // options that were declared.
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint requested = parser.value(portOption).toUInt(&ok);
    // The range is checked before the value is narrowed to 16 bits: 65536 would otherwise turn
    // into 0, which asks the system to choose a port.
    if (!ok || requested > 65535) {
        err << "Invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    SyncTestServer server;
    if (parser.isSet(generatedOption)) {
        const QStringList parts = parser.value(generatedOption).split(QLatin1Char(':'));
        const qlonglong sales = parts.size() == 2 ? parts[1].toLongLong(&ok) : 0;
        // The number of parts is tested separately because `ok` still holds the port's result when
        // the sales were not parsed. "DEMO:5000" passes, "DEMO" and "A:B:5" do not, and zero sales
        // are allowed.
        if (parts.size() != 2 || !ok || sales < 0) {
            err << "Invalid --generated-shop: " << parser.value(generatedOption) << Qt::endl;
            return 2;
        }
        // The business is filled in before the server starts to listen, so the first request
        // already finds it complete.
        BusinessRecord& business =
            server.state().createBusiness(QStringLiteral("generated-shop"), parts[0]);
        // Only the sales are given; the number of products keeps its default of 200.
        business.generated = GeneratedShop{sales};
        // The till that rang the generated sales up numbers them T1: a till that claims a
        // code gets another one, so that its own sales can be numbered alongside.
        business.deviceCodes.emplace(QStringLiteral("generated-device"), QStringLiteral("T1"));
        // Has an effect only together with --generated-shop, since it belongs to that business.
        // The record keeps a digest of the code, not the code.
        if (parser.isSet(recoveryOption))
            business.recoveryDigest = recoveryCodeDigest(parser.value(recoveryOption));
    }
    // Returns the port in use, which differs from the request when that was 0; a result of 0 means
    // failure.
    const quint16 port = server.listenOnLoopback(static_cast<quint16>(requested));
    if (port == 0) {
        err << "Could not listen on 127.0.0.1:" << requested << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    // With port 0 this line is how the user learns which port was chosen.
    out << "Sync test server on " << server.baseUrl(QString()).toString()
        << " (any path prefix, e.g. " << server.baseUrl().toString() << ")" << Qt::endl;
    // `out` is captured by reference, which works because main stays in exec() while requests are
    // served. Each finished request prints a line such as "GET /api/sync_push.php 200", with
    // "dropped" in place of a status of 0.
    QObject::connect(&server, &SyncTestServer::requestFinished,
                     [&out](const QByteArray& method, const QString& path, int status) {
                         out << method << ' ' << path << ' '
                             << (status == 0 ? QStringLiteral("dropped") : QString::number(status))
                             << Qt::endl;
                     });
    return app.exec();
}
