#pragma once

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/config/app_config.h"
#include "core/database/database_core.h"
#include "core/database/database_migration.h"
#include "core/database/db_session.h"
#include "core/database/pending_sync_row.h"
#include "core/database/schema/rows/business_device.h"
#include "core/database/schema/table_info.h"
#include "core/database/sync_status.h"
#include "core/database/table_update.h"
#include "core/database/watch_hub.h"
#include "core/state/stream.h"
#include "core/storage/preferences_store.h"

class BusinessDao;
class CategoryDao;
class CustomerDao;
class ExpenseDao;
class PaymentMethodDao;
class ProductDao;
class RestaurantTableDao;
class SaleDao;
class StaffDao;
class StockAdjustmentDao;

// The app's one SQLite database. Constructing it touches no file; the first job opens
// "<documents>/tallymar.db.sqlite", creating or upgrading the schema (version 31) before
// anything else runs. All SQL runs on one worker thread, one job at a time, in the order
// the jobs were issued; results come back as futures, and screens take them on the main
// thread through whenFinished (core/utils/when_finished.h):
//
//   whenFinished(db.run([](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM products"); }),
//                widget, [widget](QFuture<int64_t> count) { ... });
//
//   // A transaction is one job: it holds the connection, later jobs wait; it commits
//   // when the body returns and rolls back (announcing nothing) when it throws. A
//   // transaction inside it is a savepoint: see DbSession::transaction.
//   db.transaction([=](DbSession& s) { SaleDao(s, db).completeSale(...); });
//
//   // A watched query runs now and again after every committed change that reaches one
//   // of its tables (widened along the schema's relations); results arrive on the main
//   // thread. Cancel by dropping the subscription.
//   StreamSubscription sub = db.watch({"products"}, [id](DbSession& s) {
//       return s.selectRows<Product>("SELECT * FROM products WHERE business_id = ? "
//                                    "ORDER BY rowid", {id});
//   }).listen([](const std::vector<Product>& rows) { ... });
//
// Inside a job, DAO code uses the DbSession it was given, never run() again: the worker
// runs one job at a time, so a job waiting for another job would wait for ever.
//
// A failed creation or upgrade is remembered: every later job fails with the same error
// until a new instance is made. After close() every job fails. The instance may be let go
// on any thread but its worker's; how jobs keep what they use alive, and where the last
// reference is let go, is the shutdown rule in database_worker.h.
class AppDatabase {
public:
    static constexpr int schemaVersion = 34;

    using FileChecks = DatabaseCore::FileChecks;

    // `preferences` keeps the device's numbering; with no clock the machine's. `checks`: see
    // "A damaged file" below; none only for measuring the open without its check.
    AppDatabase(QString filePath, std::shared_ptr<PreferencesStore> preferences,
                std::shared_ptr<Clock> clock = nullptr, FileChecks checks = FileChecks::background);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    // "<application documents folder>/<databaseName>.sqlite".
    static QString defaultFilePath(const AppConfig& config);

    // Bulk work (a part of a long import) queues behind every job of the normal lane: a
    // sale posted later still runs first (see database_worker.h). A bulk job does not count
    // among the jobs waiting (jobsWaiting), so one bulk job never makes way for the next.
    using Lane = DatabaseWorker::Lane;

    template <class F>
    auto run(F job, Lane lane = Lane::normal) -> QFuture<std::invoke_result_t<F&, DbSession&>> {
        using R = std::invoke_result_t<F&, DbSession&>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        core_->post(
            [promise, core = core_.get(), job = std::move(job)](DbSession& session) mutable {
                try {
                    if constexpr (std::is_void_v<R>) {
                        job(session);
                    } else {
                        promise->addResult(job(session));
                    }
                } catch (...) {
                    // The job runs while its core lives: the core's queue holds it.
                    promise->setException(core->explain(std::current_exception()));
                }
                promise->finish();
            },
            [promise](std::exception_ptr error) {
                promise->setException(error);
                promise->finish();
            },
            lane == Lane::bulk ? DatabaseCore::Waits::uncounted : DatabaseCore::Waits::counted,
            lane);
        return future;
    }

    template <class F>
    auto runBulk(F job) -> QFuture<std::invoke_result_t<F&, DbSession&>> {
        return run(std::move(job), Lane::bulk);
    }

    template <class F>
    auto transaction(F body) -> QFuture<std::invoke_result_t<F&, DbSession&>> {
        return run([body = std::move(body)](DbSession& session) mutable {
            return session.transaction([&] { return body(session); });
        });
    }

