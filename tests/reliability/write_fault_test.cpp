#include <QProcess>
#include <csignal>

#include "reliability/support/sync_devices_fixture.h"

namespace sync_engine_test {
namespace {

// Runs of the failing-disk till; a soak run sets TALLYMAR_RELIABILITY_WRITE_FAULT_TRIALS.
int trials() {
    const int asked = qEnvironmentVariableIntValue("TALLYMAR_RELIABILITY_WRITE_FAULT_TRIALS");
    return asked > 0 ? asked : 12;
}

// The runs are shared among this many shops of their own, each a test of its own, so that
// ctest runs them side by side.
constexpr int kShares = 3;

// The runs of one share: together the shares make trials(), the first ones take the rest.
int runsOfShare(int share) {
    const int all = trials();
    return all / kShares + (share < all % kShares ? 1 : 0);
}

// Steps of each run. A soak of the till's start and exit sets a few with
// TALLYMAR_RELIABILITY_WRITE_FAULT_STEPS, so that many more runs start and end in the same time.
int stepsPerRun() {
    const int asked = qEnvironmentVariableIntValue("TALLYMAR_RELIABILITY_WRITE_FAULT_STEPS");
    return asked > 0 ? asked : 40;
}

// What the till was told, over all its runs: the sales of each operation it was told done,
// and how many operations it was told failed.
struct Told {
    std::map<QString, QStringList> done;
    int failed = 0;
    int failuresInjected = 0;

    QStringList of(const char* operation) const {
        const auto it = done.find(QString::fromLatin1(operation));
        return it == done.end() ? QStringList() : it->second;
    }
    // Reads the lines of one run; false when the run did not reach its end.
    bool read(const QByteArray& output) {
        bool ended = false;
        for (const QByteArray& raw : output.split('\n')) {
            const QString line = QString::fromUtf8(raw);
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() == 3 && words[0] == QLatin1String("ok")) {
                done[words[1]] << words[2];
            } else if (words[0] == QLatin1String("failed")) {
                ++failed;
            } else if (words.size() == 2 && words[0] == QLatin1String("done")) {
                failuresInjected += words[1].toInt();
                ended = true;
            }
        }
        return ended;
    }
};

// The failing-disk till on the files of `till`, syncing with `server`.
void startTill(QProcess& child, const Device& till, const QUrl& server, quint32 seed, quint32 oneIn,
               int steps) {
    child.setProgram(QStringLiteral(TALLYMAR_WRITE_FAULT_CHILD));
    child.setArguments({till.databasePath(), till.preferencesPath(), server.toString(),
                        QString(kShop), QString::number(seed), QString::number(oneIn),
                        QString::number(steps)});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start();
}

// What the file holds against what the till was told: empty when it agrees.
// The file is read through a fresh database instance, as the app opens it at its next start
// (a journal left hot by a failed write is rolled back by that first read).
QStringList disagreements(const QString& databasePath, const QString& preferencesPath,
                          const Told& told) {
    auto preferences = std::make_shared<PreferencesStore>(preferencesPath);
    AppDatabase db(databasePath, preferences);
    struct Reader {
        AppDatabase& db;
        int64_t count(const QString& sql, const std::vector<SqliteValue>& args = {}) {
            return await(db.run([sql, args](DbSession& s) { return s.selectInt(sql, args); }));
        }
    } t{db};
    QStringList out;
    const SqliteValue check = await(db.run(
        [](DbSession& s) { return s.selectValue(QStringLiteral("PRAGMA integrity_check")); }));
    const auto* integrity = std::get_if<QString>(&check);
    if (!integrity || *integrity != QLatin1String("ok"))
        out << QStringLiteral("integrity: ") + (integrity ? *integrity : QStringLiteral("?"));
    auto expect = [&](const QString& what, int64_t found, int64_t wanted) {
        if (found != wanted)
            out << QStringLiteral("%1: %2, not %3").arg(what).arg(found).arg(wanted);
    };
    expect(QStringLiteral("products whose stock is not their journal's"),
           t.count(QStringLiteral(
               "SELECT COUNT(*) FROM products p WHERE p.stock_qty != COALESCE((SELECT "
               "SUM(a.quantity_delta) FROM stock_adjustments a WHERE a.product_id = p.id), 0)")),
           0);
    // Every sale the till was told stored is there, and no other: a failure reported for a
    // sale that was stored would make the cashier sell it again.
    const QStringList sold = told.of("sale"), parked = told.of("park");
    expect(QStringLiteral("sales"), t.count(QStringLiteral("SELECT COUNT(*) FROM sales")),
           sold.size() + parked.size());
    for (const QString& id : sold) {
        expect(QStringLiteral("whole sale ") + id,
               t.count(QStringLiteral("SELECT COUNT(*) FROM sales s WHERE id = ? AND EXISTS "
                                      "(SELECT 1 FROM sale_items i WHERE i.sale_id = s.id) AND "
                                      "EXISTS (SELECT 1 FROM sale_payment_splits p WHERE "
                                      "p.sale_id = s.id)"),
                       {id}),
               1);
    }
    const QStringList paid = told.of("pay");
    expect(QStringLiteral("open orders"),
           t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE order_status = 'open'")),
           parked.size() - paid.size());
    for (const QString& id : paid) {
        expect(QStringLiteral("paid order ") + id,
               t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ? AND order_status "
                                      "= 'closed' AND paid_amount = final_amount"),
                       {id}),
               1);
    }
    const QStringList refunded = told.of("refund");
    expect(QStringLiteral("refunded sales"),
           t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE refunded_at IS NOT NULL")),
           refunded.size());
    for (const QString& id : refunded) {
        expect(QStringLiteral("refund of ") + id,
               t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ? AND refunded_at "
                                      "IS NOT NULL"),
                       {id}),
               1);
    }
    for (const QString& id : told.of("settle")) {
        expect(QStringLiteral("settled sale ") + id,
               t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ? AND "
                                      "balance_amount = 0"),
                       {id}),
               1);
    }
    return out;
}

