#include <QDateTime>
#include <QDir>
#include <QSemaphore>
#include <QThread>
#include <chrono>
#include <thread>

#include "core/config/app_config.h"
#include "core/database/unfinished_join_rows.h"
#include "core/utils/snapshot_download_files.h"
#include "features/business/data/repositories/business_repository_impl.h"
#include "features/business/domain/entities/new_business.h"
#include "sync_tables.h"
#include "two_device_fixture.h"

namespace sync_engine_test {
namespace {

constexpr char kShop[] = "big-shop";
constexpr char kRecoveryCode[] = "ABCD-EFGH-JKLM-NPQR-0123456789ABCDEF0123456789ABCDEF";
// About 2,300 bytes a sale: an export of about 70 MiB.
constexpr int64_t kSales = 32000;
constexpr int kProducts = 200;
constexpr qint64 kMiB = 1024 * 1024;

// The loopback server on a thread of its own, so that it goes on sending while the device's
// main thread is held up.
class ServerThread {
public:
    ServerThread() {
        thread_.start();
        run([this] {
            server_ = new SyncTestServer;
            port_ = server_->listenOnLoopback();
        });
    }
    ~ServerThread() {
        run([this] { delete server_; });
        thread_.quit();
        thread_.wait();
    }
    // Runs on the server's thread and waits for it.
    void run(const std::function<void()>& work) {
        QSemaphore done;
        QMetaObject::invokeMethod(
            &anchor(),
            [&] {
                work();
                done.release();
            },
            Qt::QueuedConnection);
        done.acquire();
    }
    SyncTestServer& server() { return *server_; }
    quint16 port() const { return port_; }

private:
    QObject& anchor() {
        if (!anchor_) {
            anchor_ = std::make_unique<QObject>();
            anchor_->moveToThread(&thread_);
        }
        return *anchor_;
    }

    QThread thread_;
    std::unique_ptr<QObject> anchor_;
    SyncTestServer* server_ = nullptr;
    quint16 port_ = 0;
};

class JoinBoundsTest : public TwoDeviceTest {
protected:
    BusinessRecord& generatedShop(SyncTestServer& on, int64_t sales = kSales) {
        BusinessRecord& shop = on.state().createBusiness(kShop, kCode);
        shop.generated = GeneratedShop{sales, kProducts};
        shop.recoveryDigest = recoveryCodeDigest(kRecoveryCode);
        return shop;
    }
    int64_t count(TestDb& db, const QString& table) {
        return db.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    }
    // Every row the import may write, of any table.
    int64_t rowsOnOther() {
        int64_t rows = 0;
        for (const char* table : {"businesses", "products", "sales", "sale_items",
                                  "sale_payment_splits", "stock_adjustments", "staff_users",
                                  "categories", "sync_parked_changes", "sync_states"}) {
            rows += count(other, table);
        }
        return rows;
    }
    QStringList downloadsIn(const QString& folder) {
        return QDir(folder).entryList({QLatin1String(snapshot_download_files::kPrefix) + "*"},
                                      QDir::Files);
    }
};

// A device that does not read the answer as fast as the server sends it holds the server back:
// what is on its way stays within a few buffers, whatever the size of the export.
// Each kind of download is a test of its own, so that the two run side by side.
class JoinBoundsReading : public JoinBoundsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(JoinBoundsReading, AJoinOrRecoveryReadsNoFasterThanTheDeviceTakesTheAnswer) {
    const bool recovery = GetParam();
    ServerThread remote;
    ASSERT_NE(remote.port(), 0);
    remote.run([&] { generatedShop(remote.server()); });
    TestDb device;
    SyncServiceOptions o = otherOptions();
    o.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(remote.port());
    o.assetDirectory = device.dir.path();
    // The device's main thread is held up on purpose below: no time limit is meant to end
    // it.
    o.timeouts = SyncTimeouts{60000, 60000, 60000, 60000};
    // The answer waits a little, so that its head and first bytes come while the main thread
    // is already held up: nothing it does on seeing the head can bound what comes meanwhile.
    const QString script =
        recovery ? QStringLiteral("recover_business.php") : QStringLiteral("export_business.php");
    remote.run([&] {
        remote.server().faults().set(
            script, ScriptFault{.delayMs = 2000, .delayAnswerOnly = true, .times = 1});
    });
    const auto answersAsked = [&] {
        int asked = 0;
        remote.run([&] { asked = remote.server().faults().requestCount(script); });
        return asked;
    };
    auto engine = SyncService::create(device.db, o);
    QFuture<int> joining = recovery ? engine->restoreBusinessFromRecoveryCode(kRecoveryCode)
                                    : engine->restoreBusinessFromSyncCode(kCode);
    ASSERT_TRUE(waitUntil([&] { return answersAsked() == 1; }, 120000));