    template <class F>
    auto watch(QStringList tables, F query) -> Stream<std::invoke_result_t<F&, DbSession&>> {
        using R = std::invoke_result_t<F&, DbSession&>;
        std::weak_ptr<WatchHub> weakHub = hub_;
        std::shared_ptr<DatabaseCore> core = core_;
        return Stream<R>(
            [weakHub, core, tables, query](StreamSink<R> sink) -> std::function<void()> {
                auto hub = weakHub.lock();
                if (!hub) {
                    sink.addError(std::make_exception_ptr(
                        StateError(QStringLiteral("The database no longer exists"))));
                    return {};
                }
                auto waiting = std::make_shared<std::atomic<bool>>(false);
                auto rerun = [weakHub, core, query, sink, waiting] {
                    // One run waiting in the queue already reads every change made so far.
                    if (waiting->exchange(true)) return;
                    auto reply = [weakHub, sink](std::function<void()> fn) {
                        if (auto h = weakHub.lock()) h->deliver(std::move(fn));
                    };
                    core->post(
                        [query, sink, waiting, reply, core](DbSession& session) mutable {
                            waiting->store(false);
                            try {
                                R result = query(session);
                                reply([sink, result = std::move(result)] { sink.add(result); });
                            } catch (...) {
                                auto error = core->explain(std::current_exception());
                                reply([sink, error] { sink.addError(error); });
                            }
                        },
                        [sink, waiting, reply](std::exception_ptr error) {
                            waiting->store(false);
                            reply([sink, error] { sink.addError(error); });
                        },
                        DatabaseCore::Waits::uncounted);
                };
                const int id = hub->addWatcher(tables, rerun);
                rerun();
                return [weakHub, id] {
                    if (auto h = weakHub.lock()) h->removeWatcher(id);
                };
            });
    }

    // Every announced change (typed writes after they commit, notifyUpdates), widened along
    // the schema's relations, delivered on the main thread. Raw statements announce nothing.
    Stream<TableUpdates> tableUpdates();

    // Announces updates made with raw statements, so the watched queries of those tables
    // (widened) run again. Main thread.
    void notifyUpdates(const std::vector<TableUpdate>& updates);

    // Whether a job issued through run() or transaction() waits for the one running. A long
    // job polls this between its rows, from inside itself, to commit and let a sale in.
    bool jobsWaiting() const { return core_->jobsWaiting(); }

    // Refuses every later job; jobs already issued still run, then the file is closed.
    void close();

    // ---- a damaged file
    // The file is found damaged when SQLite reports a damaged page or a file that is not a
    // database on any statement, when its stored version is one no real file carries
    // (stored_version_check.h), when the copy kept before an upgrade fails its check, or
    // when the background check that opening an existing file starts finds a fault
    // (file_integrity_check.h: until that check has passed, reads run and writes wait at
    // their commit). From then on nothing more is written into it: every later job fails
    // with DatabaseDamagedError, and so does a write of a job already running.
    bool isDamaged() const { return core_->damageGuard().damaged(); }
    // The finding, on the main thread, once the file is found damaged (at once when it
    // already was).
    Stream<QString> damageFound();
    // The file in the shop's place is another program's, not this app's (stored_version_check.h):
    // it is refused as a damaged one is, without being damaged.
    bool isAnotherProgramsFile() const { return core_->damageGuard().anotherProgramsFile(); }
    // Closes the damaged file and moves it, with its journal, aside as
    // "<file>.damaged-<UTC time stamp>" (".another-program-" for another program's file,
    // ".set-aside-" for one that is neither and failed to start), answering that name; the
    // instance is closed then, and the next instance starts a new file. For the user's way
    // on from a file the app cannot start on.
    QFuture<QString> setDamagedFileAside();

    // ---- what opening did to the file
    // The copy kept of a file older than any the upgrade carries over, which the open then
    // reset (kOldestKnownLayoutVersion); none otherwise. For the person to be told once.
    std::optional<QString> resetFileCopy() const { return core_->resetFileCopy(); }
    // The upgrade failed and was rolled back whole: the file is unchanged, at its version,
    // beside the copy kept before the upgrade. None otherwise.
    std::optional<DatabaseCore::FailedUpgrade> failedUpgrade() const {
        return core_->failedUpgrade();
    }
    // Blocks until the background check of the open has ended; true when the file passed
    // (or no check ran and nothing was found). For tests and benchmarks; not on the worker.
    bool waitForFileCheck() { return core_->waitForFileCheck(); }
    bool isClosed() const { return core_->isClosed(); }
    const QString& filePath() const { return core_->filePath(); }
    PreferencesStore& preferences() const;
    Clock& clock() const { return *clock_; }
    const DatabaseMigration& migration() const { return migration_; }
    // The 14 declared tables in creation order.
    const std::vector<const TableInfo*>& allSchemaEntities() const;

