#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

// Whether the file behind a connection has been found damaged. Once it has, nothing more is
// written into it: a statement that would write is refused before it starts, and so is a
// commit, while reads and rollbacks still run. Marked by the connection itself when SQLite
// reports SQLITE_CORRUPT or SQLITE_NOTADB, and by the opener or the background check for what
// they find; the first finding is kept and handed to the listener, once. Any thread.
class DamageGuard {
public:
    explicit DamageGuard(QString filePath) : filePath_(std::move(filePath)) {}

    bool damaged() const { return damaged_.load(std::memory_order_acquire); }
    void markDamaged(const QString& finding);
    QString finding() const;
    const QString& filePath() const { return filePath_; }
    // Throws DatabaseDamagedError with the finding.
    [[noreturn]] void raise() const;
    // Runs (on the thread that found the damage) once, when the file is first found damaged;
    // at once when it already was.
    void setListener(std::function<void(const QString& finding)> listener);
    // Whether an SQLite result code says the file is damaged or is not a database.
    static bool isDamageCode(int code);

private:
    const QString filePath_;
    std::atomic<bool> damaged_ = false;
    mutable std::mutex mutex_;
    QString finding_;
    std::function<void(const QString&)> listener_;
};
