#include "core/printing/network_printer.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "core/printing/printer_errors.h"
#include "core/printing/tcp_delivery_state.h"

namespace {

// One send; deletes itself when it has reported.
//
// Bytes in the local socket buffer are not delivered: the send waits until the printer has
// acknowledged every byte, then closes our side and waits for the printer's answer. A printer
// that closes over bytes it never read resets the connection, which fails the send.
class NetworkSend : public QObject {
public:
    NetworkSend(QByteArray bytes, NetworkPrinterOptions options, DoneCallback done)
        : bytes_(std::move(bytes)), options_(options), done_(std::move(done)) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { onTimeout(); });
        connect(&poll_, &QTimer::timeout, this, [this] { checkAcknowledged(); });
        connect(&socket_, &QTcpSocket::connected, this, [this] { onConnected(); });
        connect(&socket_, &QTcpSocket::bytesWritten, this, [this](qint64 n) { onWritten(n); });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] { onPeerClosed(); });
        connect(&socket_, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError e) { onError(e); });
    }

    void start(const QString& host) {
        phase_ = Phase::connecting;
        timer_.start(options_.connectTimeoutMs);
        socket_.connectToHost(host, options_.port);
    }

private:
    enum class Phase { connecting, sending, acknowledging, closing };

    void onConnected() {
        phase_ = Phase::sending;
        // The socket closes its own descriptor on the peer's close; the copy keeps the
        // connection's state readable after that.
        copy_ = copyTcpDescriptor(socket_.socketDescriptor());
        timer_.start(options_.sendTimeoutMs);
        if (bytes_.isEmpty()) return startAcknowledging();
        const qint64 queued = socket_.write(bytes_);
        if (queued != bytes_.size()) fail(socket_.errorString());
    }

    void onWritten(qint64 n) {
        written_ += n;
        if (written_ >= bytes_.size() && phase_ == Phase::sending) startAcknowledging();
    }

    void startAcknowledging() {
        phase_ = Phase::acknowledging;
        poll_.start(options_.acknowledgePollMs);
        checkAcknowledged();
    }

    std::optional<TcpDeliveryState> deliveryState() const {
        return tcpDeliveryState(copy_ >= 0 ? copy_ : socket_.socketDescriptor());
    }

    void checkAcknowledged() {
        if (reported_ || phase_ != Phase::acknowledging) return;
        const auto state = deliveryState();
        if (state && state->reset) return failReset(state);
        if (state && state->unacknowledgedBytes > 0) return;
        poll_.stop();
        startClosing();
    }

    // Our FIN, with the line still open for reading: the printer's close says it kept what
    // it acknowledged, a reset that it threw some away.
    void startClosing() {
        phase_ = Phase::closing;
        timer_.start(options_.closeWaitMs);
        // Without a copy of the descriptor the line cannot be watched past our close here;
        // the acknowledgement has to do.
        if (copy_ < 0) return succeed();
        socket_.disconnect(this);
        socket_.abort();  // closes only the socket's own descriptor; the copy holds the line
        if (!shutdownTcpSending(copy_)) return failReset(std::nullopt);
        peer_ = std::make_unique<QSocketNotifier>(copy_, QSocketNotifier::Read);
        connect(peer_.get(), &QSocketNotifier::activated, this, [this] { readPeerAnswer(); });
        readPeerAnswer();
    }

    void readPeerAnswer() {
        if (reported_) return;
        switch (readTcpPeerClose(copy_)) {
            case TcpPeerClose::open:
                return;
            case TcpPeerClose::closed:
                return succeed();
            case TcpPeerClose::reset:
                return failReset(std::nullopt);
        }
    }

    // The printer ended the connection before our close, gracefully or with a reset: a
    // success only when it had acknowledged every byte and did not reset.
    void onPeerClosed() {
        if (reported_) return;
        const auto state = deliveryState();
        if (state && state->reset) return failReset(state);
        if (written_ >= bytes_.size() && (!state || state->unacknowledgedBytes == 0)) {
            return succeed();
        }
        fail(QStringLiteral("The network printer closed the connection before it took %1 of %2 "
                            "bytes.")
                 .arg(untaken(state))
                 .arg(bytes_.size()),
             PrinterFault::droppedConnection);
    }

    void onError(QAbstractSocket::SocketError error) {
        // The socket reads a reset as the peer closing; the connection's state tells them apart.
        if (error == QAbstractSocket::RemoteHostClosedError) return onPeerClosed();
        fail(socket_.errorString(), faultOf(error));
    }

    void onTimeout() {
        switch (phase_) {
            case Phase::connecting:
                return fail(QStringLiteral("Socket operation timed out"), PrinterFault::timedOut);
            case Phase::closing:
                // Every byte acknowledged and no reset within the wait.
                return succeed();
            case Phase::sending:
            case Phase::acknowledging:
                break;
        }
        const auto state = deliveryState();
        fail(QStringLiteral("Timed out sending to the network printer after %1 of %2 bytes.")
                 .arg(bytes_.size() - untaken(state))
                 .arg(bytes_.size()),
             PrinterFault::timedOut);
    }

    // Bytes the printer has not acknowledged: not yet written, or written and unacknowledged.
    qint64 untaken(const std::optional<TcpDeliveryState>& state) const {
        const qint64 waiting = bytes_.size() - written_ + (state ? state->unacknowledgedBytes : 0);
        return std::clamp<qint64>(waiting, 0, bytes_.size());
    }

    void failReset(const std::optional<TcpDeliveryState>& state) {
        if (state) {
            return fail(QStringLiteral("The network printer reset the connection before it "
                                       "took %1 of %2 bytes.")
                            .arg(untaken(state))
                            .arg(bytes_.size()),
                        PrinterFault::droppedConnection);
        }
        fail(QStringLiteral("The network printer reset the connection before it read all %1 "
                            "bytes.")
                 .arg(bytes_.size()),
             PrinterFault::droppedConnection);
    }

    void succeed() { report(nullptr); }
    void fail(const QString& message, std::optional<PrinterFault> fault = std::nullopt) {
        report(makeError<PrinterConnectionError>(message, fault));
    }

    // The socket's own errors that a person can act on; its text, in English, stays for the log.
    static std::optional<PrinterFault> faultOf(QAbstractSocket::SocketError error) {
        switch (error) {
            case QAbstractSocket::ConnectionRefusedError:
                return PrinterFault::refused;
            case QAbstractSocket::SocketTimeoutError:
                return PrinterFault::timedOut;
            case QAbstractSocket::HostNotFoundError:
            case QAbstractSocket::NetworkError:
                return PrinterFault::unreachable;
            default:
                return std::nullopt;
        }
    }

    void report(std::exception_ptr error) {
        if (reported_) return;
        reported_ = true;
        timer_.stop();
        poll_.stop();
        peer_.reset();
        socket_.disconnect(this);
        if (error) socket_.abort();
        closeTcpDescriptorCopy(copy_);
        copy_ = -1;
        auto done = std::move(done_);
        deleteLater();
        done(error);
    }

    QTcpSocket socket_;
    QTimer timer_;
    QTimer poll_;
    std::unique_ptr<QSocketNotifier> peer_;
    QByteArray bytes_;
    NetworkPrinterOptions options_;
    DoneCallback done_;
    qint64 written_ = 0;
    intptr_t copy_ = -1;
    Phase phase_ = Phase::connecting;
    bool reported_ = false;
};

}  // namespace

void sendToNetworkPrinter(const std::optional<QString>& address, const QByteArray& bytes,
                          const NetworkPrinterOptions& options, DoneCallback done) {
    const QString host = address ? address->trimmed() : QString();
    if (host.isEmpty())
        return done(makeError<PrinterConfigurationError>(
            QStringLiteral("Network printer IP is not configured."), PrinterFault::notSetUp));
    auto* send = new NetworkSend(bytes, options, std::move(done));
    send->start(host);
}
