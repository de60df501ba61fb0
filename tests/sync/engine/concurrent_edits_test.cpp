#include <QProcess>
#include <functional>
#include <numeric>
#include <tuple>

#include "core/database/daos/sale_engine.h"
#include "core/database/daos/sale_queries.h"
#include "core/sync/business_import.h"
#include "core/utils/money_minor_units.h"
#include "two_device_fixture.h"

namespace sync_engine_test {
namespace {

// Two tills of one shop that change the same rows before either hears of the other.
class ConcurrentEditsTest : public TwoDeviceTest {
protected:
    using Edit = std::function<void(TestDb&, const QString& product)>;

    // The shop on both tills, its products synced everywhere, each with its opening stock
    // journalled.
    void shopOnBothTills(const QStringList& products) {
        addBusiness();
        for (const QString& p : products) {
            t.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, sku, "
                                  "stock_qty, tracks_stock, created_at, updated_at) VALUES (?, "
                                  "?, 'Tea', 1250, 'SKU-0', 100000, 1, 100, 100)"),
                   {p, QString(kBusiness)});
            t.exec(QStringLiteral("INSERT INTO stock_adjustments (id, business_id, product_id, "
                                  "quantity_delta, reason_code, created_at) VALUES (?, ?, ?, "
                                  "100000, 'initial_stock', 100)"),
                   {QStringLiteral("open-") + p, QString(kBusiness), p});
        }
        runOwnPass();
        addKnownBusinessOnOther();
        runOtherPass();
        for (const QString& p : products) {
            ASSERT_EQ(other.text("SELECT name FROM products WHERE id = ?", {p}), "Tea");
            ASSERT_EQ(otherStatus("products", p), "synced");
        }
    }

    static QString sellOne(TestDb& device, const QString& product, int64_t quantity = 1) {
        return await(device.db->run([prefs = device.preferences, product, quantity](DbSession& s) {
            return SaleEngine(s, *prefs).completeSale(
                {.businessId = kBusiness,
                 .lines = {{product, quantity, 12.5}},
                 .payments = {{QStringLiteral("Cash"), 12.5 * double(quantity)}},
                 .itemStatus = KitchenItemStatus::completed});
        }));
    }
    // A pass of one till: true for this one, false for the other.
    void passOn(bool own) { own ? runOwnPass() : runOtherPass(); }

    // A credit sale of 20.00 with 5.00 paid, made on this till and passed to the other, which
    // then holds its balance of 15.00.
    QString creditSaleOnBothTills() {
        const QString sale = await(t.db->run([prefs = t.preferences](DbSession& s) {
            return SaleEngine(s, *prefs).completeSale({.businessId = kBusiness,
                                                       .lines = {{"p1", 2, 10.0}},
                                                       .payments = {{"Cash", 5}, {"Credit", 15}},
                                                       .itemStatus = KitchenItemStatus::completed,
                                                       .paidAmount = 5,
                                                       .saleType = "credit"});
        }));
        runOwnPass();
        runOtherPass();
        EXPECT_EQ(other.count("SELECT balance_amount FROM sales WHERE id = ?", {sale}), 1500);
        return sale;
    }

    static QString productFacts(TestDb& device, const QString& product) {
        return device.text(
            QStringLiteral("SELECT name || '|' || sku || '|' || price FROM products WHERE id = ?"),
            {product});
    }
    QString serverProductFacts(const QString& product) {
        const Json* row = serverRow("products", product);
        if (!row) return QStringLiteral("<missing>");
        return QString::fromStdString(row->value("name", std::string())) + '|' +
               QString::fromStdString(row->value("sku", std::string())) + '|' +
               QString::number(std::llround(row->value("price", -1.0) * 100));
    }
    // Both tills and the server hold the product as `expected`, and both tills hold it synced.
    bool productAgrees(const QString& product, const QString& expected) {
        return productFacts(t, product) == expected && productFacts(other, product) == expected &&
               serverProductFacts(product) == expected && status("products", product) == "synced" &&
               otherStatus("products", product) == "synced";
    }
    // The same, each place checked on its own.
    void expectProductEverywhere(const QString& product, const QString& expected) {
        EXPECT_EQ(productFacts(t, product), expected) << ownTrace();
        EXPECT_EQ(productFacts(other, product), expected) << otherTrace();
        EXPECT_EQ(serverProductFacts(product), expected);
        EXPECT_EQ(status("products", product), "synced");
        EXPECT_EQ(otherStatus("products", product), "synced");
    }
    // Payments as "method amount" in minor units, sorted: as drafted, as a till holds those
    // of a sale, and as the server does.
    using Payments = std::vector<PaymentSplitDraft>;
    static QStringList facts(const Payments& payments) {
        QStringList out;
        for (const PaymentSplitDraft& p : payments)
            out << QStringLiteral("%1 %2").arg(p.methodName).arg(toMinorUnits(p.amount));
        out.sort();
        return out;
    }
    static QStringList heldFacts(TestDb& till, const QString& sale) {
        return await(till.db->run([sale](DbSession& s) {
            QStringList out;
            for (const ResultRow& row :
                 s.select(QStringLiteral("SELECT method_name || ' ' || amount FROM "
                                         "sale_payment_splits WHERE sale_id = ?"),
                          {sale}))
                out << std::get<QString>(row.values()[0]);
            out.sort();
            return out;
        }));
    }
    QStringList serverFacts(const QString& sale) {
        QStringList out;
        for (const auto& [id, row] : serverBusiness()->rows["sale_payment_splits"].items()) {
            if (row.value("sale_id", std::string()) != sale.toStdString()) continue;
            out << QStringLiteral("%1 %2")
                       .arg(QString::fromStdString(row.value("method_name", std::string())))
                       .arg(std::llround(row.value("amount", 0.0) * 100));
        }
        out.sort();
        return out;
    }

    // Each till settles the sale with payments of its own, one a second after the other,
    // before either hears of the other; then both pass three times, in the order given.
    using Settle = std::function<void(SaleEngine&, const Payments&, const QString& sale)>;
    void settleOnBothTills(const QString& sale, const QDateTime& at, bool hereEarlier,
                           bool hereFirst, const Payments& here, const Payments& there,
                           const Settle& settle) {
        (hereEarlier ? t : other).clock->set(at);
        (hereEarlier ? other : t).clock->set(at.addSecs(1));
        for (auto [till, payments] : {std::pair{&t, here}, std::pair{&other, there}}) {
            await(till->db->run([prefs = till->preferences, sale, payments, &settle](DbSession& s) {
                SaleEngine engine(s, *prefs);
                settle(engine, payments, sale);
            }));
        }
        for (int round = 0; round < 3; ++round) {
            passOn(hereFirst);
            passOn(!hereFirst);
        }
    }

