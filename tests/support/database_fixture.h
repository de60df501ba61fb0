#pragma once

#include <QCoreApplication>
#include <memory>
#include <vector>

#include "core/database/app_database.h"
#include "support/future_waits.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

// Lets every result and announcement already on its way reach the main thread: each round
// hands queued deliveries out, then waits for a job issued behind whatever those deliveries
// queued in turn.
inline void settle(AppDatabase& db, int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        await(db.run([](DbSession&) {}));
        QCoreApplication::processEvents();
    }
}

// A database file of its own in a temporary folder, with its own preferences file; owned
// alone, so a test can let go of it or reopen the file.
struct DatabaseFixture {
    TempDir dir;
    QString path = dir.file("tallymar.db.sqlite");
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(dir.file("preferences.json"));
    std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(path, preferences);
};

// The same, shared the way the repository providers share it, with statements for arranging
// rows and reading them back.
struct TestDb {
    TempDir dir;
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(dir.file("preferences.json"));
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(dir.file("tallymar.db.sqlite"), preferences, clock);

    int exec(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        return await(db->run([sql, args](DbSession& s) { return s.execute(sql, args); }));
    }
    SqliteValue value(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        return await(db->run([sql, args](DbSession& s) { return s.selectValue(sql, args); }));
    }
    int64_t count(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        return await(db->run([sql, args](DbSession& s) { return s.selectInt(sql, args); }));
    }
    QString text(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        const SqliteValue v = value(sql, args);
        if (const auto* t = std::get_if<QString>(&v)) return *t;
        return QStringLiteral("<null>");
    }
};
