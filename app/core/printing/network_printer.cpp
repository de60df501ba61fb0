#include "core/printing/network_printer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "core/printing/printer_errors.h"

namespace {

// One send; deletes itself when it has reported.
class NetworkSend : public QObject {
public:
    NetworkSend(QByteArray bytes, NetworkPrinterOptions options, DoneCallback done)
        : bytes_(std::move(bytes)), options_(options), done_(std::move(done)) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { onTimeout(); });
        connect(&socket_, &QTcpSocket::connected, this, [this] { onConnected(); });
        connect(&socket_, &QTcpSocket::bytesWritten, this, [this](qint64 n) { onWritten(n); });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] { onDisconnected(); });
        connect(&socket_, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError e) { onError(e); });
    }

    void start(const QString& host) {
        connecting_ = true;
        timer_.start(options_.connectTimeoutMs);
        socket_.connectToHost(host, options_.port);
    }

private:
    void onConnected() {
        connecting_ = false;
        timer_.start(options_.sendTimeoutMs);
        if (bytes_.isEmpty()) return close();
        const qint64 queued = socket_.write(bytes_);
        if (queued != bytes_.size()) fail(socket_.errorString());
    }

    void onWritten(qint64 n) {
        written_ += n;
        if (written_ >= bytes_.size() && !closing_) close();
    }

    void close() {
        closing_ = true;
        socket_.disconnectFromHost();
        if (socket_.state() == QAbstractSocket::UnconnectedState) onDisconnected();
    }

    void onDisconnected() {
        if (closing_ && written_ >= bytes_.size()) return succeed();
        fail(QStringLiteral("The network printer closed the connection after %1 of %2 bytes.")
                 .arg(written_)
                 .arg(bytes_.size()));
    }

    void onError(QAbstractSocket::SocketError error) {
        // A printer may close its side once it has everything; that is not a failure.
        if (error == QAbstractSocket::RemoteHostClosedError && written_ >= bytes_.size()) return;
        fail(socket_.errorString());
    }

    void onTimeout() {
        if (connecting_) return fail(QStringLiteral("Socket operation timed out"));
        fail(QStringLiteral("Timed out sending to the network printer after %1 of %2 bytes.")
                 .arg(written_)
                 .arg(bytes_.size()));
    }

    void succeed() { report(nullptr); }
    void fail(const QString& message) { report(makeError<PrinterConnectionError>(message)); }

    void report(std::exception_ptr error) {
        if (reported_) return;
        reported_ = true;
        timer_.stop();
        socket_.disconnect(this);
        if (error) socket_.abort();
        auto done = std::move(done_);
        deleteLater();
        done(error);
    }

    QTcpSocket socket_;
    QTimer timer_;
    QByteArray bytes_;
    NetworkPrinterOptions options_;
    DoneCallback done_;
    qint64 written_ = 0;
    bool connecting_ = false;
    bool closing_ = false;
    bool reported_ = false;
};

}  // namespace

void sendToNetworkPrinter(const std::optional<QString>& address, const QByteArray& bytes,
                          const NetworkPrinterOptions& options, DoneCallback done) {
    const QString host = address ? address->trimmed() : QString();
    if (host.isEmpty())
        return done(makeError<PrinterConfigurationError>(
            QStringLiteral("Network printer IP is not configured.")));
    auto* send = new NetworkSend(bytes, options, std::move(done));
    send->start(host);
}