    // The products whose stock differs from the sum of their journal.
    static QStringList stockOffItsJournal(TestDb& device) {
        return await(device.db->run([](DbSession& s) {
            QStringList out;
            for (const ResultRow& row :
                 s.select(QStringLiteral("SELECT id FROM products p WHERE stock_qty <> (SELECT "
                                         "COALESCE(SUM(quantity_delta), 0) FROM "
                                         "stock_adjustments a WHERE a.product_id = p.id)"))) {
                out << std::get<QString>(row.values()[0]);
            }
            return out;
        }));
    }
    std::string ownTrace() const { return logs.join('\n').toStdString(); }
    // The changes of the row in the server's log.
    int serverChangesOf(const QString& rowId) {
        int n = 0;
        for (const ChangeEntry& change : serverBusiness()->log) n += change.rowId == rowId;
        return n;
    }
    int64_t serverMinorUnits(const QString& table, const QString& id, const QString& column) {
        const Json* row = serverRow(table, id);
        if (!row) return -1;
        return std::llround(row->value(column.toStdString(), -1.0) * 100);
    }
    enum class Pushes { asTheyCome, backToBack, thisOneAfterTheOthersPass };
    // A push held at the server waits for its answer as long as the other till's pass takes.
    void patientEngines() {
        SyncServiceOptions here = options();
        here.timeouts = SyncTimeouts{};
        engine = SyncService::create(t.db, here);
        SyncServiceOptions there = otherOptions();
        there.timeouts = SyncTimeouts{};
        otherEngine = SyncService::create(other.db, there);
    }
    // The passes of both tills started together, this one first, their pushes landing as
    // asked; start-up passes when asked.
    void passTogether(Pushes pushes, bool startup = false) {
        engine->clearRetryBackoff();
        otherEngine->clearRetryBackoff();
        const QString push = QStringLiteral("sync_push.php");
        if (pushes != Pushes::asTheyCome) {
            server.faults().set(push,
                                {.hold = true, .times = pushes == Pushes::backToBack ? 2 : 1});
        }
        QSignalSpy held(&server, &SyncTestServer::requestHeld);
        const auto heldAre = [&held](int n) {
            while (held.count() < n) {
                if (!held.wait(60000)) return false;
            }
            return true;
        };
        const QFuture<void> here = engine->runOnce(startup);
        // This till has pulled and its push waits, its row not yet on the server.
        if (pushes != Pushes::asTheyCome) EXPECT_TRUE(heldAre(1));
        const QFuture<void> there = otherEngine->runOnce(startup);
        if (pushes == Pushes::backToBack) EXPECT_TRUE(heldAre(2));
        if (pushes == Pushes::thisOneAfterTheOthersPass) waitFor(there);
        server.faults().clear(push);
        server.releaseHeld();
        waitFor(here);
        waitFor(there);
    }
    // The till closed: its engine stopped and let go, its database closed.
    void close(TestDb& till, std::shared_ptr<SyncService>& tillEngine) {
        if (tillEngine) {
            tillEngine->stop();
            ASSERT_TRUE(waitUntil([&] { return !tillEngine->isRunning(); }));
            tillEngine.reset();
        }
        till.db.reset();
    }
    // The till started again on its own file: a new connection, a new engine.
    void open(TestDb& till, std::shared_ptr<SyncService>& tillEngine,
              const SyncServiceOptions& tillOptions) {
        till.db = std::make_shared<AppDatabase>(till.dir.file("tallymar.db.sqlite"),
                                                till.preferences, till.clock);
        tillEngine = SyncService::create(till.db, tillOptions);
    }
    void restart(TestDb& till, std::shared_ptr<SyncService>& tillEngine,
                 const SyncServiceOptions& tillOptions) {
        close(till, tillEngine);
        open(till, tillEngine, tillOptions);
    }
    // A run of the app of its own, in a process of its own, on the closed till's files: it
    // makes the edit and ends.
    static void editInARunOfItsOwn(TestDb& till, const QString& statement) {
        QProcess run;
        run.start(
            QStringLiteral(TALLYMAR_TILL_EDIT_CHILD),
            {till.dir.file("tallymar.db.sqlite"), till.dir.file("preferences.json"), statement});
        ASSERT_TRUE(run.waitForFinished(60000)) << "the run did not end";
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        EXPECT_EQ(run.readAllStandardOutput().trimmed(), "edited");
    }
    SyncServiceOptions patient(SyncServiceOptions o) {
        o.timeouts = SyncTimeouts{};
        return o;
    }
    void restartOtherTill() { restart(other, otherEngine, patient(otherOptions())); }
    // The other till's app stops and starts again on its own files; its passes make their
    // own engines.
    void restartOther() {
        close(other, otherEngine);
        other.preferences = std::make_shared<PreferencesStore>(other.dir.file("preferences.json"));
        other.db = std::make_shared<AppDatabase>(other.dir.file("tallymar.db.sqlite"),
                                                 other.preferences, other.clock);
    }
    // Passes of tills started together go on until the tills agree, at most so many.
    static constexpr int kPassesUntilAgreed = 10;
};

// One till renames a product (or changes its SKU, or renames it and sells it) while the
// other changes its price; then both pass, one after the other, twice. Every till and the
// server end with both changes, in either order of the passes.
TEST_F(ConcurrentEditsTest, EditsOfDifferentColumnsOfOneProductBothSurvive) {
    const Edit rename = [](TestDb& d, const QString& p) {
        d.exec(QStringLiteral("UPDATE products SET name = 'Green tea' WHERE id = ?"), {p});
    };
    const Edit newSku = [](TestDb& d, const QString& p) {
        d.exec(QStringLiteral("UPDATE products SET sku = 'SKU-9' WHERE id = ?"), {p});
    };
    const Edit renameAndSell = [](TestDb& d, const QString& p) {
        d.exec(QStringLiteral("UPDATE products SET name = 'Green tea' WHERE id = ?"), {p});
        sellOne(d, p, 2);
    };
    const Edit reprice = [](TestDb& d, const QString& p) {
        d.exec(QStringLiteral("UPDATE products SET price = 1475 WHERE id = ?"), {p});
    };
    struct Case {
        const char* label;
        Edit here;
        Edit there;
        QString expected;
    };
    const Case cases[] = {
        {"name against price", rename, reprice, "Green tea|SKU-0|1475"},
        {"SKU against price", newSku, reprice, "Tea|SKU-9|1475"},
        {"name and a sale against price", renameAndSell, reprice, "Green tea|SKU-0|1475"},
    };
    QStringList products;
    for (int i = 0; i < 6; ++i) products << QStringLiteral("p%1").arg(i);
    shopOnBothTills(products);

    int next = 0;
    for (const Case& c : cases) {
        for (const bool hereFirst : {true, false}) {
            const QString p = products[next++];
            SCOPED_TRACE(std::string(c.label) +
                         (hereFirst ? ", this till first" : ", other first"));
            c.here(t, p);
            c.there(other, p);
            for (int round = 0; round < 2; ++round) {
                passOn(hereFirst);
                passOn(!hereFirst);
            }
            expectProductEverywhere(p, c.expected);
        }
    }
    EXPECT_EQ(stockOffItsJournal(t), QStringList());
    EXPECT_EQ(stockOffItsJournal(other), QStringList());
}

