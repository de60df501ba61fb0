#include <QProcess>

#include "core/database/daos/sale_engine.h"
#include "core/database/daos/sale_queries.h"
#include "reliability/support/sync_devices_fixture.h"

namespace sync_engine_test {
namespace {

// Two tills, each a program of its own on its own files, close one open order before either
// hears of the other; the later one had added a unit first. Both end with the earlier
// closing kept, the rest owed and the other closing shown as set aside; a balance collected
// afterwards on the till whose closing was set aside then stands on both and the server.
class OrderClosingAcrossProcesses : public SyncUnderFaultsTest {
protected:
    // One step of the till in its own program, its file let go by this one meanwhile.
    void step(Device& d, const QDateTime& at, const QStringList& args) {
        if (d.isOpen()) d.close();
        QProcess till;
        till.setProgram(QStringLiteral(TALLYMAR_ORDER_TILL_CHILD));
        till.setArguments(QStringList{d.databasePath(), d.preferencesPath(),
                                      server.baseUrl().toString(),
                                      QString::number(at.toMSecsSinceEpoch())} +
                          args);
        till.start();
        ASSERT_TRUE(till.waitForStarted(10000));
        // The server answers it from this program's events meanwhile.
        ASSERT_TRUE(
            QTest::qWaitFor([&till] { return till.state() == QProcess::NotRunning; }, 120000));
        ASSERT_EQ(till.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(till.exitCode(), 0) << d.name.toStdString() << " " << args.join(' ').toStdString()
                                      << ": " << till.readAllStandardError().toStdString();
    }
    void rounds(Device& first, Device& second, const QDateTime& at, int n) {
        for (int i = 0; i < n; ++i) {
            step(first, at, {QStringLiteral("pass")});
            step(second, at, {QStringLiteral("pass")});
        }
    }

    // paid|balance|status|method, payments kept, payments shown as set aside.
    QStringList heldBy(Device& d, const QString& order) {
        if (!d.isOpen()) d.open(options());
        return await(d.t.db->run([order](DbSession& s) {
            const std::optional<SaleDetailRecord> detail = SaleQueries(s).saleDetail(order);
            const Sale& sale = detail->sale;
            QStringList kept;
            for (const SalePaymentSplit& p : detail->payments)
                kept << QStringLiteral("%1 %2").arg(p.methodName()).arg(toMinorUnits(p.amount()));
            kept.sort();
            QStringList aside;
            for (const auto& p : detail->setAside)
                aside << QStringLiteral("%1 %2").arg(p.methodName).arg(toMinorUnits(p.amount));
            aside.sort();
            return QStringList{QStringLiteral("%1|%2|%3|%4")
                                   .arg(toMinorUnits(sale.paidAmount()))
                                   .arg(toMinorUnits(sale.balanceAmount()))
                                   .arg(sale.paymentStatus(), sale.paymentMethod()),
                               kept.join(','), aside.join(',')};
        }));
    }
    QString onServer(const QString& order) {
        BusinessRecord* shop = server.state().businessById(kShop);
        const Json* row = shop ? shop->row(QStringLiteral("sales"), order) : nullptr;
        if (!row) return QStringLiteral("<missing>");
        return QStringLiteral("%1|%2|%3|%4")
            .arg(std::llround(row->value("paid_amount", -1.0) * 100))
            .arg(std::llround(row->value("balance_amount", -1.0) * 100))
            .arg(QString::fromStdString(row->value("payment_status", std::string())),
                 QString::fromStdString(row->value("payment_method", std::string())));
    }
};

TEST_F(OrderClosingAcrossProcesses, TheKeptClosingLeavesABalanceThatIsCollectedOnce) {
    Device& a = addDevice(QStringLiteral("a"));
    openShop(a);
    passEverywhere();
    Device& b = addDevice(QStringLiteral("b"));
    join(b);
    const QString order = await(a.t.db->run([prefs = a.t.preferences](DbSession& s) {
        return SaleEngine(s, *prefs).completeSale({.businessId = kShop,
                                                   .lines = {{"p0", 2, 10.0}},
                                                   .itemStatus = KitchenItemStatus::newItem,
                                                   .orderStatus = QStringLiteral("open"),
                                                   .tableName = QStringLiteral("Table 1"),
                                                   .tableNumber = 1});
    }));
    passEverywhere();
    passEverywhere();
    ASSERT_EQ(
        b.t.count("SELECT final_amount FROM sales WHERE id = ? AND order_status = 'open'", {order}),
        2000);

    const QDateTime at(QDate(2026, 12, 20), QTime(20, 0));
    step(a, at, {QStringLiteral("close"), order, QStringLiteral("Cash"), QStringLiteral("20")});
    step(b, at.addSecs(60), {QStringLiteral("grow"), order, QStringLiteral("p0")});
    step(b, at.addSecs(60),
         {QStringLiteral("close"), order, QStringLiteral("Card"), QStringLiteral("30")});
    rounds(a, b, at.addSecs(120), 4);
    const QStringList owed = {QStringLiteral("2000|1000|partial|Cash"), QStringLiteral("Cash 2000"),
                              QStringLiteral("Card 3000")};
    EXPECT_EQ(heldBy(a, order), owed);
    EXPECT_EQ(heldBy(b, order), owed);
    EXPECT_EQ(onServer(order), owed.front());

    // The till whose closing was set aside collects what is owed; the other hears of it.
    step(b, at.addSecs(600),
         {QStringLiteral("collect"), order, QStringLiteral("Cash"), QStringLiteral("10")});
    rounds(b, a, at.addSecs(660), 3);
    const QStringList paid = {QStringLiteral("3000|0|paid|Cash 20.00 \u00B7 Cash 10.00"),
                              QStringLiteral("Cash 1000,Cash 2000"), QStringLiteral("Card 3000")};
    EXPECT_EQ(heldBy(a, order), paid) << a.logs.join('\n').toStdString();
    EXPECT_EQ(heldBy(b, order), paid);
    EXPECT_EQ(onServer(order), paid.front());
}

}  // namespace
}  // namespace sync_engine_test
