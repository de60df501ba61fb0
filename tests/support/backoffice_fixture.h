#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QTest>
#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/state/stream.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Database fixtures for the repository and bookkeeping tests: a real database file in a
// temporary folder, shared the way the repository providers share it.
namespace backoffice_test {

template <class T>
T await(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}
// waitForFinished() rethrows the exception the job failed with.
inline void await(QFuture<void> future) { future.waitForFinished(); }

// The display text of the error a future failed with, or "" when it succeeded.
template <class T>
QString failureText(QFuture<T> future) {
    try {
        await(std::move(future));
    } catch (const std::exception& e) {
        return errorDisplayText(e);
    }
    return {};
}

// Lets every result and announcement already on its way reach the main thread.
inline void settle(AppDatabase& db, int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        await(db.run([](DbSession&) {}));
        QCoreApplication::processEvents();
    }
}

struct TestDb {
    TempDir dir;
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(dir.file("preferences.json"));
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(dir.file("tallymar.db.sqlite"), preferences, clock);

    // Runs SQL on the worker and waits: for arranging rows and reading them back.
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

// Collects what a stream delivers on the main thread.
template <class T>
struct Recorder {
    std::vector<T> values;
    std::vector<std::exception_ptr> errors;
    StreamSubscription subscription;

    void follow(const Stream<T>& stream) {
        subscription = stream.listen([this](const T& v) { values.push_back(v); },
                                     [this](std::exception_ptr e) { errors.push_back(e); });
    }
    const T& last() const { return values.back(); }
};

}  // namespace backoffice_test
