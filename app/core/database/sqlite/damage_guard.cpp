#include "core/database/sqlite/damage_guard.h"

#include <sqlite3.h>

#include "core/errors/database_file_errors.h"

void DamageGuard::markDamaged(const QString& finding) {
    std::function<void(const QString&)> listener;
    {
        std::lock_guard lock(mutex_);
        if (damaged_.load(std::memory_order_relaxed)) return;
        finding_ = finding;
        damaged_.store(true, std::memory_order_release);
        listener = listener_;
    }
    if (listener) listener(finding);
}

QString DamageGuard::finding() const {
    std::lock_guard lock(mutex_);
    return finding_;
}

void DamageGuard::raise() const { throw DatabaseDamagedError(filePath_, finding()); }

void DamageGuard::setListener(std::function<void(const QString&)> listener) {
    QString already;
    {
        std::lock_guard lock(mutex_);
        listener_ = listener;
        if (!damaged_.load(std::memory_order_relaxed)) return;
        already = finding_;
    }
    if (listener) listener(already);
}

bool DamageGuard::isDamageCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
