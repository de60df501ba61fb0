/*
 * Builds the database object around a DatabaseCore, which runs the jobs, and a WatchHub, which
 * carries what they changed to listeners. After a job commits, the core passes its table updates
 * to the hub, and the hub announces them on the main thread; a damage finding travels the same way
 * to its own listeners. Callbacks hold the hub and the listener list weakly, so a late one finds
 * nothing and stops instead of using a destroyed object. The destructor relies on a fixed order:
 * refuse new jobs, wait for the queued ones, then let the members go.
 */
#include "core/database/app_database.h"

#include <QDir>
#include <QStandardPaths>
#include <map>

#include "core/database/device_numbering.h"
#include "core/database/schema/app_schema.h"
#include "core/database/schema_creation.h"
#include "core/database/schema_upgrade.h"
#include "core/database/secondary_indexes.h"
#include "core/database/sync_replaced_values.h"
#include "core/database/sync_unanswered_pushes.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"
#include "core/errors/database_file_errors.h"

namespace {

// What every open makes sure of: the indexes in the file, the triggers that feed the sync's
// memory of what it pushed, which belong to the connection, and that memory without what an
// earlier run left of it that nothing can use any more.
void prepareOpenedFile(DbSession& s) {
    createSecondaryIndexes(s);
    sync_replaced_values::ensure(s);
    // Read once from the session's clock, so both cleanups below measure age against the same
    // moment.
    const qint64 nowMs = s.clock().now().toMSecsSinceEpoch();
    sync_replaced_values::dropLeftovers(s, nowMs);
    sync_unanswered_pushes::dropExpired(s, nowMs);
}

}  // namespace

// Who hears of the damage, on the main thread, and what was found once it was.
struct AppDatabase::DamageListeners {
    // Keyed by an id that is counted up and not reused, so cancelling one subscription cannot
    // remove another's listener.
    std::map<int, std::function<void(const QString&)>> listeners;
    int nextId = 1;
    // Set by the first finding and then kept: a later finding is not passed on, and a later
    // subscriber is given this one.
    std::optional<QString> finding;
};

// The three functions given to migration_ are what the core uses to create a schema, upgrade one
// and prepare an opened file. A null clock is replaced by the system clock here, so clock_ can be
// dereferenced without a check elsewhere.
AppDatabase::AppDatabase(QString filePath, std::shared_ptr<PreferencesStore> preferences,
                         std::shared_ptr<Clock> clock, FileChecks checks)
    : migration_{&createSchema, &upgradeSchema, &prepareOpenedFile},
      preferences_(std::move(preferences)),
      clock_(clock ? std::move(clock) : Clock::system()),
      hub_(std::make_shared<WatchHub>()),
      damageListeners_(std::make_shared<DamageListeners>()) {
    // Checked before the core is built, so a missing store fails here instead of in a later job
    // that dereferences it.
    if (!preferences_)
        throw ArgumentError(QStringLiteral("The database needs a preferences store"));
    std::weak_ptr<WatchHub> weakHub = hub_;
    // Runs on the worker after each job; the widening and re-runs happen on the main thread.
    auto onCommitted = [weakHub](std::vector<TableUpdate> updates) {
        if (auto hub = weakHub.lock()) {
            // The queued function takes its own weak reference, so an announcement still waiting
            // does not keep the hub alive.
            hub->deliver([weakHub, updates = std::move(updates)] {
                if (auto h = weakHub.lock()) h->announce(updates);
            });
        }
    };
    core_ = std::make_shared<DatabaseCore>(std::move(filePath), migration_, schemaVersion,
                                           std::move(onCommitted), clock_, checks);
    std::weak_ptr<DamageListeners> weakListeners = damageListeners_;
    // Any thread: the worker, the background check. The guard belongs to the core, which
    // outlives its listener.
    const DamageGuard* guard = &core_->damageGuard();
    core_->damageGuard().setListener([weakHub, weakListeners, guard](const QString& finding) {
        // Recorded before the hub is looked up, so the finding reaches the log even when nobody is
        // left to be told.
        CrashLogger::recordError(
            guard->error(), QString(),
            guard->anotherProgramsFile()
                ? QStringLiteral("The file is another program's; nothing is written into it")
                : QStringLiteral("The database file is damaged; nothing more is written into it"));
        auto hub = weakHub.lock();
        if (!hub) return;
        hub->deliver([weakListeners, finding] {
            auto listeners = weakListeners.lock();
            // Several findings may be delivered, from the worker and from the background check;
            // only the first gets past this line, so a listener hears of damage once.
            if (!listeners || listeners->finding) return;
            listeners->finding = finding;
            // A listener may subscribe or cancel while it is being called, which changes the map;
            // looping over a copy keeps the iteration valid.
            const auto current = listeners->listeners;
            for (const auto& [id, listener] : current) listener(finding);
        });
    });
}