// One realtime notice wakes both tills, whose passes then start together: each pulls, then
// pushes its whole row of the product, then pulls the other's. Left to themselves in one
// process the passes hardly overlap: the other till's first pull already brings this till's
// push, and its push carries both changes. So the server also holds the pushes until both
// tills have pulled and pushed and lets them land back to back, each till's own copy and the
// other's then coming in one pull page; or it holds this till's push until the other till's
// pass is over, which then gets this till's copy in a later page. One till renames the
// product (or sells it, moving its stock) while the other reprices it; the passes, again
// together, go on until the tills agree, which they do on both changes, on both tills and
// the server. Twenty trials of the two column pairs besides, their pushes back to back.
TEST_F(ConcurrentEditsTest, PassesStartedTogetherKeepTheColumnEachTillChanged) {
    const Edit rename = [](TestDb& d, const QString& p) {
        d.exec(QStringLiteral("UPDATE products SET name = 'Green tea' WHERE id = ?"), {p});
    };
    const Edit sell = [](TestDb& d, const QString& p) { sellOne(d, p, 2); };
    const Edit reprice = [](TestDb& d, const QString& p) {
        d.exec(QStringLiteral("UPDATE products SET price = 1475 WHERE id = ?"), {p});
    };
    struct Case {
        std::string label;
        Edit here;
        Edit there;
        QString expected;
        int64_t stock;
        // Each till pushes the product's whole row (a sale's stock move does not travel).
        bool bothPushTheRow;
    };
    const Case named[] = {
        {"name against price", rename, reprice, "Green tea|SKU-0|1475", 100000, true},
        {"price against name", reprice, rename, "Green tea|SKU-0|1475", 100000, true},
        {"a sale's stock move against price", sell, reprice, "Tea|SKU-0|1475", 99998, false},
        {"price against a sale's stock move", reprice, sell, "Tea|SKU-0|1475", 99998, false},
    };
    const std::pair<Pushes, const char*> orders[] = {
        {Pushes::asTheyCome, ", pushes as they come"},
        {Pushes::backToBack, ", pushes back to back"},
        {Pushes::thisOneAfterTheOthersPass, ", this push after the other's pass"},
    };
    std::vector<std::pair<Case, Pushes>> cases;
    for (const auto& [order, label] : orders) {
        for (const Case& c : named)
            cases.push_back(
                {{c.label + label, c.here, c.there, c.expected, c.stock, c.bothPushTheRow}, order});
    }
    for (int trial = 0; trial < 20; ++trial) {
        const bool renameHere = trial % 2 == 0;
        cases.push_back({{"trial " + std::to_string(trial), renameHere ? rename : reprice,
                          renameHere ? reprice : rename, "Green tea|SKU-0|1475", 100000, true},
                         Pushes::backToBack});
    }
    patientEngines();
    QStringList products;
    for (size_t i = 0; i < cases.size(); ++i) products << QStringLiteral("t%1").arg(i);
    shopOnBothTills(products);
    int next = 0;
    for (const auto& [c, pushes] : cases) {
        const QString p = products[next++];
        SCOPED_TRACE(c.label);
        c.here(t, p);
        c.there(other, p);
        const auto stockOn = [&](TestDb& d) {
            return d.count(QStringLiteral("SELECT stock_qty FROM products WHERE id = ?"), {p});
        };
        // The sale's stock move may reach the other till a pass after the product's columns.
        const auto agreed = [&] {
            return productAgrees(p, c.expected) && stockOn(t) == c.stock &&
                   stockOn(other) == c.stock;
        };
        const QString hereAlone = productFacts(t, p);
        const QString thereAlone = productFacts(other, p);
        passTogether(pushes);
        // Held, the later push landed whole over the earlier one: the server lost the
        // earlier till's change, which the tills must bring back.
        if (c.bothPushTheRow && pushes != Pushes::asTheyCome) {
            EXPECT_EQ(serverProductFacts(p), pushes == Pushes::backToBack ? thereAlone : hereAlone)
                << "the pushes did not land in the order held";
        }
        // However busy the machine, a lost change never comes back: the bound only ends a
        // trial that would go on for ever.
        for (int round = 1; round < kPassesUntilAgreed && !agreed(); ++round)
            passTogether(Pushes::asTheyCome);
        expectProductEverywhere(p, c.expected);
        EXPECT_EQ(stockOn(t), c.stock);
        EXPECT_EQ(stockOn(other), c.stock);
    }
    EXPECT_EQ(stockOffItsJournal(t), QStringList());
    EXPECT_EQ(stockOffItsJournal(other), QStringList());
}

// The other till reprices a product and its push is held while this till renames it and
// passes whole. The push then lands, but its answer is lost, and so is the answer of its
// resending: the other till marks its row failed and pulls this till's copy and then its
// own two, which show that its push landed and count it as pushed, so only this till has a
// row to push. This till passes alone, then both together; they go on until they agree, on
// both changes.
TEST_F(ConcurrentEditsTest, APushWhoseAnswerWasLostKeepsTheOtherTillsColumn) {
    patientEngines();
    const QString p = QStringLiteral("p1");
    shopOnBothTills({p});
    t.exec(QStringLiteral("UPDATE products SET name = 'Green tea' WHERE id = ?"), {p});
    other.exec(QStringLiteral("UPDATE products SET price = 1475 WHERE id = ?"), {p});

    const QString push = QStringLiteral("sync_push.php");
    const ScriptFault::Drop lost = ScriptFault::Drop::afterHandling;
    server.faults().set(push, {.hold = true, .drop = lost, .times = 1});
    QSignalSpy held(&server, &SyncTestServer::requestHeld);
    otherEngine->clearRetryBackoff();
    const QFuture<void> there = otherEngine->runOnce();
    ASSERT_TRUE(held.wait(60000));
    runOwnPass();
    ASSERT_EQ(serverProductFacts(p), "Green tea|SKU-0|1250");
    server.faults().set(push, {.drop = lost, .times = 1});
    server.releaseHeld();
    waitFor(there);
    server.faults().clear(push);
    ASSERT_EQ(serverChangesOf(p), 4) << "the lost push and its resending both landed\n"
                                     << otherTrace();
    ASSERT_EQ(otherStatus("products", p), "synced") << otherTrace();

    runOwnPass();
    passTogether(Pushes::asTheyCome);
    const QString expected = QStringLiteral("Green tea|SKU-0|1475");
    const auto agreed = [&] { return productAgrees(p, expected); };
    for (int round = 1; round < kPassesUntilAgreed && !agreed(); ++round)
        passTogether(Pushes::asTheyCome);
    expectProductEverywhere(p, expected);
}

