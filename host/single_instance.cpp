#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr char kRaise[] = "raise\n";
// Generous: the first run may be busy starting up.
constexpr int kAnswerMs = 5000;

}  // namespace

SingleInstance::SingleInstance(QString lockPath, QObject* parent)
    : QObject(parent), lockPath_(std::move(lockPath)), lock_(lockPath_) {
    // Only a dead owner makes a lock stale: a run that has been up for hours keeps it.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) server_->close();
    lock_.unlock();
}

QString SingleInstance::defaultLockPath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QStringLiteral("tallymar.db.sqlite.lock"));
}

QString SingleInstance::alreadyRunningSentence() {
    return QStringLiteral("Tallymar is already running on this computer.");
}

QString SingleInstance::serverName() const {
    // One name per lock file, short enough for every platform's socket paths.
    const QByteArray digest = QCryptographicHash::hash(
        QFileInfo(lockPath_).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tallymar-") + QString::fromLatin1(digest.toHex().left(24));
}

SingleInstance::Start SingleInstance::start(std::function<void()> raise) {
    QDir().mkpath(QFileInfo(lockPath_).absolutePath());
    if (lock_.tryLock(0)) {
        raise_ = std::move(raise);
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket file left by a crashed run would refuse the listen.
        QLocalServer::removeServer(serverName());
        server_->listen(serverName());
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (!socket->readAll().contains("raise")) return;
                    if (raise_) raise_();
                });
            }
        });
        return Start::first;
    }
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kAnswerMs)) return Start::alreadyRunning;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kAnswerMs)) return Start::alreadyRunning;
    socket.disconnectFromServer();
    return Start::raisedRunning;
}
