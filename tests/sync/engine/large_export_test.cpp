#include <QRegularExpression>

#include "core/sync/profile_refresh.h"
#include "sync_tables.h"
#include "two_device_fixture.h"

namespace sync_engine_test {
namespace {

constexpr char kShop[] = "big-shop";
constexpr char kRecoveryCode[] = "ABCD-EFGH-JKLM-NPQR-0123456789ABCDEF0123456789ABCDEF";
// About 2,300 bytes a sale: the export is well past 64 MiB, the limit that once held it.
constexpr int64_t kSales = 32000;
constexpr int kProducts = 200;
constexpr qint64 k64MiB = 64 * 1024 * 1024;

// A shop whose snapshot the loopback server makes up while it sends it: its rows are never
// held by the test, nor by the server.
class LargeExportTest : public TwoDeviceTest {
protected:
    BusinessRecord& generatedShop(int64_t sales = kSales) {
        BusinessRecord& shop = server.state().createBusiness(kShop, kCode);
        shop.generated = GeneratedShop{sales, kProducts};
        shop.recoveryDigest = recoveryCodeDigest(kRecoveryCode);
        return shop;
    }
    int64_t count(TestDb& db, const QString& table) {
        return db.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    }
    // The size the device logged for the snapshot it downloaded.
    static qint64 downloaded(const QStringList& lines) {
        static const QRegularExpression pattern(
            QStringLiteral("Downloaded the business snapshot: (\\d+) bytes"));
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = pattern.match(line);
            if (match.hasMatch()) return match.captured(1).toLongLong();
        }
        return -1;
    }
    // Every generated row is on the device, synced, the business last of all.
    void expectWholeShop(TestDb& db) {
        EXPECT_EQ(db.text(QStringLiteral("SELECT sync_code FROM businesses WHERE id = ?"),
                          {QString(kShop)}),
                  kCode);
        EXPECT_EQ(count(db, "products"), kProducts);
        EXPECT_EQ(count(db, "sales"), kSales);
        EXPECT_EQ(count(db, "sale_payment_splits"), kSales);
        EXPECT_EQ(count(db, "sale_items"), kSales / 2 * 7);
        EXPECT_EQ(count(db, "stock_adjustments"), kSales / 2 * 7);
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE sync_status IS NOT "
                                          "'synced'")),
                  0);
        // Every product was sold more often than it was stocked: the stock is 0.
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE stock_qty <> 0")),
                  0);
    }
    int64_t expectedRows() const { return 1 + kProducts + kSales * 2 + kSales / 2 * 7 * 2; }
};

TEST_F(LargeExportTest, AShopOfAnySizeJoinsByPairingCode) {
    generatedShop();
    otherEngine = SyncService::create(other.db, otherOptions());
    QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
    waitFor(joining, 300000);
    ASSERT_EQ(joining.result(), expectedRows()) << otherTrace();
    EXPECT_GT(downloaded(otherLogs), k64MiB) << otherTrace();
    expectWholeShop(other);
    EXPECT_TRUE(other.preferences->getBool(QStringLiteral("tallymar_restored_business_") + kShop)
                    .value_or(false));
}

TEST_F(LargeExportTest, AShopOfAnySizeIsRecoveredByItsRecoveryCode) {
    generatedShop();
    makeEngine();
    QFuture<int> recovering = engine->restoreBusinessFromRecoveryCode(kRecoveryCode);
    waitFor(recovering, 300000);
    ASSERT_EQ(recovering.result(), expectedRows()) << logs.join('\n').toStdString();
    EXPECT_GT(downloaded(logs), k64MiB);
    expectWholeShop(t);
}

// Past the safety bound the join fails with a sentence for the user and writes nothing. The
// bound is far above any shop; a test engine is given a small one.
TEST_F(LargeExportTest, AnExportPastTheBoundFailsInTheUsersWords) {
    generatedShop(2000);
    SyncServiceOptions o = otherOptions();
    o.maxSnapshotBytes = 1024 * 1024;
    otherEngine = SyncService::create(other.db, o);
    QFuture<int> joining = otherEngine->restoreBusinessFromSyncCode(kCode);
    waitFor(joining);
    QString failure;
    try {
        joining.waitForFinished();
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    EXPECT_EQ(failure,
              "Exception: This business is too large to download: the server's copy is larger "
              "than 1 MiB");
    EXPECT_EQ(count(other, "businesses"), 0);
    EXPECT_EQ(count(other, "sales"), 0);
}

// The start-up refresh needs the business's own row, which comes first: it stops reading
// there and closes the request.
TEST_F(LargeExportTest, TheStartUpRefreshReadsOnlyTheStartOfTheExport) {
    BusinessRecord& shop = generatedShop();
    shop.updatedAt = 5;
    t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kShop), true);
    addBusiness(kShop, kCode);
    t.exec(QStringLiteral("UPDATE businesses SET sync_status = 'synced', name = 'Old name'"));
    makeEngine();
    runPass(/*startup=*/true);
    EXPECT_TRUE(logged(QStringLiteral("Refreshed business profile from server for ") + kShop))
        << logs.join('\n').toStdString();
    EXPECT_EQ(t.text(QStringLiteral("SELECT name FROM businesses")), "Generated shop");
    static const QRegularExpression pattern(QStringLiteral(
        "Startup business profile refresh read the first (\\d+) bytes of the export"));
    qint64 read = -1;
    for (const QString& line : logs) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch()) read = match.captured(1).toLongLong();
    }
    ASSERT_GT(read, 0) << logs.join('\n').toStdString();
    EXPECT_LT(read, 8 * 1024 * 1024);
    EXPECT_FALSE(t.preferences->getString(startupBusinessMetaFingerprintKey(kShop))
                     .value_or(QString())
                     .isEmpty());
    EXPECT_EQ(count(t, "sales"), 0);
}

}  // namespace
}  // namespace sync_engine_test