// The other till reprices a product (1250 to 1475); the server takes its push and the push's
// resending, but both answers are lost, and so is its pull: its row is left failed. Then a person
// on this till makes a later change, of the same field (the price to 2000) or of another (the
// name), and this till passes; then both pass, the other first, with the other till kept running or
// restarted before it passes again. Once the other till pulls its own copy its push has landed:
// this till's later price stands everywhere, and so do both changes of two fields.
TEST_F(ConcurrentEditsTest, APushWhoseAnswersWereLostLetsALaterChangeElsewhereStand) {
    struct Case {
        const char* label;
        const char* laterEdit;
        QString expected;
        bool restartedBetween;
    };
    const Case cases[] = {
        {"the same field", "price = 2000", "Tea|SKU-0|2000", false},
        {"another field", "name = 'Green tea'", "Green tea|SKU-0|1475", false},
        {"the same field, the till restarted", "price = 2000", "Tea|SKU-0|2000", true},
        {"another field, the till restarted", "name = 'Green tea'", "Green tea|SKU-0|1475", true},
    };
    QStringList products;
    for (size_t i = 0; i < std::size(cases); ++i) products << QStringLiteral("a%1").arg(i);
    shopOnBothTills(products);
    const QString push = QStringLiteral("sync_push.php");
    const QString pull = QStringLiteral("sync_pull.php");
    int next = 0;
    for (const Case& c : cases) {
        const QString p = products[next++];
        SCOPED_TRACE(c.label);
        other.exec(QStringLiteral("UPDATE products SET price = 1475 WHERE id = ?"), {p});
        const int before = serverChangesOf(p);
        // The link is down for a while: the pull after the push fails too.
        const ScriptFault::Drop lost = ScriptFault::Drop::afterHandling;
        server.faults().set(push, {.hold = true, .drop = lost, .times = 1});
        QSignalSpy held(&server, &SyncTestServer::requestHeld);
        otherEngine->clearRetryBackoff();
        const QFuture<void> there = otherEngine->runOnce();
        ASSERT_TRUE(held.wait(60000));
        server.faults().set(push, {.drop = lost, .times = 1});
        server.faults().set(pull, {.status = 503});
        server.releaseHeld();
        waitFor(there);
        server.faults().clear(push);
        server.faults().clear(pull);
        ASSERT_EQ(serverChangesOf(p) - before, 2) << "the push and its resending landed\n"
                                                  << otherTrace();
        ASSERT_EQ(otherStatus("products", p), "failed") << otherTrace();
        ASSERT_EQ(serverProductFacts(p), "Tea|SKU-0|1475");

        t.exec(QStringLiteral("UPDATE products SET %1 WHERE id = ?").arg(c.laterEdit), {p});
        runOwnPass();
        if (c.restartedBetween) restartOtherTill();
        const auto agreed = [&] { return productAgrees(p, c.expected); };
        // A change undone comes back no more: the bound only ends a trial that would go on.
        for (int round = 0; round < kPassesUntilAgreed && !agreed(); ++round) {
            runOtherPass();
            runOwnPass();
        }
        expectProductEverywhere(p, c.expected);
    }
}

// Each till changes its own column of a product, one renaming it and the other repricing it,
// in a run of the app of its own, a process that then ends (a till closed for the night, a
// power cut); the tills are started again on their files and their start-up passes start
// together, their pushes held and let go back to back, so the later whole row sets the
// earlier till's column back on the server. The earlier till still knows what its push
// replaced and brings its change back: the tills agree on both changes. Twenty trials, the
// two columns taking turns on each till.
TEST_F(ConcurrentEditsTest, TillsRestartedBetweenTheirEditsAndPassesKeepEveryChange) {
    const QString rename = QStringLiteral("UPDATE products SET name = 'Green tea' WHERE id = '%1'");
    const QString reprice = QStringLiteral("UPDATE products SET price = 1475 WHERE id = '%1'");
    const QString expected = QStringLiteral("Green tea|SKU-0|1475");
    constexpr int kTrials = 20;
    QStringList products;
    for (int i = 0; i < kTrials; ++i) products << QStringLiteral("r%1").arg(i);
    patientEngines();
    shopOnBothTills(products);
    for (int trial = 0; trial < kTrials; ++trial) {
        const QString p = products[trial];
        SCOPED_TRACE("trial " + std::to_string(trial));
        const bool renameHere = trial % 2 == 0;
        close(t, engine);
        close(other, otherEngine);
        editInARunOfItsOwn(t, (renameHere ? rename : reprice).arg(p));
        editInARunOfItsOwn(other, (renameHere ? reprice : rename).arg(p));
        const QString thereAlone =
            renameHere ? QStringLiteral("Tea|SKU-0|1475") : QStringLiteral("Green tea|SKU-0|1250");
        open(t, engine, patient(options()));
        open(other, otherEngine, patient(otherOptions()));
        passTogether(Pushes::backToBack, /*startup=*/true);
        ASSERT_EQ(serverProductFacts(p), thereAlone) << "the pushes did not land in the order held";
        const auto agreed = [&] { return productAgrees(p, expected); };
        for (int round = 1; round < kPassesUntilAgreed && !agreed(); ++round)
            passTogether(Pushes::asTheyCome);
        expectProductEverywhere(p, expected);
    }
}

// Till A changes a product's price, both tills sync, and a person on till B sets the old
// price back on purpose within the five minutes A remembers its push: the person's price
// stands on both tills and the server within two passes of each, in either order of the
// passes, with the clock moving or jumping in between; the server takes B's push and at
// most one correction. The same for an expense, whose edit also moves its updated_at.
TEST_F(ConcurrentEditsTest, APersonsChangeBackOnTheOtherTillStandsEverywhere) {
    struct Row {
        const char* label;
        const char* table;
        const char* column;
        int64_t before;
        int64_t changed;
        // What the person's edit on the other till writes besides the column.
        const char* alsoSet;
    };
    const Row rows[] = {
        {"a product's price", "products", "price", 1250, 2000, ""},
        {"an expense's amount", "expenses", "amount", 900, 1500, ", updated_at = updated_at + 60"},
    };
    struct Clock {
        const char* label;
        int64_t movedSecs;
    };
    const Clock clocks[] = {
        {"clock moving", 40}, {"clock jumping back", -7200}, {"clock jumping ahead", 250}};
    addBusiness();
    int n = 0;
    for (const Row& row : rows) {
        for (const Clock& moved : clocks) {
            for (const bool revertingTillFirst : {true, false}) {
                const QString id = QStringLiteral("r%1").arg(n++);
                SCOPED_TRACE(std::string(row.label) + ", " + moved.label +
                             (revertingTillFirst ? ", B passes first" : ", A passes first"));
                if (QLatin1String(row.table) == QLatin1String("products")) {
                    t.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                          "stock_qty, created_at, updated_at) VALUES (?, ?, "
                                          "'Tea', ?, 0, 100, 100)"),
                           {id, QString(kBusiness), row.before});
                } else {
                    t.exec(QStringLiteral("INSERT INTO expenses (id, business_id, category, "
                                          "amount, expense_date, created_at, updated_at) VALUES "
                                          "(?, ?, 'Rent', ?, 100, 100, 100)"),
                           {id, QString(kBusiness), row.before});
                }
                runOwnPass();
                if (n == 1) addKnownBusinessOnOther();
                runOtherPass();
                const QString read =
                    QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(row.column, row.table);
                ASSERT_EQ(other.count(read, {id}), row.before);

                t.exec(
                    QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(row.table, row.column),
                    {row.changed, id});
                runOwnPass();
                runOtherPass();
                ASSERT_EQ(other.count(read, {id}), row.changed);
                clock->set(clock->now().addSecs(moved.movedSecs));
                other.exec(QStringLiteral("UPDATE %1 SET %2 = ?%3 WHERE id = ?")
                               .arg(row.table, row.column, row.alsoSet),
                           {row.before, id});
                const int pushesBefore = serverChangesOf(id);
                for (int round = 0; round < 2; ++round) {
                    passOn(!revertingTillFirst);
                    passOn(revertingTillFirst);
                }
                EXPECT_EQ(t.count(read, {id}), row.before) << ownTrace();
                EXPECT_EQ(other.count(read, {id}), row.before) << otherTrace();
                EXPECT_EQ(serverMinorUnits(row.table, id, row.column), row.before);
                EXPECT_EQ(status(row.table, id), "synced");
                EXPECT_EQ(otherStatus(row.table, id), "synced");
                EXPECT_LE(serverChangesOf(id) - pushesBefore, 2) << ownTrace();
                clock->set(clock->now().addSecs(1));
            }
        }
    }
}

