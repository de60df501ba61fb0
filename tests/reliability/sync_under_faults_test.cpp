#include "core/database/daos/sale_engine.h"
#include "reliability/support/sync_devices_fixture.h"

namespace sync_engine_test {
namespace {

TEST_F(SyncUnderFaultsTest, AfterTheFaultsStopEveryDeviceHoldsTheSameRowsAndEverySaleOnce) {
    Device& owner = addDevice(QStringLiteral("A"));
    openShop(owner);
    QRandomGenerator r(seed());
    work(owner, r);
    passEverywhere();
    ASSERT_EQ(pushDifferences(), QStringList()) << owner.logs.join('\n').toStdString();
    for (const char* name : {"B", "C"}) join(addDevice(QString::fromLatin1(name)));

    // Some delayed requests run only after the device has given up on them, so an older
    // push can land after a newer one of the same rows.
    server.faults().setRandomFaults(
        RandomFaultPlan{.share = 0.2, .seed = seed() + 1, .delayMs = 600, .lateScripts = true});
    const int rounds = faultRounds();
    for (int round = 0; round < rounds; ++round) {
        for (auto& d : devices) work(*d, r);
        passEverywhere();
    }
    const int faults = server.faults().randomFaultsDrawn();
    server.faults().setRandomFaults(std::nullopt);
    // Answers still held back by the server land before the devices go on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.heldBack() == 0; }, 60000));

    QStringList left;
    const int passes =
        passUntilTogether([this] { return pushDifferences() + deviceDifferences(); }, left);
    ASSERT_EQ(left.mid(0, 30), QStringList()) << "still apart after " << passes << " passes";

    // Every device holds every sale now: the numbers of one are those of all.
    std::set<QString> numbers;
    int64_t sales = 0;
    const QStringList stored = await(devices.front()->t.db->run([](DbSession& s) {
        QStringList out;
        for (const ResultRow& row : s.select(QStringLiteral("SELECT sale_number FROM sales")))
            out << std::get<QString>(row.values()[0]);
        return out;
    }));
    for (const QString& n : stored) {
        EXPECT_TRUE(numbers.insert(n).second) << "sale number twice: " << n.toStdString();
        ++sales;
    }
    const Json& serverSales = server.state().businessById(kShop)->rows["sales"];
    EXPECT_EQ(int64_t(serverSales.size()), sales);
    std::printf(
        "[ figures ] 3 devices, %d rounds, %d faults injected, %lld sales, converged "
        "after %d passes without faults\n",
        rounds, faults, static_cast<long long>(sales), passes);
}

// The shapes that lost sale lines and undid a manager's edits: a till offline while far more
// than one slice of rows waits, a manager renaming and repricing while the tills sell, one
// request in ten failing. After the faults stop every device holds every sale with all its
// lines and payments, and every product on the manager's last edit.
TEST_F(SyncUnderFaultsTest, OfflineTillsAndAnEditingManagerLoseNoLineAndNoEdit) {
    Device& manager = addDevice(QStringLiteral("M"));
    openShop(manager);
    passEverywhere();
    Device& busy = addDevice(QStringLiteral("T1"));
    join(busy);
    Device& offline = addDevice(QStringLiteral("T2"));
    join(offline);

    QRandomGenerator r(seed() + 7);
    std::map<QString, QString>
        lastEdit;  // product -> "name|price in minor units", the manager's last
    auto sell = [&r](Device& d) {
        std::vector<CartLine> lines;
        int64_t totalMinor = 0;
        for (int l = 0; l <= int(r.bounded(3u)); ++l) {
            const int p = int(r.bounded(3u));
            lines.push_back({QStringLiteral("p%1").arg(p), QStringLiteral("Item %1").arg(p),
                             (150 + 75 * p) / 100.0, 1 + int64_t(r.bounded(3u))});
            totalMinor += lines.back().lineTotalMinor();
        }
        await(d.sales->completeSale(
            {.businessId = kShop,
             .lines = std::move(lines),
             .payments = {{QStringLiteral("Cash"), fromMinorUnits(totalMinor)}}}));
    };
    auto edit = [&](int version) {
        const QString product = QStringLiteral("p%1").arg(r.bounded(3u));
        const QString name = QStringLiteral("Item by M v%1").arg(version);
        const int64_t price = 100 + int64_t(r.bounded(900u));
        manager.t.exec(QStringLiteral("UPDATE products SET name = ?, price = ? WHERE id = ?"),
                       {name, price, product});
        lastEdit[product] = name + '|' + QString::number(price);
    };

    // The offline till sells alone first: well over 150 rows wait when it comes back.
    const int offlineSales = std::max(60, faultRounds() * 3);
    for (int i = 0; i < offlineSales; ++i) sell(offline);
    ASSERT_GT(waitingRows(offline), 150);

    server.faults().setRandomFaults(RandomFaultPlan{.share = 0.1, .seed = seed() + 8});
    const int rounds = faultRounds();
    for (int round = 0; round < rounds; ++round) {
        sell(busy);
        sell(offline);
        edit(round);
        if (round % 3 == 0) edit(round + 1000);
        passEverywhere();
    }
    const int faults = server.faults().randomFaultsDrawn();
    server.faults().setRandomFaults(std::nullopt);

    QStringList left;
    const int passes =
        passUntilTogether([this] { return pushDifferences() + deviceDifferences(); }, left);
    ASSERT_EQ(left.mid(0, 30), QStringList()) << "still apart after " << passes << " passes";

    for (auto& d : devices) {
        EXPECT_EQ(d->t.count(QStringLiteral("SELECT COUNT(*) FROM sales s WHERE NOT EXISTS "
                                            "(SELECT 1 FROM sale_items i WHERE i.sale_id = "
                                            "s.id)")),
                  0)
            << d->name.toStdString() << ": sales without lines";
        EXPECT_EQ(d->t.count(QStringLiteral("SELECT COUNT(*) FROM sales s WHERE NOT EXISTS "
                                            "(SELECT 1 FROM sale_payment_splits p WHERE "
                                            "p.sale_id = s.id)")),
                  0)
            << d->name.toStdString() << ": sales without payments";
        for (const auto& [product, facts] : lastEdit) {
            EXPECT_EQ(d->t.text(QStringLiteral("SELECT name || '|' || price FROM "
                                               "products WHERE id = ?"),
                                {product}),
                      facts)
                << d->name.toStdString() << " " << product.toStdString();
        }
    }
    std::printf("[ figures ] %d offline sales, %d rounds, %d faults, converged after %d passes\n",
                offlineSales, rounds, faults, passes);
}

// Tills that change different columns of one product, refund one sale and settle one
// balance (one till with fewer payments than the other) before they hear of each other,
// while one request in ten fails and the server hands lines of a sale that never comes. The
// tills pass one after the other. After the faults stop every till holds every change, each
// refund once and the payments of one settling of each balance, also on the server, stock
// equal to its journal, and the lines kept aside counted in its health report.
TEST_F(SyncUnderFaultsTest, TillsChangingTheSameRowsAgreeOnEveryChange) {
    Device& a = addDevice(QStringLiteral("A"));
    openShop(a);
    passEverywhere();
    Device& b = addDevice(QStringLiteral("B"));
    join(b);
    Device& c = addDevice(QStringLiteral("C"));
    join(c);
    auto passInTurn = [this] {
        for (auto& d : devices) {
            d->engine->clearRetryBackoff();
            waitFor(d->engine->runOnce(), 60000);
        }
        clock->advance(130000);
    };
    // Two of the product for 10.00: paid in full, or on credit with 4.00 paid now.
    auto sell = [](Device& d, const QString& product, bool credit) {
        return await(d.t.db->run([prefs = d.t.preferences, product, credit](DbSession& s) {
            CompleteSaleRequest sale{.businessId = kShop,
                                     .lines = {{product, 2, 5.0}},
                                     .payments = {{QStringLiteral("Cash"), 10.0}},
                                     .itemStatus = KitchenItemStatus::completed};
            if (credit) {
                sale.payments = {{QStringLiteral("Cash"), 4.0}, {QStringLiteral("Credit"), 6.0}};
                sale.paidAmount = 4.0;
                sale.saleType = QStringLiteral("credit");
            }
            return SaleEngine(s, *prefs).completeSale(sale);
        }));
    };
    constexpr int kOrphans = 50;
    BusinessRecord* shop = server.state().businessById(kShop);
    ASSERT_NE(shop, nullptr);
    for (int n = 0; n < kOrphans; ++n) {
        const std::string id = "orphan-" + std::to_string(n);
        shop->appendChange(ChangeEntry{0, QStringLiteral("elsewhere"), QStringLiteral("sale_items"),
                                       QString::fromStdString(id), QStringLiteral("upsert"),
                                       Json{{"id", id},
                                            {"sale_id", "never"},
                                            {"product_id", "p0"},
                                            {"quantity", 1},
                                            {"price", 1.5},
                                            {"total", 1.5},
                                            {"business_id", kShop}}});
    }

    server.faults().setRandomFaults(RandomFaultPlan{.share = 0.1, .seed = seed() + 21});
    std::map<QString, QString> expected;  // product -> "name|sku|price in minor units"
    QStringList refunded;
    QStringList settled;
    const int rounds = std::max(9, faultRounds() / 2);
    for (int round = 0; round < rounds; ++round) {
        const QString product = QStringLiteral("p%1").arg(round % 3);
        const QString name = QStringLiteral("By A v%1").arg(round);
        const QString sku = QStringLiteral("C-%1").arg(round);
        const int64_t price = 100 + round;
        a.t.exec(QStringLiteral("UPDATE products SET name = ? WHERE id = ?"), {name, product});
        b.t.exec(QStringLiteral("UPDATE products SET price = ? WHERE id = ?"), {price, product});
        c.t.exec(QStringLiteral("UPDATE products SET sku = ? WHERE id = ?"), {sku, product});
        expected[product] = name + '|' + sku + '|' + QString::number(price);
        // A sale and a credit sale every till holds, refunded and settled on two of them.
        if (round % 3 == 0) {
            const QString sale = sell(a, product, false);
            const QString credit = sell(a, product, true);
            passInTurn();
            if (b.t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id IN (?, ?)"),
                          {sale, credit}) == 2 &&
                c.t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id IN (?, ?)"),
                          {sale, credit}) == 2) {
                // The balance is settled with two payments on one till and one on the
                // other, or three and two, the longer settling on the till that passes
                // first: one settling is kept everywhere.
                const int fewer = 1 + int(settled.size()) % 2;
                for (Device* d : {&b, &c}) {
                    await(d->sales->refundSale(kShop, sale, std::nullopt));
                    const QString method =
                        d == &b ? QStringLiteral("Card") : QStringLiteral("Cash");
                    const int parts = d == &b ? fewer + 1 : fewer;
                    std::vector<PaymentSplitDraft> payments;
                    for (int i = 0; i < parts; ++i) payments.push_back({method, 6.0 / parts});
                    await(d->t.db->run([prefs = d->t.preferences, credit, payments](DbSession& s) {
                        SaleEngine(s, *prefs).clearBalance(kShop, payments, credit);
                    }));
                }
                refunded << sale;
                settled << credit;
            }
        }
        passInTurn();
    }
    const int faults = server.faults().randomFaultsDrawn();
    server.faults().setRandomFaults(std::nullopt);

