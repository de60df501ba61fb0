/*
 * Kills a child process that stores sales, again and again on the same database, and checks after
 * each kill that the file still tells one consistent story. A round starts the child, waits for
 * its "ready" line, sleeps a random time, kills it, gathers the sale ids it printed and reads the
 * file through inspect(). The database and the list of committed ids live as long as the test, so
 * damage to earlier sales shows up in later rounds as well. A second test kills the child while
 * the schema is being created and uses a new folder each time.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <map>

#include "core/database/app_database.h"
#include "core/database/schema/result_row.h"
#include "core/utils/id_generator.h"
#include "support/future_waits.h"
#include "support/print_qstring.h"
#include "support/temp_dir.h"

namespace {

constexpr int64_t kOpeningStock = 1000000;

// Kills per test; the four tests together make the figure CI runs. A longer soak sets
// TALLYMAR_RELIABILITY_KILLS.
int killsPerTest() {
    // An unset or unreadable variable gives 0, so 0, negative numbers and text all fall back to
    // 55. With four seeds that makes 4 x 55 = 220 kills.
    const int asked = qEnvironmentVariableIntValue("TALLYMAR_RELIABILITY_KILLS");
    return asked > 0 ? asked : 55;
}

// countsStock is true for goods whose stock a sale lowers. The opening figure is what the stock
// check must arrive at again after any number of sales.
struct SeededProduct {
    QString id;
    bool countsStock = true;
    int64_t opening = kOpeningStock;
};

// What the file holds, read through a fresh database instance as the app would open it
// after the crash (a hot journal is rolled back by that first read).
struct Findings {
    QString integrity;
    int64_t sales = 0;
    int64_t devices = 0;
    // From here to malformedNumbers the counters are faults, and a whole database has 0 in each of
    // them.
    int64_t salesWithoutItems = 0;
    int64_t salesWhosePaymentsDisagree = 0;
    int64_t salesWhoseItemsDisagree = 0;
    int64_t itemsWithoutStockMove = 0;
    int64_t stockMovesWithoutSale = 0;
    int64_t duplicateNumbers = 0;
    int64_t sequenceGaps = 0;
    int64_t malformedNumbers = 0;
    std::map<QString, int64_t> stock;  // product id -> stock_qty minus what the stored sales took
    QStringList missingIds;            // sale ids the child saw committed that are not stored
};

// Opens and closes its own AppDatabase, so the next child does not share the file with this
// process. The ids are copied into the lambda, and await() holds the function until the findings
// are complete.
Findings inspect(const QString& dbPath, const QString& prefsPath, const QStringList& committed) {
    auto preferences = std::make_shared<PreferencesStore>(prefsPath);
    AppDatabase db(dbPath, preferences);
    return await(db.run([committed](DbSession& s) {
        Findings f;
        f.integrity = std::get<QString>(s.selectValue(QStringLiteral("PRAGMA integrity_check")));
        f.sales = s.selectInt(QStringLiteral("SELECT COUNT(*) FROM sales"));
        f.devices = s.selectInt(QStringLiteral("SELECT COUNT(*) FROM business_devices"));
        f.salesWithoutItems =
            s.selectInt(QStringLiteral("SELECT COUNT(*) FROM sales s WHERE NOT EXISTS "
                                       "(SELECT 1 FROM sale_items i WHERE i.sale_id = s.id)"));
        // Money is stored in minor units, so the sums compare exactly.
        f.salesWhosePaymentsDisagree = s.selectInt(QStringLiteral(
            "SELECT COUNT(*) FROM sales s WHERE s.paid_amount != COALESCE((SELECT SUM(p.amount) "
            "FROM sale_payment_splits p WHERE p.sale_id = s.id), 0) "
            "OR s.paid_amount + s.balance_amount != s.final_amount"));
        // For a sale without items the sum is NULL and the comparison is not true, so that sale is
        // not counted here; salesWithoutItems reports it.
        f.salesWhoseItemsDisagree = s.selectInt(QStringLiteral(
            "SELECT COUNT(*) FROM sales s WHERE s.total_amount != (SELECT SUM(i.total) FROM "
            "sale_items i WHERE i.sale_id = s.id)"));
        // An item of quantity 2 needs exactly one adjustment of -2 for the same product whose note
        // names its sale. Both a missing and a doubled move count as a fault. Services and
        // untracked products are left out because they move no stock.
        f.itemsWithoutStockMove = s.selectInt(QStringLiteral(
            "SELECT COUNT(*) FROM sale_items i JOIN sales s ON s.id = i.sale_id "
            "JOIN products p ON p.id = i.product_id "
            "WHERE p.tracks_stock = 1 AND p.is_service = 0 AND (SELECT COUNT(*) FROM "
            "stock_adjustments a WHERE a.product_id = i.product_id AND a.reason_code = "
            "'pos_sale' AND a.note = 'Sale #' || s.sale_number AND a.quantity_delta = "
            "-i.quantity) != 1"));
        // The opposite direction: a stock move must lead back to a stored sale that contains its
        // product, so a move committed without its sale is found.
        f.stockMovesWithoutSale = s.selectInt(QStringLiteral(
            "SELECT COUNT(*) FROM stock_adjustments a WHERE a.reason_code = 'pos_sale' AND NOT "
            "EXISTS (SELECT 1 FROM sales s JOIN sale_items i ON i.sale_id = s.id WHERE "
            "a.note = 'Sale #' || s.sale_number AND i.product_id = a.product_id)"));
        // Three sales numbered 1, 2 and 2 give 3 - 2 = 1. A NULL number counts as a fault too,
        // since COUNT(DISTINCT) skips it while COUNT(*) does not.
        f.duplicateNumbers =
            s.selectInt(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT sale_number) FROM sales"));
        // Per device, sequences 1..n each once: n rows, n distinct, highest n.
        f.sequenceGaps = s.selectInt(QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT device_id, COUNT(*) AS n, COUNT(DISTINCT "
            "device_sequence) AS d, MAX(device_sequence) AS top, MIN(device_sequence) AS low "
            "FROM sales GROUP BY device_id) WHERE n != d OR n != top OR low != 1"));
        // The sequence is padded to five digits and grows beyond that without being cut. Sequence
        // 42 becomes '0000042', whose last 5 characters are '00042'; 123456 becomes '00000123456',
        // of which the last 6 are kept.
        f.malformedNumbers = s.selectInt(QStringLiteral(
            "SELECT COUNT(*) FROM sales WHERE sale_number != 'TM-' || upper(device_code) || '-' "
            "|| substr('00000' || device_sequence, -max(5, length(device_sequence)))"));
        // Adds the quantities sold back to the current stock, which must give the opening figure:
        // 999997 left and 3 sold make 1000000. For services and untracked products the inner sum
        // is NULL and becomes 0, so their stock_qty itself must be unchanged.
        for (const ResultRow& row : s.select(QStringLiteral(
                 "SELECT p.id, p.stock_qty + COALESCE((SELECT SUM(i.quantity) FROM sale_items i "
                 "WHERE i.product_id = p.id AND p.tracks_stock = 1 AND p.is_service = 0), 0) "
                 "FROM products p"))) {
            f.stock[std::get<QString>(row.values()[0])] = std::get<int64_t>(row.values()[1]);
        }
        for (const QString& id : committed) {
            // Ids are looked up one at a time, so a failure can name the lost sales and not merely
            // count them.
            if (s.selectInt(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ?"), {id}) != 1)
                f.missingIds << id;
        }
        return f;
    }));
}

// The parameter seeds the random generator that picks both the child's seed and the moment of the
// kill.
class CrashSafetyTest : public ::testing::TestWithParam<quint32> {
protected:
    // Seeds one business and six products. The database object goes out of scope at the end, so
    // the file is closed here before the first child opens it.
    void SetUp() override {
        auto preferences = std::make_shared<PreferencesStore>(prefsPath);
        AppDatabase db(dbPath, preferences);
        // Waits for each statement before returning, so the business row exists before products
        // refer to it, and a failing insert surfaces at its own call.
        auto exec = [&db](const QString& sql, std::vector<SqliteValue> args) {
            await(db.run([sql, args](DbSession& s) { s.execute(sql, args); }));
        };
        exec(QStringLiteral("INSERT INTO businesses (id, name, created_at) VALUES (?, 'Shop', ?)"),
             {business, int64_t(1700000000)});
        struct Kind {
            const char* name;
            int64_t priceMinor;
            bool tracks;
            bool service;
        };
        // The mix covers the stock rules: Gift wrap is not tracked, and Delivery is marked as
        // tracked but is a service, so neither may lose stock when sold.
        const Kind kinds[] = {{"Cola", 250, true, false},     {"Crisps", 199, true, false},
                              {"Sandwich", 495, true, false}, {"Gift wrap", 100, false, false},
                              {"Delivery", 300, true, true},  {"Coffee beans", 1299, true, false}};
        for (const Kind& kind : kinds) {
            // Tracking applies only when the product is not a service: Delivery gives true &&
            // !true, which is false.
            SeededProduct p{generateUuid(), kind.tracks && !kind.service, kOpeningStock};
            exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, stock_qty, "
                                "tracks_stock, is_service, created_at, updated_at) VALUES "
                                "(?, ?, ?, ?, ?, ?, ?, 1700000000, 1700000000)"),
                 {p.id, business, QString::fromLatin1(kind.name), kind.priceMinor, p.opening,
                  int64_t(kind.tracks), int64_t(kind.service)});
            products.push_back(p);
        }
    }

    // Starts the child; false when it did not come up.
    bool startChild(QProcess& child, quint32 seed) {
        child.setProgram(QStringLiteral(TALLYMAR_SALE_CHILD));
        child.setArguments({dbPath, prefsPath, business, QString::number(seed)});
        // Standard output carries the "ready" line and the sale ids. Error text mixed into it
        // would be taken for ids.
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start();
        return child.waitForStarted(10000);
    }

    // Reads the child's lines until "ready"; the sale ids after it are collected by
    // collectCommitted.
    bool waitForReady(QProcess& child) {
        // Output arrives in arbitrary pieces, so the marker may be split over two reads. Searching
        // the accumulated bytes finds it anyway. The 10 second limit applies to each wait, not to
        // the whole loop.
        QByteArray seen;
        while (!seen.contains("ready\n")) {
            if (!child.waitForReadyRead(10000)) return false;
            seen += child.readAllStandardOutput();
        }
        // 6 is the length of "ready\n". Ids that came in the same read stand behind it and must be
        // kept, or those sales would go unchecked.
        pending = seen.mid(seen.indexOf("ready\n") + 6);
        return true;
    }

    // Call this once the child has finished, so that all its output is there. For "id1\nid2\nab"
    // the split gives three pieces; id1 and id2 are kept and "ab" is dropped. Dropping it loses no
    // guarantee, because the check asks whether reported sales are stored and not whether stored
    // sales were reported.
    void collectCommitted(QProcess& child) {
        pending += child.readAllStandardOutput();
        const QList<QByteArray> lines = pending.split('\n');
        // The last piece is either empty or a line the kill cut short.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (!lines[i].isEmpty()) committed << QString::fromLatin1(lines[i]);
        }
        pending.clear();
    }

    // Must stay ahead of the two paths, which are built from it: members are initialised in the
    // order of declaration.
    TempDir dir;
    QString dbPath = dir.file(QStringLiteral("tallymar.db.sqlite"));
    QString prefsPath = dir.file(QStringLiteral("preferences.json"));
    QString business = generateUuid();
    std::vector<SeededProduct> products;
    QStringList committed;
    QByteArray pending;
};

TEST_P(CrashSafetyTest, EveryKillLeavesWholeSalesStockThatAddsUpAndNumbersWithoutGaps) {
    // A seed repeats the sequence of delays and child seeds. Where exactly a kill lands still
    // depends on scheduling.
    QRandomGenerator random(GetParam());
    const int kills = killsPerTest();
    int killsInsideAWrite = 0;
    int64_t lastSales = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE(::testing::Message() << "seed " << GetParam() << ", kill " << k);
        QProcess child;
        ASSERT_TRUE(startChild(child, random.generate()));
        ASSERT_TRUE(waitForReady(child)) << child.readAllStandardError().toStdString();
        // Sales take a few milliseconds each; the kill lands anywhere in one of them.
        QThread::usleep(random.bounded(80000u));
        // On Unix this is SIGKILL, which the child cannot catch, so no destructor or rollback of
        // its own gets to run.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        // A child that exited normally was not killed at work, and the round would prove nothing.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the child stopped by itself: " << child.readAllStandardError().toStdString();
        collectCommitted(child);
        // Must be looked at before inspect(), because opening the database rolls a hot journal
        // back and removes it. The count goes into the printed figures and decides nothing.
        const QFileInfo journal(dbPath + QStringLiteral("-journal"));
        if (journal.exists() && journal.size() > 0) ++killsInsideAWrite;

        const Findings f = inspect(dbPath, prefsPath, committed);
        ASSERT_EQ(f.integrity, "ok");
        // Nothing deletes sales between rounds, so the number may stay the same but may not fall.
        ASSERT_GE(f.sales, lastSales) << "stored sales went missing";
        ASSERT_EQ(f.missingIds, QStringList()) << "a sale the till saw committed is gone";
        // Zero is allowed, as an early kill can come before the device is registered. More than
        // one would mean that a restart had registered itself anew.
        ASSERT_LE(f.devices, 1);
        ASSERT_EQ(f.salesWithoutItems, 0);
        ASSERT_EQ(f.salesWhosePaymentsDisagree, 0);
        ASSERT_EQ(f.salesWhoseItemsDisagree, 0);
        ASSERT_EQ(f.itemsWithoutStockMove, 0);
        ASSERT_EQ(f.stockMovesWithoutSale, 0);
        ASSERT_EQ(f.duplicateNumbers, 0);
        ASSERT_EQ(f.sequenceGaps, 0);
        ASSERT_EQ(f.malformedNumbers, 0);
        for (const SeededProduct& p : products) {
            // at() throws when a product is missing, so a vanished product fails the test instead
            // of being read as 0.
            ASSERT_EQ(f.stock.at(p.id), p.opening) << "stock of " << p.id.toStdString();
        }
        lastSales = f.sales;
    }
    // Without a single stored sale all the fault counters would be 0 and the rounds above would
    // pass without testing anything.
    EXPECT_GT(lastSales, 0);
    std::printf("[ figures ] %d kills survived, %lld sales stored, %d kills inside a write\n",
                kills, static_cast<long long>(lastSales), killsInsideAWrite);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrashSafetyTest, ::testing::Values(11u, 23u, 47u, 95u));

// A kill during the very first start, while the schema is being created, leaves a file that
// the next start opens (and finishes) as if nothing had happened.
TEST(CrashDuringCreationTest, AHalfCreatedFileOpensWithTheWholeSchema) {
    QRandomGenerator random(7u);
    // -1 means that no round has finished yet. The first round sets the number of tables and
    // triggers, and later rounds must match it.
    int expected = -1;
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(::testing::Message() << "kill " << k);
        // A new folder per round makes the child create the schema from nothing each time.
        TempDir dir;
        const QString dbPath = dir.file(QStringLiteral("tallymar.db.sqlite"));
        const QString prefsPath = dir.file(QStringLiteral("preferences.json"));
        QProcess child;
        child.setProgram(QStringLiteral(TALLYMAR_SALE_CHILD));
        child.setArguments({dbPath, prefsPath, QStringLiteral("-"), QStringLiteral("0")});
        child.start();
        ASSERT_TRUE(child.waitForStarted(10000));
        // There is no wait for "ready" here, as the kill should fall into the start-up. It may
        // even come before the file exists, in which case the open below creates the whole schema.
        QThread::usleep(random.bounded(60000u));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        auto preferences = std::make_shared<PreferencesStore>(prefsPath);
        AppDatabase db(dbPath, preferences);
        const auto [integrity, tables, version] = await(db.run([](DbSession& s) {
            return std::tuple(
                std::get<QString>(s.selectValue(QStringLiteral("PRAGMA integrity_check"))),
                int(s.selectInt(QStringLiteral(
                    "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'trigger')"))),
                s.selectInt(QStringLiteral("PRAGMA user_version")));
        }));
        EXPECT_EQ(integrity, "ok");
        EXPECT_EQ(version, AppDatabase::schemaVersion);
        if (expected < 0) expected = tables;
        EXPECT_EQ(tables, expected);
    }
    // Equal counts alone would also hold if each round ended with an empty schema.
    EXPECT_GT(expected, 15);
}

}  // namespace