    // The main thread, which takes the answer from the connection, is busy for a while.
    const auto answerDue = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (remote.server().streamedBytes() == 0 && std::chrono::steady_clock::now() < answerDue) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(remote.server().streamedBytes(), 0);
    const qint64 before = 0;
    qint64 last = before;
    auto steadySince = std::chrono::steady_clock::now();
    const auto giveUp = steadySince + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const qint64 now = remote.server().streamedBytes();
        if (now != last) {
            last = now;
            steadySince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - steadySince > std::chrono::seconds(3)) {
            break;
        }
        if (now - before > 32 * kMiB) break;
    }
    EXPECT_LT(last - before, 32 * kMiB)
        << "the device took " << (last - before) / kMiB << " MiB while it read none of it"
        << (recovery ? " (recovery)" : " (join)");

    waitFor(joining, 300000);
    EXPECT_EQ(failureOf(joining), "") << otherTrace();
    EXPECT_EQ(count(device, "sales"), kSales);
    engine->stop();
}

INSTANTIATE_TEST_SUITE_P(JoinAndRecovery, JoinBoundsReading, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Recovery" : "Join";
                         });

// A business the join brings is written whole or not at all: a Cancel ends the request or the
// import, and what the import had written goes with it.
TEST_F(JoinBoundsTest, ACancelledJoinEndsItsRequestAndLeavesNothingWritten) {
    generatedShop(server);
    otherEngine = SyncService::create(other.db, otherOptions());
    {
        // While the server holds its answer back.
        server.faults().set(QStringLiteral("export_business.php"),
                            ScriptFault{.delayMs = 30000, .times = 1});
        QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
        ASSERT_TRUE(waitUntil([&] { return requests("export_business.php") == 1; }));
        otherEngine->cancelRestore();
        waitFor(joining, 20000);
        EXPECT_EQ(failureOf(joining), "Exception: Cancelled");
        EXPECT_EQ(rowsOnOther(), 0);
    }
    server.faults().clearAll();
    // While it imports: the download lay in the device's own folder, under its prefix, and
    // the business was noted as one whose rows come before it.
    QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
    ASSERT_TRUE(waitUntil([&] { return count(other, "sales") > 0; }, 120000)) << otherTrace();
    EXPECT_EQ(downloadsIn(other.dir.path()).size(), 1) << other.dir.path().toStdString();
    EXPECT_EQ(other.preferences->getStringList(unfinished_join_rows::preferenceKey()),
              QStringList{kShop});
    otherEngine->cancelRestore();
    waitFor(joining, 120000);
    EXPECT_EQ(failureOf(joining), "Exception: Cancelled");
    EXPECT_EQ(rowsOnOther(), 0) << otherTrace();
    EXPECT_TRUE(downloadsIn(other.dir.path()).isEmpty());
    EXPECT_FALSE(other.preferences->containsKey(unfinished_join_rows::preferenceKey()));

    // A recovery is cancelled alike, and a join after it is whole.
    QFuture<int> recovering = otherEngine->restoreBusinessFromRecoveryCode(kRecoveryCode);
    ASSERT_TRUE(waitUntil([&] { return count(other, "sales") > 0; }, 120000)) << otherTrace();
    otherEngine->cancelRestore();
    waitFor(recovering, 120000);
    EXPECT_EQ(failureOf(recovering), "Exception: Cancelled");
    EXPECT_EQ(rowsOnOther(), 0);
}