    QStringList left = pushDifferences() + deviceDifferences();
    int passes = 0;
    while (!left.isEmpty() && passes < 12) {
        passInTurn();
        ++passes;
        left = pushDifferences() + deviceDifferences();
    }
    ASSERT_EQ(left.mid(0, 30), QStringList()) << "still apart after " << passes << " passes";
    ASSERT_FALSE(refunded.isEmpty());

    for (auto& d : devices) {
        const std::string who = d->name.toStdString();
        for (const auto& [product, facts] : expected) {
            EXPECT_EQ(d->t.text(QStringLiteral("SELECT name || '|' || sku || '|' || price FROM "
                                               "products WHERE id = ?"),
                                {product}),
                      facts)
                << who << " " << product.toStdString();
        }
        EXPECT_EQ(d->t.count(QStringLiteral("SELECT COUNT(*) FROM products p WHERE stock_qty <> "
                                            "(SELECT COALESCE(SUM(quantity_delta), 0) FROM "
                                            "stock_adjustments a WHERE a.product_id = p.id)")),
                  0)
            << who << ": stock off its journal";
        for (const QString& sale : refunded) {
            EXPECT_EQ(d->t.count(QStringLiteral("SELECT COUNT(*) FROM stock_adjustments WHERE "
                                                "reason_code = 'sale_refund' AND note = (SELECT "
                                                "'Refund sale #' || sale_number FROM sales WHERE "
                                                "id = ?)"),
                                 {sale}),
                      1)
                << who << ": refund of " << sale.toStdString();
        }
        for (const QString& sale : settled) {
            EXPECT_EQ(d->t.count(QStringLiteral("SELECT SUM(amount) FROM sale_payment_splits "
                                                "WHERE sale_id = ?"),
                                 {sale}),
                      1000)
                << who << ": payments of " << sale.toStdString();
            const int64_t aside = d->t.count(
                QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM set_aside_payments WHERE "
                               "sale_id = ?"),
                {sale});
            EXPECT_TRUE(aside == 0 || aside == 600) << who << ": set aside " << aside;
        }
        EXPECT_EQ(d->t.count(QStringLiteral("SELECT COUNT(*) FROM sync_parked_changes")), kOrphans)
            << who;
        const HealthReport& report = shop->healthReports.at(d->engine->deviceId());
        EXPECT_EQ(report.parkedRows, kOrphans) << who;
    }
    for (const QString& sale : settled) {
        int64_t onServer = 0;
        for (const auto& [id, row] : shop->rows["sale_payment_splits"].items()) {
            if (row.value("sale_id", std::string()) == sale.toStdString())
                onServer += std::llround(row.value("amount", 0.0) * 100);
        }
        EXPECT_EQ(onServer, 1000) << "payments of " << sale.toStdString() << " on the server";
        // The till whose settling was not kept holds its payments in sight.
        int64_t aside = 0;
        for (Device* d : {&b, &c}) {
            aside += d->t.count(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM "
                                               "set_aside_payments WHERE sale_id = ?"),
                                {sale});
        }
        EXPECT_GE(aside, 600) << sale.toStdString();
    }
    std::printf(
        "[ figures ] 3 tills, %d rounds of edits of one product's three columns, %lld "
        "sales refunded and %lld balances settled on two tills, %d faults, together "
        "after %d passes\n",
        rounds, static_cast<long long>(refunded.size()), static_cast<long long>(settled.size()),
        faults, passes);
}

