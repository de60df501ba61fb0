#pragma once

// Devices syncing with the loopback server the test starts: each with its own database
// file, and what the server and the other devices should hold of it.
#include <QRandomGenerator>
#include <functional>
#include <memory>
#include <set>

#include "core/sync/sync_pull.h"
#include "core/utils/money_minor_units.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "sync/engine/sync_engine_fixture.h"

namespace sync_engine_test {

inline constexpr char kShop[] = "shop-1";

// The seed of the work and the faults; a soak run sets TALLYMAR_RELIABILITY_SEED.
inline quint32 seed() {
    const int asked = qEnvironmentVariableIntValue("TALLYMAR_RELIABILITY_SEED");
    return asked > 0 ? quint32(asked) : 424242u;
}

inline int faultRounds() {
    const int asked = qEnvironmentVariableIntValue("TALLYMAR_RELIABILITY_SYNC_ROUNDS");
    return asked > 0 ? asked : 25;
}

// One installation: its own database file and preferences, its engine on the shared server
// and clock, and the till it sells with. It can let go of its file, for a program of its own
// to run on it, and open it again as the app would after a restart.
struct Device {
    Device(QString name, SyncServiceOptions options) : name(std::move(name)) { open(options); }

    void open(SyncServiceOptions options) {
        // Read afresh: another program may have written both files meanwhile.
        t.preferences = std::make_shared<PreferencesStore>(preferencesPath());
        t.db = std::make_shared<AppDatabase>(databasePath(), t.preferences, t.clock);
        options.log = [this](const QString& line) { logs << line; };
        engine = SyncService::create(t.db, std::move(options));
        sales = std::make_unique<SalesRepositoryImpl>(*t.db, false);
    }
    void close() {
        engine->stop();
        static_cast<void>(QTest::qWaitFor([this] { return !engine->isRunning(); }, 60000));
        engine.reset();
        sales.reset();
        await(t.db->run([](DbSession&) {}));
        t.db.reset();
        t.preferences.reset();
    }
    bool isOpen() const { return engine != nullptr; }
    QString databasePath() const { return t.dir.file(QStringLiteral("tallymar.db.sqlite")); }
    QString preferencesPath() const { return t.dir.file(QStringLiteral("preferences.json")); }