    const TableInfo& businesses() const;
    const TableInfo& businessDevices() const;
    const TableInfo& syncStates() const;
    const TableInfo& paymentMethods() const;
    const TableInfo& categories() const;
    const TableInfo& products() const;
    const TableInfo& customers() const;
    const TableInfo& restaurantTables() const;
    const TableInfo& staffUsers() const;
    const TableInfo& sales() const;
    const TableInfo& salePaymentSplits() const;
    const TableInfo& saleItems() const;
    const TableInfo& stockAdjustments() const;
    const TableInfo& expenses() const;

    // ---- device numbering
    // Finds or makes this installation's device row for the code (trimmed, upper case)
    // and remembers it as the business's numbering device.
    QFuture<BusinessDevice> ensureLocalBusinessDevice(QString businessId, QString deviceCode);
    // The remembered numbering device if its row exists, else the business's oldest one.
    QFuture<std::optional<BusinessDevice>> preferredBusinessDeviceForSync(QString businessId);
    QFuture<void> markBusinessAsRestoredLocally(QString businessId);

    // ---- data access objects: each binds this database and holds nothing else, so one
    // made on each call is as good as a kept one. Include the DAO's header to use it.
    BusinessDao businessDao();
    CategoryDao categoryDao();
    CustomerDao customerDao();
    ExpenseDao expenseDao();
    PaymentMethodDao paymentMethodDao();
    ProductDao productDao();
    RestaurantTableDao restaurantTableDao();
    // The sale engine on the local clock.
    SaleDao saleDao();
    StaffDao staffDao();
    StockAdjustmentDao stockAdjustmentDao();

    // ---- sync bookkeeping (the statements are in sync_bookkeeping.h, for use inside jobs)
    // Every pending or failed row of the business, table by table, parents first and
    // tombstones last; money in major units. Nothing is changed by the read.
    QFuture<std::vector<PendingSyncRow>> pendingSyncRowsForBusiness(QString businessId);
    // The first `limit` of those rows with the tables taken in `tableOrder`; only these are
    // handed out (SyncBookkeeping::firstPendingSyncRowsForBusiness).
    QFuture<std::vector<PendingSyncRow>> firstPendingSyncRowsForBusiness(QString businessId,
                                                                         QStringList tableOrder,
                                                                         size_t limit);
    // How many of those rows are pending and how many failed; reads no row.
    QFuture<PendingSyncCounts> pendingSyncCountsForBusiness(QString businessId);
    // Sets the status on the rows of `table` with those ids; nothing for an empty list.
    // A row that already holds the status is left alone; a row edited after it was handed
    // out by pendingSyncRowsForBusiness stays pending when marked synced or failed.
    // ArgumentError for a table that is not one of the synced tables or sync_tombstones.
    QFuture<void> markRowsSyncStatus(QStringList ids, SyncStatus status, QString table);
    // Every row of the business back to pending, in one transaction.
    QFuture<void> markBusinessTreePending(QString businessId);
    QFuture<int64_t> lastPulledCursorForBusiness(QString businessId);
    QFuture<int64_t> lastKnownAuthEpochForBusiness(QString businessId);
    // Cursor and pull time (now) with the error, or none to clear it; the rest stays.
    QFuture<void> updatePullCursorForBusiness(QString businessId, int64_t cursor,
                                              std::optional<QString> error);
    // Push time (now) with the error, or none to clear it; the rest stays.
    QFuture<void> markPushAtForBusiness(QString businessId, std::optional<QString> error);
    QFuture<void> setLastKnownAuthEpochForBusiness(QString businessId, int64_t epoch);
    // Queues a deletion for the server; deletedAt (now when none) is kept in milliseconds.
    QFuture<void> queueSyncDeleteTombstone(QString businessId, QString rowId, QString table,
                                           std::optional<QDateTime> deletedAt = std::nullopt);
    // Deletes the business's synced tombstones deleted at or before `time`.
    QFuture<void> purgeSyncedTombstones(QString businessId, QDateTime time);
    // Empties every table, in one transaction; announces nothing.
    QFuture<void> wipeAllUserData();

private:
    DatabaseMigration migration_;
    std::shared_ptr<PreferencesStore> preferences_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<WatchHub> hub_;
    struct DamageListeners;
    std::shared_ptr<DamageListeners> damageListeners_;
    std::shared_ptr<DatabaseCore> core_;
};