// The three tills on their own timers and realtime sockets: in every round each changes its
// own column of the same products at the same moment (one also sells them, moving their
// stock), their local-change waits end together, and each push's notice wakes the other
// two while they hold their edits. Every change survives on every till and the server.
TEST_F(SyncUnderFaultsTest, ThreeTillsWokenByRealtimeNoticesKeepEveryChange) {
    Device& a = addDevice(QStringLiteral("A"));
    openShop(a);
    passEverywhere();
    Device& b = addDevice(QStringLiteral("B"));
    join(b);
    Device& c = addDevice(QStringLiteral("C"));
    join(c);
    passEverywhere();
    for (auto& d : devices) d->engine->start();
    ASSERT_TRUE(waitUntil([&] { return server.sockets().authenticatedCount(kShop) == 3; }))
        << "the realtime sockets did not open";

    const QStringList products = {QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")};
    auto facts = [](Device& d, const QString& product) {
        return d.t.text(QStringLiteral("SELECT name || '|' || sku || '|' || price FROM products "
                                       "WHERE id = ?"),
                        {product});
    };
    auto serverFacts = [&](const QString& product) {
        const BusinessRecord* shop = server.state().businessById(kShop);
        const Json* row = shop ? shop->row("products", product) : nullptr;
        if (!row) return QStringLiteral("<missing>");
        const auto text = [&](const char* key) {
            const auto it = row->find(key);
            return it != row->end() && it->is_string() ? QString::fromStdString(*it) : QString();
        };
        const auto price = row->find("price");
        return text("name") + '|' + text("sku") + '|' +
               (price != row->end() && price->is_number()
                    ? QString::number(std::llround(price->get<double>() * 100))
                    : QString());
    };
    const int rounds = std::max(6, faultRounds() / 3);
    int undoneRounds = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString name = QStringLiteral("By A r%1").arg(round);
        const QString sku = QStringLiteral("C-r%1").arg(round);
        const int64_t price = 200 + round;
        for (const QString& p : products) {
            a.t.exec(QStringLiteral("UPDATE products SET name = ? WHERE id = ?"), {name, p});
            b.t.exec(QStringLiteral("UPDATE products SET price = ? WHERE id = ?"), {price, p});
            c.t.exec(QStringLiteral("UPDATE products SET sku = ? WHERE id = ?"), {sku, p});
        }
        // As the screens' writes do.
        for (auto& d : devices) {
            d->t.db->notifyUpdates({TableUpdate{QStringLiteral("products"), std::nullopt}});
        }
        if (round % 2 == 1) {
            await(a.sales->completeSale(
                {.businessId = kShop,
                 .lines = {{QStringLiteral("p1"), QStringLiteral("x"), price / 100.0, 2}},
                 .payments = {{QStringLiteral("Cash"), fromMinorUnits(2 * price)}}}));
        }
        const QString expected = name + '|' + sku + '|' + QString::number(price);
        const bool together = waitUntil(
            [&] {
                for (const QString& p : products) {
                    if (serverFacts(p) != expected) return false;
                    for (auto& d : devices) {
                        if (facts(*d, p) != expected) return false;
                    }
                }
                return true;
            },
            60000);
        if (!together) ++undoneRounds;
        for (const QString& p : products) {
            EXPECT_EQ(serverFacts(p), expected) << "round " << round << " " << p.toStdString();
            for (auto& d : devices) {
                EXPECT_EQ(facts(*d, p), expected)
                    << d->name.toStdString() << " round " << round << " " << p.toStdString() << "\n"
                    << d->logs.mid(std::max<qsizetype>(0, d->logs.size() - 60))
                           .join('\n')
                           .toStdString();
            }
        }
    }
    for (auto& d : devices) d->engine->stop();
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(devices.begin(), devices.end(),
                            [](const auto& d) { return d->engine->isRunning(); });
    }));
    int kept = 0;
    for (auto& d : devices) {
        EXPECT_EQ(d->t.count(QStringLiteral("SELECT COUNT(*) FROM products p WHERE stock_qty <> "
                                            "(SELECT COALESCE(SUM(quantity_delta), 0) FROM "
                                            "stock_adjustments a WHERE a.product_id = p.id)")),
                  0)
            << d->name.toStdString() << ": stock off its journal";
        for (const QString& line : d->logs) {
            if (line.contains(QStringLiteral("over a copy that set it back"))) ++kept;
        }
    }
    EXPECT_EQ(undoneRounds, 0);
    std::printf(
        "[ figures ] 3 tills on realtime notices, %d rounds of edits of three products' three "
        "columns at once: %d columns kept over a stale copy, %d rounds with a change undone\n",
        rounds, kept, undoneRounds);
}