    QString name;
    TestDb t;
    std::shared_ptr<SyncService> engine;
    std::unique_ptr<SalesRepositoryImpl> sales;
    QStringList logs;
    int customers = 0;
};

// The row of a table as the other side should hold it: the columns that say what happened,
// in major units where the server keeps money so.
struct RowFacts {
    QString table;
    QString id;
    QString facts;
    bool operator<(const RowFacts& o) const {
        return std::tie(table, id) < std::tie(o.table, o.id);
    }
};

class SyncUnderFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_NE(server.listenOnLoopback(), 0);
    }
    void TearDown() override {
        server.faults().setRandomFaults(std::nullopt);
        for (auto& d : devices)
            if (d->isOpen()) d->engine->stop();
        // Lets the stopped engines' last answers and deferred deletions drain.
        QTest::qWait(100);
    }

    SyncServiceOptions options() {
        SyncServiceOptions o;
        o.baseUrl = server.baseUrl().toString();
        o.clock = clock;
        o.timeouts = timeouts;
        return o;
    }

    Device& addDevice(const QString& name) {
        devices.push_back(std::make_unique<Device>(name, options()));
        Device& d = *devices.back();
        return d;
    }

    // The owner's shop: the business switched on, three products to sell.
    void openShop(Device& owner) {
        owner.t.exec(QStringLiteral("INSERT INTO businesses (id, name, created_at, sync_enabled, "
                                    "sync_code) VALUES (?, 'Shop', 100, 1, ?)"),
                     {QString(kShop), QString(kCode)});
        for (int i = 0; i < 3; ++i) {
            owner.t.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                        "stock_qty, created_at, updated_at) VALUES (?, ?, ?, ?, "
                                        "100000, 100, 100)"),
                         {QStringLiteral("p%1").arg(i), QString(kShop),
                          QStringLiteral("Item %1").arg(i), int64_t(150 + 75 * i)});
            // The opening stock as the product form records it, so a joining device that
            // counts its stock from the journal starts from the same figure.
            owner.t.exec(
                QStringLiteral("INSERT INTO stock_adjustments (id, business_id, "
                               "product_id, quantity_delta, reason_code, created_at) "
                               "VALUES (?, ?, ?, 100000, 'initial_stock', 100)"),
                {QStringLiteral("open-p%1").arg(i), QString(kShop), QStringLiteral("p%1").arg(i)});
        }
    }

    // A device joining the shop by its pairing code: it imports the server's snapshot and
    // numbers its sales on the device code the server gives it.
    void join(Device& d) {
        QFuture<int> imported = d.engine->restoreBusinessFromSyncCode(QString(kCode));
        waitFor(imported, 60000);
        ASSERT_EQ(failureOf(imported), "") << d.logs.join('\n').toStdString();
        ASSERT_GT(imported.result(), 0);
    }

    // One or two sales, a new customer, a renamed one, sometimes a refund or an expense.
    void work(Device& d, QRandomGenerator& r) {
        const int saleCount = 1 + int(r.bounded(2u));
        for (int i = 0; i < saleCount; ++i) {
            std::vector<CartLine> lines;
            int64_t totalMinor = 0;
            for (int l = 0; l <= int(r.bounded(2u)); ++l) {
                const int p = int(r.bounded(3u));
                lines.push_back({QStringLiteral("p%1").arg(p), QStringLiteral("Item %1").arg(p),
                                 (150 + 75 * p) / 100.0, 1 + int64_t(r.bounded(3u))});
                totalMinor += lines.back().lineTotalMinor();
            }
            await(d.sales->completeSale(
                {.businessId = kShop,
                 .lines = std::move(lines),
                 .payments = {{QStringLiteral("Cash"), fromMinorUnits(totalMinor)}}}));
        }
        const QString customer = QStringLiteral("%1-c%2").arg(d.name).arg(d.customers++);
        d.t.exec(QStringLiteral("INSERT INTO customers (id, business_id, name, created_at) VALUES "
                                "(?, ?, ?, 100)"),
                 {customer, QString(kShop), customer});
        if (d.customers > 1) {
            const QString earlier =
                QStringLiteral("%1-c%2").arg(d.name).arg(r.bounded(quint32(d.customers - 1)));
            d.t.exec(QStringLiteral("UPDATE customers SET name = ? WHERE id = ?"),
                     {earlier + QStringLiteral(" v%1").arg(r.bounded(1000u)), earlier});
        }
        // Any sale the device holds, often one another device made.
        if (r.bounded(4u) == 0) {
            const int64_t open =
                d.t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE refunded_at IS NULL"));
            const QString sale =
                open == 0 ? QString()
                          : d.t.text(QStringLiteral("SELECT id FROM sales WHERE refunded_at IS "
                                                    "NULL ORDER BY id LIMIT 1 OFFSET ?"),
                                     {int64_t(r.bounded(quint32(open)))});
            if (!sale.isEmpty()) await(d.sales->refundSale(kShop, sale, std::nullopt));
        }
        // The shop's products are shared: every device renames and reprices them.
        if (r.bounded(3u) == 0) {
            const QString product = QStringLiteral("p%1").arg(r.bounded(3u));
            d.t.exec(QStringLiteral("UPDATE products SET name = ?, price = ? WHERE id = ?"),
                     {QStringLiteral("Item by %1 v%2").arg(d.name).arg(r.bounded(1000u)),
                      int64_t(100 + r.bounded(900u)), product});
        }
        if (r.bounded(3u) == 0) {
            d.t.exec(QStringLiteral("INSERT INTO expenses (id, business_id, category, amount, "
                                    "expense_date, created_at, updated_at) VALUES (?, ?, 'Rent', "
                                    "?, 100, 100, 100)"),
                     {QStringLiteral("%1-e%2").arg(d.name).arg(r.generate()), QString(kShop),
                      int64_t(r.bounded(100000u))});
        }
    }

    // One pass on every device at once; the clock then moves past any backoff.
    void passEverywhere() {
        std::vector<QFuture<void>> passes;
        for (auto& d : devices)
            if (d->isOpen()) passes.push_back(d->engine->runOnce());
        for (auto& f : passes) waitFor(f, 60000);
        clock->advance(130000);
    }

    // Passes everywhere until `apart` finds nothing; returns the passes made and leaves in
    // `left` what is still apart. A pass pulls one page of the server's log, so a device that
    // was away for long needs a pass per page to catch up, and the last pages' effects (the
    // open orders re-totalled once the pull has caught up) a few passes more.
    int passUntilTogether(const std::function<QStringList()>& apart, QStringList& left) {
        constexpr int kSettlingPasses = 12;
        auto logPages = [this] {
            const BusinessRecord* shop = server.state().businessById(kShop);
            return shop ? int(shop->log.size() / size_t(SyncPuller::kPageLimit)) + 1 : 0;
        };
        int passes = 0;
        left = apart();
        while (!left.isEmpty() && passes < kSettlingPasses + logPages()) {
            passEverywhere();
            ++passes;
            left = apart();
        }
        return passes;
    }

    // What a device holds, and what it should find on the server.
    std::set<RowFacts> heldRows(Device& d) {
        return await(d.t.db->run([](DbSession& s) {
            std::set<RowFacts> out;
            const std::pair<const char*, const char*> queries[] = {
                {"sales",
                 "SELECT id, sale_number || '|' || (final_amount / 100.0) || '|' || "
                 "COALESCE(refunded_at, '-') FROM sales"},
                {"sale_items", "SELECT id, product_id || '|' || quantity FROM sale_items"},
                {"sale_payment_splits",
                 "SELECT id, method_name || '|' || (amount / 100.0) FROM sale_payment_splits"},
                {"stock_adjustments",
                 "SELECT id, product_id || '|' || quantity_delta || '|' || reason_code FROM "
                 "stock_adjustments"},
                {"customers", "SELECT id, name FROM customers"},
                {"expenses", "SELECT id, CAST(amount / 100.0 AS TEXT) FROM expenses"},
                {"business_devices", "SELECT id, device_code FROM business_devices"},
                {"products", "SELECT id, name || '|' || (price / 100.0) FROM products"},
            };
            for (const auto& [table, sql] : queries) {
                for (const ResultRow& row : s.select(QString::fromLatin1(sql))) {
                    out.insert({QString::fromLatin1(table), std::get<QString>(row.values()[0]),
                                std::get<QString>(row.values()[1])});
                }
            }
            return out;
        }));
    }

    // The same facts read from the server's copy of the row.
    QString serverFacts(const RowFacts& row) {
        const BusinessRecord* b = server.state().businessById(kShop);
        const Json* r = b ? b->row(row.table, row.id) : nullptr;
        if (!r) return QStringLiteral("<missing>");
        auto text = [r](const char* key) {
            const auto it = r->find(key);
            if (it == r->end() || it->is_null()) return QStringLiteral("-");
            if (it->is_string()) return json_io::toText(*it);
            if (it->is_number_float()) return QString::number(it->get<double>(), 'g', 15);
            return QString::number(it->get<int64_t>());
        };
        // SQLite writes 12.0 for a whole amount; the server keeps 12.
        auto amount = [&](const char* key) {
            QString t = text(key);
            return t.contains('.') ? t : t + QStringLiteral(".0");
        };
        const QString& table = row.table;
        if (table == "sales")
            return text("sale_number") + '|' + amount("final_amount") + '|' + text("refunded_at");
        if (table == "sale_items") return text("product_id") + '|' + text("quantity");
        if (table == "sale_payment_splits") return text("method_name") + '|' + amount("amount");
        if (table == "stock_adjustments")
            return text("product_id") + '|' + text("quantity_delta") + '|' + text("reason_code");
        if (table == "customers") return text("name");
        if (table == "expenses") return amount("amount");
        if (table == "products") return text("name") + '|' + amount("price");
        return text("device_code");
    }

    int64_t waitingRows(Device& d) {
        int64_t n = 0;
        for (const QString& table : SyncBookkeeping::markableTables()) {
            n += d.t.count(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE sync_status != 'synced'").arg(table));
        }
        return n;
    }

    // The rows still waiting, as "table/id status", so a run that ends apart shows which.
    QStringList waitingRowNames(Device& d) {
        QStringList out;
        for (const QString& table : SyncBookkeeping::markableTables()) {
            const QStringList rows = await(d.t.db->run([table](DbSession& s) {
                QStringList names;
                for (const ResultRow& row :
                     s.select(QStringLiteral("SELECT CAST(id AS TEXT), sync_status FROM %1 WHERE "
                                             "sync_status != 'synced' LIMIT 10")
                                  .arg(table)))
                    names << QStringLiteral("%1/%2 %3")
                                 .arg(table, std::get<QString>(row.values()[0]),
                                      std::get<QString>(row.values()[1]));
                return names;
            }));
            out << rows;
        }
        return out;
    }

    // Every row a device holds is on the server as the device holds it, nothing waits.
    QStringList pushDifferences() {
        QStringList out;
        for (auto& d : devices) {
            if (const int64_t waiting = waitingRows(*d))
                out << d->name + QStringLiteral(": %1 rows waiting: ").arg(waiting) +
                           waitingRowNames(*d).join(QStringLiteral(", "));
            for (const RowFacts& row : heldRows(*d)) {
                const QString there = serverFacts(row);
                if (there != row.facts)
                    out << QStringLiteral("%1 %2/%3: device %4, server %5")
                               .arg(d->name, row.table, row.id, row.facts, there);
            }
        }
        return out;
    }

    // Every synchronised table holds the same rows on every device (sync marks aside). The
    // deletions a device queued for the server are its own: each device that sets a second
    // settling's payments aside queues them itself, at its own time.
    QStringList deviceDifferences() {
        QStringList out;
        auto rowsOf = [](Device& d, const QString& table) {
            return await(d.t.db->run([table](DbSession& s) {
                QStringList columns;
                for (const ResultRow& c :
                     s.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table})) {
                    const QString name = std::get<QString>(c.values()[0]);
                    if (name != QLatin1String("sync_status")) columns << name;
                }
                QStringList rows;
                for (const ResultRow& row : s.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY id")
                                                         .arg(columns.join(','), table))) {
                    QStringList cells;
                    for (size_t i = 0; i < row.values().size(); ++i) {
                        const SqliteValue& v = row.values()[i];
                        QString cell = QStringLiteral("NULL");
                        if (const auto* n = std::get_if<int64_t>(&v)) cell = QString::number(*n);
                        if (const auto* x = std::get_if<double>(&v)) cell = QString::number(*x);
                        if (const auto* t = std::get_if<QString>(&v)) cell = *t;
                        cells << columns[i] + '=' + cell;
                    }
                    rows << cells.join(' ');
                }
                return rows;
            }));
        };
        for (const QString& table : SyncBookkeeping::markableTables()) {
            if (table == QLatin1String("sync_tombstones")) continue;
            const QStringList first = rowsOf(*devices.front(), table);
            for (size_t i = 1; i < devices.size(); ++i) {
                const QStringList other = rowsOf(*devices[i], table);
                for (const QString& row : first)
                    if (!other.contains(row))
                        out << QStringLiteral("%1 lacks %2: %3")
                                   .arg(devices[i]->name, table, row.left(400));
                for (const QString& row : other)
                    if (!first.contains(row))
                        out << QStringLiteral("%1 lacks %2: %3")
                                   .arg(devices.front()->name, table, row.left(400));
            }
        }
        return out;
    }

    // The answer's head must come within 250 ms; delayed answers come after 600 ms.
    SyncTimeouts timeouts{2000, 2000, 250, 2000};
    SyncTestServer server;
    std::shared_ptr<TestClock> clock =
        std::make_shared<TestClock>(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    std::vector<std::unique_ptr<Device>> devices;
};

}  // namespace sync_engine_test
