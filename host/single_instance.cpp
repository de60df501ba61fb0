/*
 * Lets one run hold a lock file and has later starts ask that run, over a local socket, to come to
 * the front. start() either takes the lock and listens, reports that the lock cannot be made, or
 * sends a request and waits for the answer. keepTrying() repeats the locking on a timer and begins
 * to listen once it succeeds. The lock path ties it all together, since the socket name is derived
 * from it, and server_ is set just when this run has the lock.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>

namespace {

// The listening side looks for "raise" in what it reads; the asking side waits for the complete
// reply, line end included.
constexpr char kRaise[] = "raise\n";
// What the first run answers once it has come to the front.
constexpr char kRaised[] = "raised\n";

// The host cannot reach the app's text catalogue (it loads the app only once it runs alone), so
// its two sentences carry their own six languages, chosen by the system's first language.
struct HostSentence {
    // Compared with the lower-case part of a system language name before the first hyphen.
    const char* language;
    const char* alreadyRunning;
    const char* notAnswering;
};
// The first entry is also the fallback for a system language not listed here, so English has to
// stay first.
const HostSentence kSentences[] = {
    {"en", "Tallymar is already running on this computer.",
     "Tallymar is already running on this computer, but it does not answer. Wait a moment and "
     "start it again; if it still does not answer, end the other Tallymar and start it again."},
    {"de", "Tallymar läuft bereits auf diesem Computer.",
     "Tallymar läuft bereits auf diesem Computer, antwortet aber nicht. Warten Sie einen Moment "
     "und starten Sie es erneut; antwortet es weiterhin nicht, beenden Sie das andere Tallymar "
     "und starten Sie es erneut."},
    {"es", "Tallymar ya se está ejecutando en este ordenador.",
     "Tallymar ya se está ejecutando en este ordenador, pero no responde. Espere un momento y "
     "vuelva a iniciarlo; si sigue sin responder, cierre el otro Tallymar y vuelva a iniciarlo."},
    {"fr", "Tallymar est déjà en cours d'exécution sur cet ordinateur.",
     "Tallymar est déjà en cours d'exécution sur cet ordinateur, mais il ne répond pas. "
     "Patientez un instant et relancez-le\u00A0; s'il ne répond toujours pas, fermez l'autre "
     "Tallymar et relancez-le."},
    {"pt", "O Tallymar já está em execução neste computador.",
     "O Tallymar já está em execução neste computador, mas não responde. Aguarde um momento e "
     "inicie-o novamente; se continuar sem responder, encerre o outro Tallymar e inicie-o "
     "novamente."},
    {"ar", "Tallymar قيد التشغيل بالفعل على هذا الكمبيوتر.",
     "Tallymar قيد التشغيل بالفعل على هذا الكمبيوتر، لكنه لا يستجيب. انتظر لحظة ثم شغّله مرة "
     "أخرى؛ وإذا ظل لا يستجيب، فأغلق Tallymar الآخر ثم شغّله مرة أخرى."},
};

// Walks the user's languages in order of preference and takes the first that has an entry. "de-AT"
// is cut to "de"; a list of "it" then "fr" gives French.
const HostSentence& sentences() {
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QString language = name.section(QLatin1Char('-'), 0, 0).toLower();
        for (const HostSentence& s : kSentences) {
            if (language == QLatin1String(s.language)) return s;
        }
    }
    return kSentences[0];
}

QString describe(QLockFile::LockError error, const QString& lockPath) {
    const QString folder = QFileInfo(lockPath).absolutePath();
    const QStorageInfo storage(folder);
    // The disk is looked at before the error code, because a full or read-only disk is a more
    // useful reason than the general code the lock reports.
    if (storage.isValid() && storage.bytesAvailable() == 0)
        return QStringLiteral("the disk is full");
    if (storage.isValid() && storage.isReadOnly()) return QStringLiteral("the disk is read-only");
    switch (error) {
        case QLockFile::PermissionError:
            return QStringLiteral("the folder %1 may not be written")
                .arg(QDir::toNativeSeparators(folder));
        case QLockFile::UnknownError:
            return QStringLiteral("the file could not be written");
        default:
            return QStringLiteral("the lock could not be taken");
    }
}

}  // namespace

// lock_ is built from the member lockPath_, not from the parameter, which has been moved from by
// then. This relies on lockPath_ being declared before lock_.
SingleInstance::SingleInstance(QString lockPath, QObject* parent, int answerMs)
    : QObject(parent), lockPath_(std::move(lockPath)), lock_(lockPath_), answerMs_(answerMs) {
    // Only a dead owner makes a lock stale: a run that has been up for hours keeps it.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    // The socket closes while the lock is still held. In the other order, a new run could take the
    // lock and open its own socket under the same name before this one is closed.
    if (server_ != nullptr) server_->close();
    lock_.unlock();
}

QString SingleInstance::defaultLockPath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QStringLiteral("tallymar.db.sqlite.lock"));
}

QString SingleInstance::alreadyRunningSentence() {
    return QString::fromUtf8(sentences().alreadyRunning);
}

QString SingleInstance::notAnsweringSentence() {
    return QString::fromUtf8(sentences().notAnswering);
}

// Both sides must arrive at the same name, so the path is made absolute before hashing. The first
// 24 hexadecimal characters stand for 12 bytes of the digest.
QString SingleInstance::serverName() const {
    // One name per lock file, short enough for every platform's socket paths.
    const QByteArray digest = QCryptographicHash::hash(
        QFileInfo(lockPath_).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tallymar-") + QString::fromLatin1(digest.toHex().left(24));
}

// Call this only with the lock held: removing the socket name would otherwise cut off a live run
// that is listening on it.
void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed run would refuse the listen.
    QLocalServer::removeServer(serverName());
    server_->listen(serverName());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->readAll().contains("raise")) return;
                // The callback runs before the reply is written, so a reply tells the second start
                // that the request has been carried out.
                if (raise_) raise_();
                socket->write(kRaised);
                socket->flush();
            });
        }
    });
}

// The callback is stored before the lock is tried, so it is in place for listen() here and for a
// later success in keepTrying(). The lock is tried without waiting.
SingleInstance::Start SingleInstance::start(std::function<void()> raise) {
    raise_ = std::move(raise);
    QDir().mkpath(QFileInfo(lockPath_).absolutePath());
    if (lock_.tryLock(0)) {
        listen();
        return Start::first;
    }
    // LockFailedError means that another run holds the lock. Any other error concerns the file
    // itself, and asking another run would be pointless.
    if (lock_.error() != QLockFile::LockFailedError) {
        problem_ = describe(lock_.error(), lockPath_);
        return Start::lockUnavailable;
    }
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(answerMs_)) return Start::alreadyRunning;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(answerMs_)) return Start::notAnswering;
    // A run that is stopped or hung takes the request (the system queues it) but never answers.
    QByteArray answer;
    // A single deadline covers the whole reply, so one that arrives in pieces cannot extend the
    // wait. Pieces are collected in answer until the full reply is there.
    QDeadlineTimer deadline(answerMs_);
    while (!answer.contains(kRaised) && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) break;
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer.contains(kRaised) ? Start::raisedRunning : Start::notAnswering;
}

// Does nothing when this run already listens or a timer exists, so a second call does not change
// the interval.
void SingleInstance::keepTrying(int intervalMs) {
    if (server_ != nullptr || retry_ != nullptr) return;
    retry_ = new QTimer(this);
    retry_->setInterval(intervalMs);
    connect(retry_, &QTimer::timeout, this, [this] {
        // The folder is made again on each attempt, since its drive or parent may have become
        // available in the meantime.
        QDir().mkpath(QFileInfo(lockPath_).absolutePath());
        if (!lock_.tryLock(0)) return;
        // Stopping the timer keeps a later tick from calling listen() again and creating a second
        // server.
        retry_->stop();
        listen();
    });
    retry_->start();
}