// The other till's whole row reaches this till's pull in every order the server's log and
// the pages can give it: after this till's own copy in the same page, in a later page, or
// before it (the pull before the push then brings it into the waiting row). Only a copy that sets
// the name back *and* changes the price after this till's own copy is stale: the till keeps its
// name and pushes once more. A copy that sets the name back alone is a person's change.
TEST_F(ConcurrentEditsTest, TheStaleCopyRuleHoldsWhateverThePagesHold) {
    enum class Lands { inTheSamePage, inALaterPage, beforeThePush };
    struct Case {
        const char* label;
        Lands lands;
        double copiedPrice;
        QString expected;
        int pushesAfterTheCopy;
    };
    const Case cases[] = {
        {"a stale copy after the own copy, one page", Lands::inTheSamePage, 14.75,
         "Green tea|SKU-0|1475", 1},
        {"a stale copy in a later page", Lands::inALaterPage, 14.75, "Green tea|SKU-0|1475", 1},
        {"a copy older than the push", Lands::beforeThePush, 14.75, "Green tea|SKU-0|1475", 0},
        {"the name set back alone, one page", Lands::inTheSamePage, 12.5, "Tea|SKU-0|1250", 0},
        {"the name set back alone, a later page", Lands::inALaterPage, 12.5, "Tea|SKU-0|1250", 0},
    };
    addBusiness();
    for (size_t i = 0; i < std::size(cases); ++i) {
        t.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, sku, "
                              "stock_qty, created_at, updated_at) VALUES (?, ?, 'Tea', 1250, "
                              "'SKU-0', 0, 100, 100)"),
               {QStringLiteral("s%1").arg(i), QString(kBusiness)});
    }
    runOwnPass();
    int n = 0;
    for (const Case& c : cases) {
        const QString p = QStringLiteral("s%1").arg(n++);
        SCOPED_TRACE(c.label);
        // The other till's row: the server's from before this till's push, with its price.
        Json copy = *serverRow("products", p);
        copy["price"] = c.copiedPrice;
        const auto land = [this, p, copy] {
            injectChange(QStringLiteral("products"), p, QStringLiteral("upsert"), copy);
            serverBusiness()->upsertRow(QStringLiteral("products"), p, copy);
        };
        if (c.lands == Lands::beforeThePush) land();
        if (c.lands == Lands::inTheSamePage) {
            server.faults().setReplyMutator(
                [land](const QString& script, const HttpRequest&, HttpReply&) {
                    if (script == QLatin1String("sync_push.php")) land();
                });
        }
        t.exec(QStringLiteral("UPDATE products SET name = 'Green tea' WHERE id = ?"), {p});
        runOwnPass();
        server.faults().setReplyMutator({});
        if (c.lands == Lands::inALaterPage) land();
        const int pushesBefore = serverChangesOf(p);
        runOwnPass();
        runOwnPass();
        EXPECT_EQ(productFacts(t, p), c.expected) << ownTrace();
        EXPECT_EQ(serverProductFacts(p), c.expected);
        EXPECT_EQ(status("products", p), "synced");
        EXPECT_EQ(serverChangesOf(p) - pushesBefore, c.pushesAfterTheCopy);
    }
}

// Two people switch one price back and forth on two tills, each till passing after each
// edit: the last edit stands everywhere, and the server takes no push but the edits' own and
// at most one correction.
TEST_F(ConcurrentEditsTest, TwoPeopleSwitchingAPriceBackAndForthLeaveTheLastEdit) {
    shopOnBothTills({"p1"});
    const int pushesBefore = serverChangesOf("p1");
    const int64_t prices[] = {2000, 1250, 2000, 1250, 1800, 1250};
    bool onThisTill = true;
    for (const int64_t price : prices) {
        (onThisTill ? t : other)
            .exec(QStringLiteral("UPDATE products SET price = ? WHERE id = 'p1'"), {price});
        passOn(onThisTill);
        passOn(!onThisTill);
        clock->set(clock->now().addSecs(15));
        onThisTill = !onThisTill;
    }
    for (int round = 0; round < 2; ++round) {
        passOn(true);
        passOn(false);
    }
    for (TestDb* till : {&t, &other}) {
        EXPECT_EQ(till->count("SELECT price FROM products WHERE id = 'p1'"), 1250);
        EXPECT_EQ(backoffice_test::status(*till, "products", "p1"), "synced");
    }
    EXPECT_EQ(serverMinorUnits("products", "p1", "price"), 1250);
    EXPECT_LE(serverChangesOf("p1") - pushesBefore, int(std::size(prices)) + 1)
        << ownTrace() << "\n"
        << otherTrace();
}

// An engine without realtime sockets: a notice wakes every till at once, and two tills
// that both hold edits of one row and pass at the same moment both pull before either
// pushes, which only the server can sort out. Here the tills' own timers alone drive them.
class EngineWithoutSockets : public SyncService {
public:
    EngineWithoutSockets(std::shared_ptr<AppDatabase> db, SyncServiceOptions options)
        : SyncService(std::move(db), std::move(options), {}) {}

protected:
    void refreshRealtime() override {}
    void closeRealtime() override {}
};

// Three tills on their own timers, each changing its own column of the same ten products
// at the same moment: each pushes once its local-change wait is over, one after the other,
// and every change survives on every till and the server.
TEST_F(ConcurrentEditsTest, ThreeTillsOnTheirOwnTimersKeepEveryColumnEachChanged) {
    QStringList products;
    for (int i = 0; i < 10; ++i) products << QStringLiteral("q%1").arg(i);
    shopOnBothTills(products);
    TestDb third;
    third.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    third.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                              "sync_enabled, sync_code, sync_status) VALUES (?, 'Shop', 1000, "
                              "100, 1, ?, 'synced')"),
               {QString(kBusiness), QString(kCode)});
    if (engine) engine->stop();
    if (otherEngine) otherEngine->stop();
    ASSERT_TRUE(waitUntil([this] {
        return (!engine || !engine->isRunning()) && (!otherEngine || !otherEngine->isRunning());
    }));

    struct Till {
        TestDb* db;
        int debounceMs;
        const char* column;
        SqliteValue value;
        QStringList logs;
        std::shared_ptr<SyncService> engine;
    };
    Till tills[] = {{&t, 300, "name", QStringLiteral("Renamed")},
                    {&other, 1300, "price", int64_t(1475)},
                    {&third, 2300, "sku", QStringLiteral("SKU-7")}};
    for (Till& till : tills) {
        SyncServiceOptions o = options();
        o.assetDirectory = till.db->dir.path();
        o.log = [&till](const QString& line) { till.logs << line; };
        o.intervals.periodicMs = 6000;
        o.intervals.localChangeDebounceMs = till.debounceMs;
        till.engine = std::make_shared<EngineWithoutSockets>(till.db->db, o);
        till.engine->start();
    }
    // The third till's start-up pass brings it the products.
    ASSERT_TRUE(waitUntil([&] {
        return third.count("SELECT COUNT(*) FROM products") == 10 &&
               std::none_of(std::begin(tills), std::end(tills),
                            [](const Till& till) { return till.engine->isRunning(); });
    }));
    for (Till& till : tills) {
        for (const QString& p : products) {
            till.db->exec(QStringLiteral("UPDATE products SET %1 = ? WHERE id = ?")
                              .arg(QLatin1String(till.column)),
                          {till.value, p});
        }
        // As a screen's write does.
        till.db->db->notifyUpdates({TableUpdate{QStringLiteral("products"), std::nullopt}});
    }
    const QString expected = QStringLiteral("Renamed|SKU-7|1475");
    const bool together = waitUntil(
        [&] {
            for (const QString& p : products) {
                for (const Till& till : tills) {
                    if (productFacts(*till.db, p) != expected) return false;
                }
                if (serverProductFacts(p) != expected) return false;
            }
            return true;
        },
        30000);
    for (Till& till : tills) till.engine->stop();
    EXPECT_TRUE(waitUntil([&] {
        return std::none_of(std::begin(tills), std::end(tills),
                            [](const Till& till) { return till.engine->isRunning(); });
    }));
    EXPECT_TRUE(together);
    for (const QString& p : products) {
        for (const Till& till : tills) {
            EXPECT_EQ(productFacts(*till.db, p), expected)
                << till.column << " " << p.toStdString() << "\n"
                << till.logs.join('\n').toStdString();
        }
        EXPECT_EQ(serverProductFacts(p), expected) << p.toStdString();
    }
}

