#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// One running program per database: a lock file beside it, held while the program runs, and a
// local socket beside that through which a second start asks the first to come to the front.
// A lock left by a program that crashed is taken over.
class SingleInstance : public QObject {
public:
    enum class Start {
        first,          // this run holds the lock
        raisedRunning,  // another run holds it and was asked to come to the front
        alreadyRunning  // another run holds it and could not be reached
    };

    explicit SingleInstance(QString lockPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the run that holds it to come to the front. `raise` runs on this
    // run's main thread each time a later start asks for it.
    Start start(std::function<void()> raise);

    // The lock file beside the database of the user's documents folder.
    static QString defaultLockPath();
    // What a second start says when the first cannot be brought to the front.
    static QString alreadyRunningSentence();

private:
    QString serverName() const;

    QString lockPath_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    std::function<void()> raise_;
};