// The rows a join writes come before its business row. A business created meanwhile on the
// device leaves them be, so that the join ends whole; rows taken from it all the same make it
// fail, with nothing left of it, rather than report a business with rows missing.
TEST_F(JoinBoundsTest, AJoinUnderWayIsNeitherUndercutNorReportedWholeWithoutItsRows) {
    constexpr int64_t kJoinedSales = 4000;
    generatedShop(server, kJoinedSales);
    const QString ofShop = QStringLiteral(" WHERE business_id = '%1'").arg(kShop);
    const auto shopRows = [&](TestDb& db, const char* table) {
        return db.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table) + ofShop);
    };
    const auto shopHere = [&](TestDb& db) {
        return db.count(
                   QStringLiteral("SELECT COUNT(*) FROM businesses WHERE id = '%1'").arg(kShop)) ==
               1;
    };
    {
        otherEngine = SyncService::create(other.db, otherOptions());
        BusinessRepositoryImpl repository(other.db, AppConfig::forThisBuild());
        QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
        ASSERT_TRUE(waitUntil([&] { return count(other, "sales") > 0; }, 120000)) << otherTrace();
        const BusinessEntity own =
            newBusiness(QStringLiteral("Own shop"), QDateTime::currentDateTime());
        QFuture<FirstBusinessSetupResult> created = repository.createFirstBusinessWithAdmin(
            QStringLiteral("Ada"), own, QStringLiteral("1234"));
        waitFor(created);
        ASSERT_EQ(failureOf(created), "");
        ASSERT_FALSE(shopHere(other)) << "the join ended before the business was created";
        waitFor(joining, 300000);
        EXPECT_EQ(failureOf(joining), "") << otherTrace();
        EXPECT_TRUE(shopHere(other));
        EXPECT_EQ(shopRows(other, "sales"), kJoinedSales);
        EXPECT_EQ(shopRows(other, "products"), kProducts);
        EXPECT_EQ(count(other, "businesses"), 2);
    }
    TestDb device;
    SyncServiceOptions o = otherOptions();
    o.assetDirectory = device.dir.path();
    auto engine = SyncService::create(device.db, o);
    QFuture<int> joining = engine->restoreBusinessFromSyncCode(kCode);
    ASSERT_TRUE(waitUntil([&] { return count(device, "sales") > 0; }, 120000));
    device.exec(QStringLiteral("DELETE FROM sales") + ofShop);
    ASSERT_FALSE(shopHere(device)) << "the join ended before its rows were removed";
    waitFor(joining, 300000);
    EXPECT_EQ(failureOf(joining),
              "Exception: Rows of the business were removed while it was being imported");
    EXPECT_FALSE(shopHere(device));
    EXPECT_EQ(shopRows(device, "products"), 0);
    EXPECT_EQ(shopRows(device, "sales"), 0);
    engine->stop();
}

// A killed join leaves rows without their business: joining another business removes them,
// and rows that wait for upload stay.
TEST_F(JoinBoundsTest, RowsLeftWithoutTheirBusinessGoWhenAnotherBusinessIsJoined) {
    other.exec(
        QStringLiteral("INSERT INTO products (id, business_id, name, price, created_at, "
                       "updated_at, sync_status) VALUES ('p-gone', 'gone', 'Tea', 100, 0, "
                       "0, 'synced'), ('p-mine', 'gone', 'Own', 100, 0, 0, 'pending')"));
    other.exec(
        QStringLiteral("INSERT INTO sales (id, business_id, total_amount, final_amount, "
                       "payment_method, created_at, device_id, device_code, "
                       "device_sequence, sale_number, sync_status) VALUES ('s-gone', "
                       "'gone', 100, 100, 'Cash', 0, 'd', 'T9', 1, 'T9-1', 'synced')"));
    other.exec(
        QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, "
                       "total, sync_status) VALUES ('i-gone', 's-gone', 'p-gone', 1, 100, "
                       "100, 'synced')"));
    generatedShop(server, 20);
    otherEngine = SyncService::create(other.db, otherOptions());
    QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
    waitFor(joining);
    ASSERT_EQ(failureOf(joining), "") << otherTrace();
    EXPECT_EQ(count(other, "sales"), 20);
    EXPECT_EQ(other.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE business_id = 'gone'")),
              0);
    EXPECT_EQ(other.count(QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE sale_id = "
                                         "'s-gone'")),
              0);
    EXPECT_EQ(other.text(QStringLiteral("SELECT group_concat(id) FROM products WHERE "
                                        "business_id = 'gone'")),
              "p-mine");
    EXPECT_FALSE(other.preferences->containsKey(unfinished_join_rows::preferenceKey()));
}