Stream<QString> AppDatabase::damageFound() {
    std::weak_ptr<DamageListeners> weakListeners = damageListeners_;
    return Stream<QString>([weakListeners](StreamSink<QString> sink) -> std::function<void()> {
        auto listeners = weakListeners.lock();
        if (!listeners) return {};
        // Damage found before this subscription is answered at once. The listener is still
        // registered below, but the finding is announced only once, so it does not arrive twice.
        if (listeners->finding) sink.add(*listeners->finding);
        const int id = listeners->nextId++;
        listeners->listeners[id] = [sink](const QString& finding) { sink.add(finding); };
        // The cancel function holds the list weakly, so a subscription may be dropped after the
        // database is gone.
        return [weakListeners, id] {
            if (auto l = weakListeners.lock()) l->listeners.erase(id);
        };
    });
}

QFuture<QString> AppDatabase::setDamagedFileAside() {
    // A QPromise cannot be copied, and either the success or the failure callback may be the one
    // to finish it, so both share it through a pointer.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    core_->setFileAside(
        [promise](QString aside) {
            promise->addResult(aside);
            promise->finish();
        },
        [promise](std::exception_ptr error) {
            promise->setException(error);
            promise->finish();
        });
    return future;
}

AppDatabase::~AppDatabase() {
    // Jobs already issued finish before the hub that hands out their results goes away.
    core_->close();
    // Blocks the destroying thread until the queue is empty. The members are destroyed only after
    // this body, so hub_ is still there for the last jobs.
    core_->waitForQueuedJobs();
}

QString AppDatabase::defaultFilePath(const AppConfig& config) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(config.databaseName + QStringLiteral(".sqlite"));
}

// Announces directly instead of through deliver(), so the watchers are reached on the calling
// thread; that is why the call belongs on the main thread.
void AppDatabase::notifyUpdates(const std::vector<TableUpdate>& updates) {
    hub_->announce(updates);
}

Stream<TableUpdates> AppDatabase::tableUpdates() {
    std::weak_ptr<WatchHub> weakHub = hub_;
    return Stream<TableUpdates>([weakHub](StreamSink<TableUpdates> sink) -> std::function<void()> {
        auto hub = weakHub.lock();
        if (!hub) return {};
        // The id returned here is what the cancel function below gives back to the hub, which it
        // looks up again because it may be gone by then.
        const int id = hub->addUpdateListener([sink](const TableUpdates& u) { sink.add(u); });
        return [weakHub, id] {
            if (auto h = weakHub.lock()) h->removeUpdateListener(id);
        };
    });
}

// Waiting for the jobs already issued is left to the destructor.
void AppDatabase::close() { core_->close(); }

PreferencesStore& AppDatabase::preferences() const { return *preferences_; }

const std::vector<const TableInfo*>& AppDatabase::allSchemaEntities() const { return allTables(); }

// These accessors pass on the schema's own table descriptions and queue no job, so they can be
// called inside a job as well as outside.
const TableInfo& AppDatabase::businesses() const { return businessesTable(); }
const TableInfo& AppDatabase::businessDevices() const { return businessDevicesTable(); }
const TableInfo& AppDatabase::syncStates() const { return syncStatesTable(); }
const TableInfo& AppDatabase::paymentMethods() const { return paymentMethodsTable(); }
const TableInfo& AppDatabase::categories() const { return categoriesTable(); }
const TableInfo& AppDatabase::products() const { return productsTable(); }
const TableInfo& AppDatabase::customers() const { return customersTable(); }
const TableInfo& AppDatabase::restaurantTables() const { return restaurantTablesTable(); }
const TableInfo& AppDatabase::staffUsers() const { return staffUsersTable(); }
const TableInfo& AppDatabase::sales() const { return salesTable(); }
const TableInfo& AppDatabase::salePaymentSplits() const { return salePaymentSplitsTable(); }
const TableInfo& AppDatabase::saleItems() const { return saleItemsTable(); }
const TableInfo& AppDatabase::stockAdjustments() const { return stockAdjustmentsTable(); }
const TableInfo& AppDatabase::expenses() const { return expensesTable(); }

QFuture<BusinessDevice> AppDatabase::ensureLocalBusinessDevice(QString businessId,
                                                               QString deviceCode) {
    // The job holds its own reference to the store, so the store lives until the job has run,
    // whatever happens to this object's member.
    auto preferences = preferences_;
    return run([preferences, businessId, deviceCode](DbSession& s) {
        return DeviceNumbering(s, *preferences).ensureLocalBusinessDevice(businessId, deviceCode);
    });
}

QFuture<std::optional<BusinessDevice>> AppDatabase::preferredBusinessDeviceForSync(
    QString businessId) {
    auto preferences = preferences_;
    return run([preferences, businessId](DbSession& s) {
        return DeviceNumbering(s, *preferences).preferredBusinessDeviceForSync(businessId);
    });
}

// Writes to the preferences on the calling thread and queues no database job, so the future is
// already finished when it is returned. An exception from the store is carried in that future and
// not thrown at the caller.
QFuture<void> AppDatabase::markBusinessAsRestoredLocally(QString businessId) {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    try {
        preferences_->setBool(restoredBusinessPreferenceKey(businessId), true);
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return future;
}