// Both tills refund one sale before either hears of the other: its stock comes back once
// on every till and the server, and stock still equals its journal.
TEST_F(ConcurrentEditsTest, ASaleRefundedOnTwoTillsReturnsItsStockOnce) {
    shopOnBothTills({"p1"});
    const QString sale = sellOne(t, "p1", 2);
    runOwnPass();
    runOtherPass();
    ASSERT_EQ(other.count("SELECT stock_qty FROM products WHERE id = 'p1'"), 99998);

    for (TestDb* till : {&t, &other}) {
        await(till->db->run([prefs = till->preferences, sale](DbSession& s) {
            SaleEngine(s, *prefs).refundSale(kBusiness, sale, std::nullopt);
        }));
    }
    for (int round = 0; round < 2; ++round) {
        runOwnPass();
        runOtherPass();
    }
    for (TestDb* till : {&t, &other}) {
        EXPECT_EQ(till->count("SELECT COUNT(*) FROM stock_adjustments WHERE reason_code = "
                              "'sale_refund'"),
                  1);
        EXPECT_EQ(till->count("SELECT stock_qty FROM products WHERE id = 'p1'"), 100000);
        EXPECT_EQ(stockOffItsJournal(*till), QStringList());
        EXPECT_EQ(till->count("SELECT COUNT(*) FROM sales WHERE id = ? AND refunded_at IS NOT NULL",
                              {sale}),
                  1);
    }
    int refundsOnServer = 0;
    for (const auto& [id, row] : serverBusiness()->rows["stock_adjustments"].items()) {
        if (row.value("reason_code", std::string()) == "sale_refund") ++refundsOnServer;
    }
    EXPECT_EQ(refundsOnServer, 1);
}

// Both tills settle the balance of one credit sale before either hears of the other, each
// with payments of its own, as many or not: every till and the server end with the payments
// of one settling, the earlier one, and they add up to the sale; the till whose settling
// lost keeps its payments in sight as set aside. In either order of the passes.
TEST_F(ConcurrentEditsTest, ABalanceSettledOnTwoTillsIsPaidOnceWhateverItsPayments) {
    shopOnBothTills({"p1"});
    struct Case {
        const char* label;
        Payments here;
        Payments there;
    };
    const Case cases[] = {
        {"one payment here, two there", {{"Cash", 15}}, {{"Card", 7.5}, {"Card", 7.5}}},
        {"two payments here, three there",
         {{"Cash", 10}, {"Card", 5}},
         {{"Card", 5}, {"Card", 5}, {"Cash", 5}}},
        {"two and two of other amounts",
         {{"Cash", 12}, {"Card", 3}},
         {{"Card", 7.5}, {"Cash", 7.5}}},
    };
    QDateTime at(QDate(2026, 12, 18), QTime(11, 0));
    for (const Case& c : cases) {
        for (const bool hereFirst : {true, false}) {
            for (const bool hereEarlier : {true, false}) {
                SCOPED_TRACE(
                    std::string(c.label) +
                    (hereFirst ? ", this till passes first" : ", the other passes first") +
                    (hereEarlier ? ", this till settles earlier" : ", the other settles earlier"));
                const QString sale = creditSaleOnBothTills();

                at = at.addSecs(60);
                settleOnBothTills(sale, at, hereEarlier, hereFirst, c.here, c.there,
                                  [](SaleEngine& e, const Payments& p, const QString& id) {
                                      e.clearBalance(kBusiness, p, id);
                                  });
                QStringList kept = facts(hereEarlier ? c.here : c.there);
                kept << QStringLiteral("Cash 500");
                kept.sort();
                TestDb& loser = hereEarlier ? other : t;
                EXPECT_EQ(heldFacts(t, sale), kept) << ownTrace();
                EXPECT_EQ(heldFacts(other, sale), kept) << otherTrace();
                EXPECT_EQ(serverFacts(sale), kept);
                for (TestDb* till : {&t, &other}) {
                    EXPECT_EQ(till->count("SELECT SUM(amount) FROM sale_payment_splits WHERE "
                                          "sale_id = ?",
                                          {sale}),
                              2000);
                    EXPECT_EQ(till->count("SELECT final_amount = paid_amount AND balance_amount = "
                                          "0 AND payment_status = 'paid' FROM sales WHERE id = ?",
                                          {sale}),
                              1);
                    EXPECT_EQ(till->count("SELECT COUNT(*) FROM sync_tombstones WHERE "
                                          "sync_status <> 'synced'"),
                              0);
                }
                const Json* onServer = serverRow("sales", sale);
                ASSERT_NE(onServer, nullptr);
                EXPECT_EQ(std::llround(onServer->value("paid_amount", 0.0) * 100), 2000);
                EXPECT_EQ(std::llround(onServer->value("balance_amount", -1.0) * 100), 0);
                EXPECT_EQ(
                    loser.count("SELECT SUM(amount) FROM set_aside_payments WHERE sale_id = ?",
                                {sale}),
                    1500)
                    << "the money the other settling took stays in sight where it was taken";
            }
        }
    }
    EXPECT_EQ(t.count("SELECT stock_qty FROM products WHERE id = 'p1'"),
              other.count("SELECT stock_qty FROM products WHERE id = 'p1'"));
    EXPECT_EQ(stockOffItsJournal(t), QStringList());
    EXPECT_EQ(stockOffItsJournal(other), QStringList());
}