// Devices that only edit, each edit newer than the last: how often the newest edit of a row
// is not what everybody ends on. The server keeps the last arrival, and a request a device
// gave up on may still arrive after a newer one; the figures are printed, the devices must
// still agree.
TEST_F(SyncUnderFaultsTest, LatePushesMeasured) {
    Device& owner = addDevice(QStringLiteral("A"));
    openShop(owner);
    constexpr int kRows = 40;
    for (int i = 0; i < kRows; ++i) {
        owner.t.exec(QStringLiteral("INSERT INTO customers (id, business_id, name, created_at) "
                                    "VALUES (?, ?, 'new', 100)"),
                     {QStringLiteral("c%1").arg(i), QString(kShop)});
    }
    passEverywhere();
    join(addDevice(QStringLiteral("B")));

    struct Plan {
        const char* name;
        std::optional<RandomFaultPlan> faults;
    } plans[] = {
        {"no faults", std::nullopt},
        {"5 % faults, late scripts",
         RandomFaultPlan{.share = 0.05, .seed = seed() + 11, .delayMs = 600, .lateScripts = true}},
        {"20 % faults, late scripts",
         RandomFaultPlan{.share = 0.2, .seed = seed() + 12, .delayMs = 600, .lateScripts = true}},
        {"20 % answers delayed",
         RandomFaultPlan{.share = 0.2, .seed = seed() + 13, .delayMs = 600}},
    };
    QRandomGenerator r(seed() + 10);
    int version = 0;
    for (const Plan& plan : plans) {
        std::map<QString, QString> newest;
        int edits = 0;
        server.faults().setRandomFaults(plan.faults);
        for (int round = 0; round < faultRounds(); ++round) {
            for (auto& d : devices) {
                for (int k = 0; k < 3; ++k) {
                    const QString row = QStringLiteral("c%1").arg(r.bounded(quint32(kRows)));
                    const QString name = QStringLiteral("v%1").arg(++version);
                    d->t.exec(QStringLiteral("UPDATE customers SET name = ? WHERE id = ?"),
                              {name, row});
                    newest[row] = name;
                    ++edits;
                }
            }
            passEverywhere();
        }
        server.faults().setRandomFaults(std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.heldBack() == 0; }, 60000));
        for (int i = 0; i < 4; ++i) passEverywhere();
        int lost = 0;
        for (const auto& [row, name] : newest) {
            const QString held = devices.front()->t.text(
                QStringLiteral("SELECT name FROM customers WHERE id = ?"), {row});
            lost += held == name ? 0 : 1;
            for (auto& d : devices) {
                EXPECT_EQ(
                    d->t.text(QStringLiteral("SELECT name FROM customers WHERE id = ?"), {row}),
                    held)
                    << plan.name << " " << d->name.toStdString();
            }
        }
        std::printf(
            "[ figures ] late pushes, %s: %d edits of %d rows, newest edit lost on %d "
            "of the %zu rows edited\n",
            plan.name, edits, kRows, lost, newest.size());
    }
}

}  // namespace
}  // namespace sync_engine_test
