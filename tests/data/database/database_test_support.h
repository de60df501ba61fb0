#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QTest>
#include <functional>
#include <memory>

#include "core/database/app_database.h"
#include "core/database/schema/companions/businesses_companion.h"
#include "core/database/schema/companions/products_companion.h"
#include "support/temp_dir.h"

// Waits for a job's future; its exception, if any, is rethrown here.
template <class T>
T await(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}
inline void await(QFuture<void> future) { future.waitForFinished(); }

// Lets every result and announcement already on its way reach the main thread: each
// round hands queued deliveries out, then waits for a job issued behind whatever those
// deliveries queued in turn.
inline void settle(AppDatabase& db, int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        await(db.run([](DbSession&) {}));
        QCoreApplication::processEvents();
    }
}

// A database file of its own in a temporary folder, with its own preferences file.
struct DatabaseFixture {
    TempDir dir;
    QString path = dir.file("tallymar.db.sqlite");
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(dir.file("preferences.json"));
    std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(path, preferences);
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
    bool waitForCount(size_t n) {
        return QTest::qWaitFor([&] { return values.size() >= n; }, 10000);
    }
};

inline const QDateTime kCreated = QDateTime::fromSecsSinceEpoch(1714572189);

// A product of business b1, ready to insert.
inline ProductsCompanion tea(const QString& id) {
    ProductsCompanion::InsertFields extra;
    extra.id = id;
    return ProductsCompanion::insert({.businessId = "b1",
                                      .name = "Tea",
                                      .price = 2.5,
                                      .createdAt = kCreated,
                                      .updatedAt = kCreated},
                                     extra);
}

inline BusinessesCompanion shop(const QString& id) {
    BusinessesCompanion::InsertFields extra;
    extra.id = id;
    return BusinessesCompanion::insert({.name = "Shop", .createdAt = kCreated}, extra);
}
