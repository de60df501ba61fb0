#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QTimer;

// One running program per database: a lock file beside it, held while the program runs, and a
// local socket beside that through which a second start asks the first to come to the front.
// A lock left by a program that crashed is taken over. Only a lock held by a live program
// means another run: one that cannot be made at all (a folder that cannot be written, a full
// disk) is this run's trouble, which its start then reports.
class SingleInstance : public QObject {
public:
    enum class Start {
        first,           // this run holds the lock
        raisedRunning,   // another run holds it and answered that it came to the front
        alreadyRunning,  // another run holds it and could not be reached
        notAnswering,    // another run holds it and took the request but did not answer in time
        lockUnavailable  // the lock file cannot be made: see lockProblem(); keepTrying() retries
    };

    // `answerMs`: how long a second start waits for the first to answer.
    explicit SingleInstance(QString lockPath, QObject* parent = nullptr, int answerMs = 5000);
    ~SingleInstance() override;

    // Takes the lock, or asks the run that holds it to come to the front. `raise` runs on this
    // run's main thread each time a later start asks for it.
    Start start(std::function<void()> raise);
    // After lockUnavailable: tries to take the lock again every `intervalMs` until it has it, and
    // from then on answers later starts as a first run does.
    void keepTrying(int intervalMs = 2000);
    bool holdsLock() const { return server_ != nullptr; }
    // Why the lock file could not be made, for the log.
    const QString& lockProblem() const { return problem_; }

    // The lock file beside the database of the user's documents folder.
    static QString defaultLockPath();
    // What a second start says when the first cannot be reached, and when it does not answer;
    // in the system's language.
    static QString alreadyRunningSentence();
    static QString notAnsweringSentence();

private:
    QString serverName() const;
    void listen();

    QString lockPath_;
    QLockFile lock_;
    const int answerMs_;
    QLocalServer* server_ = nullptr;
    QTimer* retry_ = nullptr;
    QString problem_;
    std::function<void()> raise_;
};
