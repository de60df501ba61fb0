/*
 * Records the first finding about a file and tells the listener. The finding and its kind are
 * written under the mutex before the atomic flag is set, so later marks return early and leave
 * both untouched.
 */
#include "core/database/sqlite/damage_guard.h"

#include <sqlite3.h>

#include "core/errors/database_file_errors.h"

void DamageGuard::markDamaged(const QString& finding) { mark(finding, false); }

void DamageGuard::markAnotherProgramsFile(const QString& finding) { mark(finding, true); }

void DamageGuard::mark(const QString& finding, bool anotherProgramsFile) {
    std::function<void(const QString&)> listener;
    {
        std::lock_guard lock(mutex_);
        if (damaged_.load(std::memory_order_relaxed)) return;
        finding_ = finding;
        anotherProgramsFile_ = anotherProgramsFile;
        damaged_.store(true, std::memory_order_release);
        listener = listener_;
    }
    // Called with the mutex released, so the listener can call finding() or error() without
    // deadlocking.
    if (listener) listener(finding);
}

QString DamageGuard::finding() const {
    std::lock_guard lock(mutex_);
    return finding_;
}

bool DamageGuard::anotherProgramsFile() const {
    std::lock_guard lock(mutex_);
    return anotherProgramsFile_;
}

std::exception_ptr DamageGuard::error() const {
    std::lock_guard lock(mutex_);
    return std::make_exception_ptr(
        DatabaseDamagedError(filePath_, finding_,
                             anotherProgramsFile_ ? DatabaseDamagedError::Fault::anotherProgramsFile
                                                  : DatabaseDamagedError::Fault::damaged));
}

void DamageGuard::raise() const { std::rethrow_exception(error()); }

void DamageGuard::setListener(std::function<void(const QString&)> listener) {
    QString already;
    {
        std::lock_guard lock(mutex_);
        // Storing the listener and testing the flag under one lock means a concurrent mark()
        // reports either there or here, not twice.
        listener_ = listener;
        if (!damaged_.load(std::memory_order_relaxed)) return;
        already = finding_;
    }
    if (listener) listener(already);
}

bool DamageGuard::isDamageCode(int code) {
    // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
    // 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