// An answer that keeps bringing a byte now and then never ends by the time limit that runs from
// its last bytes; its rate does end it, as a time-out.
TEST_F(JoinBoundsTest, AnAnswerThatTricklesFailsLikeATimeOut) {
    BusinessRecord& business = server.state().createBusiness(kBusiness, kCode);
    business.upsertRow("businesses", kBusiness,
                       Json{{"id", kBusiness},
                            {"name", "Corner Shop"},
                            {"address", std::string(20000, 'x')},
                            {"created_at", 100}});
    server.faults().set(QStringLiteral("export_business.php"), ScriptFault{.trickleMs = 20});
    SyncServiceOptions o = otherOptions();
    o.timeouts.floorWindowMs = 1000;
    o.timeouts.floorBytesPerSecond = 1024;
    otherEngine = SyncService::create(other.db, o);
    QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
    waitFor(joining, 60000);
    EXPECT_EQ(failureOf(joining), "Exception: Answer slower than 1024 bytes a second over 1000 ms");
    EXPECT_EQ(rowsOnOther(), 0);
}

// No name, note or path the app keeps comes near 16 MiB: a single value past it is taken for a
// malformed answer, before it is held whole, and nothing is written.
TEST_F(JoinBoundsTest, AValueLargerThanTheAppStoresIsRefusedAsMalformed) {
    const QByteArray huge(kSnapshotLargestValueBytes + 10, 'n');
    QByteArray wide;
    for (int k = 0; k < 17; ++k) {
        wide += ",\"field_" + QByteArray::number(k) + "\":\"" + QByteArray(kMiB, 'w') + '"';
    }
    const QByteArray shop = R"({"id":"b1","name":"Shop","created_at":100})";
    const auto answer = [](const QByteArray& businesses, const QByteArray& products) {
        return R"({"ok":true,"tables":{"businesses":[)" + businesses + R"(],"products":[)" +
               products + "]}}";
    };
    // Rows the app would store as they are, but for the one value.
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"a text", answer(shop, R"({"id":"p","business_id":"b1","name":")" + huge +
                                    R"(","price":1.5,"created_at":1,"updated_at":1})")},
        {"a number", answer(shop, R"({"id":"p","business_id":"b1","name":"Tea","price":)" +
                                      QByteArray(kSnapshotLargestValueBytes + 10, '7') +
                                      R"(,"created_at":1,"updated_at":1})")},
        {"a row", answer(shop, R"({"id":"p","business_id":"b1","name":"Tea","price":1.5,)"
                               R"("created_at":1,"updated_at":1)" +
                                   wide + "}")},
        {"the business's row",
         answer(R"({"id":"b1","name":"Shop","created_at":100)" + wide + "}", "")},
    };
    otherEngine = SyncService::create(other.db, otherOptions());
    for (const auto& c : cases) {
        server.faults().set(QStringLiteral("export_business.php"), ScriptFault{.body = c.body});
        otherLogs.clear();
        QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
        waitFor(joining, 120000);
        EXPECT_EQ(failureOf(joining), "Exception: Invalid restore payload") << c.what;
        EXPECT_TRUE(
            otherLogged("Refused the answer of export_business.php as malformed: it "
                        "holds a value larger than 16 MiB"))
            << c.what;
        EXPECT_EQ(rowsOnOther(), 0) << c.what;
    }
    // Values up to the bound are taken as they come.
    const QByteArray large(kMiB, 'n');
    server.faults().set(
        QStringLiteral("export_business.php"),
        ScriptFault{.body = answer(shop, R"({"id":"p","business_id":"b1","name":")" + large +
                                             R"(","price":1.5,"created_at":1,"updated_at":1})")});
    QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
    waitFor(joining, 120000);
    EXPECT_EQ(failureOf(joining), "") << otherTrace();
    EXPECT_EQ(other.count(QStringLiteral("SELECT length(name) FROM products WHERE id = 'p'")),
              kMiB);
}

}  // namespace
}  // namespace sync_engine_test