// Both tills close one open order before either hears of the other, one with a single
// payment and the other with two: every till and the server end with the payments of the
// earlier closing, adding up to the order, and the till whose closing lost shows its
// payments on the sale as set aside. In either order of the passes.
TEST_F(ConcurrentEditsTest, AnOpenOrderClosedOnTwoTillsIsPaidOnce) {
    shopOnBothTills({"p1"});
    struct Case {
        const char* label;
        double unitPrice;  // of two units, the order's whole amount
        Payments here;
        Payments there;
    };
    const Case cases[] = {
        {"20.00, one payment here, two there", 10.0, {{"Cash", 20}}, {{"Card", 12}, {"Cash", 8}}},
        {"4.50, two payments here, one there", 2.25, {{"Card", 2.5}, {"Cash", 2}}, {{"Cash", 4.5}}},
    };
    QDateTime at(QDate(2026, 12, 18), QTime(19, 0));
    for (const Case& c : cases) {
        for (const bool hereFirst : {true, false}) {
            for (const bool hereEarlier : {true, false}) {
                SCOPED_TRACE(
                    std::string(c.label) +
                    (hereFirst ? ", this till passes first" : ", the other passes first") +
                    (hereEarlier ? ", this till closes earlier" : ", the other closes earlier"));
                const QString order = await(t.db->run([prefs = t.preferences, &c](DbSession& s) {
                    return SaleEngine(s, *prefs).completeSale(
                        {.businessId = kBusiness,
                         .lines = {{"p1", 2, c.unitPrice}},
                         .itemStatus = KitchenItemStatus::newItem,
                         .orderStatus = QStringLiteral("open"),
                         .tableName = QStringLiteral("Table 2"),
                         .tableNumber = 2});
                }));
                runOwnPass();
                runOtherPass();
                const int64_t amount = toMinorUnits(2 * c.unitPrice);
                ASSERT_EQ(other.count("SELECT balance_amount FROM sales WHERE id = ? AND "
                                      "order_status = 'open'",
                                      {order}),
                          amount);

                at = at.addSecs(60);
                settleOnBothTills(order, at, hereEarlier, hereFirst, c.here, c.there,
                                  [](SaleEngine& e, const Payments& p, const QString& id) {
                                      e.closeOpenOrder(kBusiness, p, id);
                                  });
                const QStringList kept = facts(hereEarlier ? c.here : c.there);
                EXPECT_EQ(heldFacts(t, order), kept) << ownTrace();
                EXPECT_EQ(heldFacts(other, order), kept) << otherTrace();
                EXPECT_EQ(serverFacts(order), kept);
                for (TestDb* till : {&t, &other}) {
                    EXPECT_EQ(till->count("SELECT (SELECT SUM(amount) FROM sale_payment_splits "
                                          "WHERE sale_id = s.id) = final_amount AND final_amount "
                                          "= paid_amount AND order_status = 'closed' FROM sales "
                                          "s WHERE id = ?",
                                          {order}),
                              1);
                    // What the sale's detail shows: the closing that lost, on the till
                    // that made it; on the other only when that one heard of it.
                    const auto shown = await(till->db->run([order](DbSession& s) {
                        QStringList out;
                        const std::optional<SaleDetailRecord> detail =
                            SaleQueries(s).saleDetail(order);
                        for (const auto& p : detail->setAside)
                            out << QStringLiteral("%1 %2")
                                       .arg(p.methodName)
                                       .arg(toMinorUnits(p.amount));
                        out.sort();
                        return out;
                    }));
                    const QStringList lost = facts(hereEarlier ? c.there : c.here);
                    if (till == (hereEarlier ? &other : &t) || !shown.isEmpty())
                        EXPECT_EQ(shown, lost) << (till == &t ? "this till" : "the other till");
                }
            }
        }
    }
}

// Both tills close one open order before either hears of the other, the order having grown
// on one of them first (or on neither), each with payments of its own, one or two. Every
// till and the server end with the earlier closing's payments and a sale that owes what they
// leave of its final amount, under a method that names them; both tills show the other
// closing as set aside. A balance collected afterwards on either till then stands
// everywhere, also after the other till restarts. In either order of the clocks and the
// passes.
TEST_F(ConcurrentEditsTest, AnOrderClosedOnTwoTillsOwesWhatTheKeptClosingLeaves) {
    shopOnBothTills({"p1"});
    enum class Grown { nowhere, here, there };
    struct Case {
        const char* label;
        Grown grown;  // one more unit of 10.00 on that till before it closes
        Payments here;
        Payments there;
    };
    const Case cases[] = {
        {"not grown, one payment each", Grown::nowhere, {{"Cash", 20}}, {{"Card", 20}}},
        {"grown here, one payment here, two there",
         Grown::here,
         {{"Card", 30}},
         {{"Cash", 12}, {"Card", 8}}},
        {"grown there, two payments here, one there",
         Grown::there,
         {{"Cash", 15}, {"Card", 5}},
         {{"Card", 30}}},
    };
    // The sale as a till holds it: payments kept, paid, balance, status and method.
    const auto saleFacts = [](TestDb& till, const QString& sale) {
        return till.text(QStringLiteral("SELECT final_amount || '|' || paid_amount || '|' || "
                                        "balance_amount || '|' || payment_status || '|' || "
                                        "payment_method FROM sales WHERE id = ?"),
                         {sale});
    };
    const auto expectedFacts = [](int64_t finalMinor, const Payments& kept) {
        const int64_t paid = toMinorUnits(
            std::accumulate(kept.begin(), kept.end(), 0.0,
                            [](double sum, const PaymentSplitDraft& p) { return sum + p.amount; }));
        const int64_t balance = std::max<int64_t>(finalMinor - paid, 0);
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(finalMinor)
            .arg(paid)
            .arg(balance)
            .arg(balance == 0 ? "paid" : "partial")
            .arg(SaleEngine::paymentMethodSummary(kept));
    };
    const auto serverSaleFacts = [this](const QString& sale) {
        const Json* row = serverRow("sales", sale);
        if (!row) return QStringLiteral("<missing>");
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(std::llround(row->value("final_amount", -1.0) * 100))
            .arg(std::llround(row->value("paid_amount", -1.0) * 100))
            .arg(std::llround(row->value("balance_amount", -1.0) * 100))
            .arg(QString::fromStdString(row->value("payment_status", std::string())))
            .arg(QString::fromStdString(row->value("payment_method", std::string())));
    };
    const auto shownAside = [](TestDb& till, const QString& sale) {
        return await(till.db->run([sale](DbSession& s) {
            QStringList out;
            const std::optional<SaleDetailRecord> detail = SaleQueries(s).saleDetail(sale);
            for (const auto& p : detail->setAside)
                out << QStringLiteral("%1 %2").arg(p.methodName).arg(toMinorUnits(p.amount));
            out.sort();
            return out;
        }));
    };
    const auto expectEverywhere = [&](const QString& order, int64_t finalMinor,
                                      const Payments& kept, const Payments& aside) {
        for (TestDb* till : {&t, &other}) {
            const std::string who = till == &t ? "this till" : "the other till";
            EXPECT_EQ(heldFacts(*till, order), facts(kept)) << who;
            EXPECT_EQ(saleFacts(*till, order), expectedFacts(finalMinor, kept)) << who;
            EXPECT_EQ(shownAside(*till, order), facts(aside)) << who;
        }
        EXPECT_EQ(serverFacts(order), facts(kept));
        EXPECT_EQ(serverSaleFacts(order), expectedFacts(finalMinor, kept));
    };
    const auto rounds = [this](bool hereFirst, int n) {
        for (int round = 0; round < n; ++round) {
            passOn(hereFirst);
            passOn(!hereFirst);
        }
    };

    QDateTime at(QDate(2026, 12, 19), QTime(19, 0));
    // Which till passes first; the till whose closing is set aside may pass twice before the
    // other pulls, which then gets its payments and their deletion in one page.
    enum class First { here, there, setAsideTwice };
    for (const Case& c : cases) {
        for (const First first : {First::here, First::there, First::setAsideTwice}) {
            for (const bool hereEarlier : {true, false}) {
                const bool hereFirst =
                    first == First::setAsideTwice ? !hereEarlier : first == First::here;
                SCOPED_TRACE(
                    std::string(c.label) +
                    (hereFirst ? ", this till passes first" : ", the other passes first") +
                    (first == First::setAsideTwice ? ", twice" : "") +
                    (hereEarlier ? ", this till closes earlier" : ", the other closes earlier"));
                const QString order = await(t.db->run([prefs = t.preferences](DbSession& s) {
                    return SaleEngine(s, *prefs).completeSale(
                        {.businessId = kBusiness,
                         .lines = {{"p1", 2, 10.0}},
                         .itemStatus = KitchenItemStatus::newItem,
                         .orderStatus = QStringLiteral("open"),
                         .tableName = QStringLiteral("Table 4"),
                         .tableNumber = 4});
                }));
                runOwnPass();
                runOtherPass();
                ASSERT_EQ(other.count("SELECT balance_amount FROM sales WHERE id = ? AND "
                                      "order_status = 'open'",
                                      {order}),
                          2000);

                at = at.addSecs(3600);
                (hereEarlier ? t : other).clock->set(at);
                (hereEarlier ? other : t).clock->set(at.addSecs(60));
                for (auto [till, payments, grows] :
                     {std::tuple{&t, c.here, c.grown == Grown::here},
                      std::tuple{&other, c.there, c.grown == Grown::there}}) {
                    await(till->db->run(
                        [prefs = till->preferences, order, payments, grows](DbSession& s) {
                            SaleEngine engine(s, *prefs);
                            if (grows)
                                engine.addItemsToOpenOrder(false, kBusiness, {{"p1", 1, 10.0}},
                                                           order, std::nullopt);
                            engine.closeOpenOrder(kBusiness, payments, order);
                        }));
                }
                if (first == First::setAsideTwice) passOn(hereFirst);
                rounds(hereFirst, 4);

                const int64_t finalMinor = c.grown == Grown::nowhere ? 2000 : 3000;
                const Payments& kept = hereEarlier ? c.here : c.there;
                const Payments& aside = hereEarlier ? c.there : c.here;
                expectEverywhere(order, finalMinor, kept, aside);

                // What the kept closing left is collected on one till; the other restarts
                // before it hears of it.
                const int64_t owed =
                    other.count("SELECT balance_amount FROM sales WHERE id = ?", {order});
                if (owed == 0) continue;
                TestDb& collector = hereFirst ? t : other;
                const Payments collected = {{QStringLiteral("Cash"), fromMinorUnits(owed)}};
                for (TestDb* till : {&t, &other}) till->clock->set(at.addSecs(600));
                await(collector.db->run(
                    [prefs = collector.preferences, order, collected](DbSession& s) {
                        SaleEngine(s, *prefs).clearBalance(kBusiness, collected, order);
                    }));
                restartOther();
                rounds(hereFirst, 3);
                Payments all = kept;
                all.insert(all.end(), collected.begin(), collected.end());
                expectEverywhere(order, finalMinor, all, aside);
            }
        }
    }
}

