#pragma once

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

// Whether the file behind a connection has been found damaged. Once it has, nothing more is
// written into it: a statement that would write is refused before it starts, and so is a
// commit, while reads and rollbacks still run. Marked by the connection itself when SQLite
// reports SQLITE_CORRUPT or SQLITE_NOTADB, and by the opener or the background check for what
// they find; the first finding is kept and handed to the listener, once. The opener marks
// another program's file in the shop's place the same way, as not the app's rather than as
// damaged: it is written no more than a damaged one. Any thread.
class DamageGuard {
public:
    explicit DamageGuard(QString filePath) : filePath_(std::move(filePath)) {}

    bool damaged() const { return damaged_.load(std::memory_order_acquire); }
    void markDamaged(const QString& finding);
    void markAnotherProgramsFile(const QString& finding);
    QString finding() const;
    // Marked as another program's file, not as a damaged one.
    bool anotherProgramsFile() const;
    const QString& filePath() const { return filePath_; }
    // DatabaseDamagedError with the finding, saying which of the two it is.
    std::exception_ptr error() const;
    [[noreturn]] void raise() const;
    // Runs (on the thread that found the damage) once, when the file is first found damaged;
    // at once when it already was.
    void setListener(std::function<void(const QString& finding)> listener);
    // Whether an SQLite result code says the file is damaged or is not a database.
    static bool isDamageCode(int code);

private:
    void mark(const QString& finding, bool anotherProgramsFile);

    const QString filePath_;
    std::atomic<bool> damaged_ = false;
    mutable std::mutex mutex_;
    QString finding_;
    bool anotherProgramsFile_ = false;
    std::function<void(const QString&)> listener_;
};