// A till whose disk fails at random under its sales, parked orders, payments, refunds and
// sync passes, run again and again on its same files: it never crashes, every write that
// failed is reported as failed, and after each run the file, opened again with the disk
// sound, holds exactly what the till was told it holds, passes its integrity check and keeps
// stock equal to its journal. Afterwards it syncs everything it was told it sold.
class WriteFaultShare : public SyncUnderFaultsTest, public ::testing::WithParamInterface<int> {};

TEST_P(WriteFaultShare, ATillWhoseWritesFailCrashesNeverAndReportsEveryFailure) {
    // The server here answers at once and never fails: the short limits the other tests use
    // to give up on delayed answers would only make a pass fail on a loaded machine.
    timeouts = SyncTimeouts{60000, 60000, 60000, 60000};
    Device& manager = addDevice(QStringLiteral("M"));
    openShop(manager);
    passEverywhere();
    Device& till = addDevice(QStringLiteral("T"));
    join(till);
    till.close();

    QRandomGenerator r(seed() + 43 + quint32(GetParam()) * 1009u);
    Told told;
    const int runs = runsOfShare(GetParam());
    if (runs == 0) GTEST_SKIP() << "fewer runs asked than shares";
    for (int run = 0; run < runs; ++run) {
        const quint32 runSeed = r.generate();
        // From one failure in 20 calls, where few operations get through, to one in 300.
        const quint32 oneIn = 20 + r.bounded(281u);
        SCOPED_TRACE(::testing::Message()
                     << "run " << run << ", seed " << runSeed << ", one failure in " << oneIn);
        QProcess child;
        startTill(child, till, server.baseUrl(), runSeed, oneIn, stepsPerRun());
        ASSERT_TRUE(child.waitForStarted(60000));
        // The server answers the till's passes meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 120000))
            << "the till did not end";
        const QByteArray output = child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit)
            << "the till died of signal " << child.exitCode() << " in run " << run << ", seed "
            << runSeed << ", one failure in " << oneIn << "; what it wrote to stderr:\n"
            << errors.toStdString() << "\nits last lines:\n"
            << output.right(2000).toStdString();
        ASSERT_EQ(child.exitCode(), 0) << errors.toStdString();
        ASSERT_TRUE(told.read(output)) << output.right(2000).toStdString();

        ASSERT_EQ(disagreements(till.databasePath(), till.preferencesPath(), told), QStringList())
            << "what the till was told in this run:\n"
            << output.right(4000).toStdString();
    }
    // The runs must have failed writes and done work in numbers, or the test shows nothing;
    // runs of fewer steps than the 40 these are counted for do proportionately less.
    const int work = runs * stepsPerRun() / 40;
    EXPECT_GT(told.failuresInjected, work * 3);
    EXPECT_GT(told.failed, work);
    EXPECT_GT(told.of("sale").size(), work);

    till.open(options());
    QStringList left;
    const int passes = passUntilTogether([this] { return pushDifferences(); }, left);
    EXPECT_EQ(left.mid(0, 30), QStringList()) << "still apart after " << passes << " passes";
    BusinessRecord* shop = server.state().businessById(kShop);
    ASSERT_NE(shop, nullptr);
    for (const QString& id : told.of("sale") + told.of("park")) {
        EXPECT_NE(shop->row(QStringLiteral("sales"), id), nullptr) << "sale " << id.toStdString();
    }
    std::printf(
        "[ figures ] %d runs of a till on a failing disk: %d write calls failed, %d "
        "operations reported failed, %d sales and %d parked orders stored, together after %d "
        "passes\n",
        runs, told.failuresInjected, told.failed, int(told.of("sale").size()),
        int(told.of("park").size()), passes);
}

INSTANTIATE_TEST_SUITE_P(Shares, WriteFaultShare, ::testing::Range(0, kShares));

// A crash of the failing-disk till seen once in thousands of runs must say where it was: the
// till dies of the signal as before, and its stderr holds the signal and a backtrace that
// names the till's own functions.
TEST_F(SyncUnderFaultsTest, ATillThatCrashesWritesWhereItWas) {
    Device& till = addDevice(QStringLiteral("T"));
    till.close();
    QProcess child;
    // Sound writes and steps enough to be still selling when the signal comes.
    startTill(child, till, server.baseUrl(), 1, 1000000000, 1000000);
    ASSERT_TRUE(child.waitForStarted(60000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return child.canReadLine() || child.state() != QProcess::Running; }, 60000));
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGSEGV), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));

    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGSEGV);
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    EXPECT_TRUE(errors.contains(QLatin1String("*** SIGSEGV in thread "))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("*** end of backtrace"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("reliability_write_fault_child(main+")))
        << errors.toStdString();
}

}  // namespace
}  // namespace sync_engine_test