// A device that joins while both tills' settlings of one balance are on the server (before
// either till has heard of the other) imports both, and keeps the same one as the tills.
TEST_F(ConcurrentEditsTest, ADeviceJoiningMidwayKeepsTheSameSettling) {
    shopOnBothTills({"p1"});
    const QString sale = creditSaleOnBothTills();
    t.clock->set(QDateTime(QDate(2026, 12, 18), QTime(11, 0)));
    other.clock->set(QDateTime(QDate(2026, 12, 18), QTime(11, 1)));
    await(t.db->run([prefs = t.preferences, sale](DbSession& s) {
        SaleEngine(s, *prefs).clearBalance(kBusiness, {{"Cash", 15}}, sale);
    }));
    await(other.db->run([prefs = other.preferences, sale](DbSession& s) {
        SaleEngine(s, *prefs).clearBalance(kBusiness, {{"Card", 5}, {"Card", 10}}, sale);
    }));
    runOwnPass();
    // The other till's settling is on the server too, as its push leaves it, before any
    // device has heard of both.
    for (const ResultRow& row : await(other.db->run([sale](DbSession& s) {
             return s.select(QStringLiteral("SELECT id, method_name, amount FROM "
                                            "sale_payment_splits WHERE sale_id = ? AND "
                                            "method_name = 'Card'"),
                             {sale});
         }))) {
        const std::string id = std::get<QString>(row.values()[0]).toStdString();
        serverBusiness()->upsertRow(
            QStringLiteral("sale_payment_splits"), QString::fromStdString(id),
            Json{{"id", id},
                 {"sale_id", sale.toStdString()},
                 {"method_name", std::get<QString>(row.values()[1]).toStdString()},
                 {"amount", double(std::get<int64_t>(row.values()[2])) / 100},
                 {"sync_status", "pending"},
                 {"business_id", kBusiness}});
    }
    int onServer = 0;
    for (const auto& [id, row] : serverBusiness()->rows["sale_payment_splits"].items()) {
        if (row.value("sale_id", std::string()) == sale.toStdString()) ++onServer;
    }
    ASSERT_EQ(onServer, 4);

    TestDb third;
    SyncServiceOptions o = options();
    o.assetDirectory = third.dir.path();
    QStringList thirdLogs;
    o.log = [&thirdLogs](const QString& line) { thirdLogs << line; };
    auto thirdEngine = SyncService::create(third.db, o);
    QFuture<int> imported = thirdEngine->restoreBusinessFromSyncCode(QString(kCode));
    waitFor(imported);
    ASSERT_EQ(failureOf(imported), "") << thirdLogs.join('\n').toStdString();
    thirdEngine->stop();
    ASSERT_TRUE(waitUntil([&] { return !thirdEngine->isRunning(); }));
    EXPECT_EQ(third.count("SELECT SUM(amount) FROM sale_payment_splits WHERE sale_id = ?", {sale}),
              2000);
    EXPECT_EQ(third.count("SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id = ? AND "
                          "method_name = 'Cash' AND amount = 1500",
                          {sale}),
              1);
    EXPECT_EQ(third.count("SELECT SUM(amount) FROM set_aside_payments WHERE sale_id = ?", {sale}),
              1500);
}

// A refund on one till and a settling on the other of the same credit sale stay as they
// are, for a person to look at: the refund comes through, the settling's payments stay.
TEST_F(ConcurrentEditsTest, ARefundHereAndASettlingThereOfOneCreditSaleBothStay) {
    shopOnBothTills({"p1"});
    const QString sale = creditSaleOnBothTills();
    await(t.db->run([prefs = t.preferences, sale](DbSession& s) {
        SaleEngine(s, *prefs).refundSale(kBusiness, sale, std::nullopt);
    }));
    await(other.db->run([prefs = other.preferences, sale](DbSession& s) {
        SaleEngine(s, *prefs).clearBalance(kBusiness, {{"Card", 7.5}, {"Card", 7.5}}, sale);
    }));
    for (int round = 0; round < 3; ++round) {
        runOwnPass();
        runOtherPass();
    }
    for (TestDb* till : {&t, &other}) {
        EXPECT_EQ(till->count("SELECT COUNT(*) FROM sales WHERE id = ? AND refunded_at IS NOT NULL",
                              {sale}),
                  1);
        EXPECT_EQ(
            till->count("SELECT SUM(amount) FROM sale_payment_splits WHERE sale_id = ?", {sale}),
            2000);
        EXPECT_EQ(till->count("SELECT COUNT(*) FROM set_aside_payments"), 0);
        EXPECT_EQ(till->count("SELECT stock_qty FROM products WHERE id = 'p1'"), 100000);
    }
}

}  // namespace
}  // namespace sync_engine_test
