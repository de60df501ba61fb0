// A till that sells and syncs until it is killed: completes sales through the sales repository
// on the given database file, with its sync engine running a pass against the given server
// after each few sales. The sync kill test kills it at random moments inside a push or a pull
// and starts it again on the same files.
//
//   reliability_sync_child <database file> <preferences file> <server base URL> <business id>
//                          <seed>
//
// Prints "ready" once the database is open, "sale <id>" per committed sale and "log <line>"
// per line of the sync engine's log, each line flushed as it is written.

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

#include "core/database/app_database.h"
#include "core/sync/sync_service.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "support/future_waits.h"
#include "support/test_clock.h"

namespace {

void say(const QString& line) {
    // One call per line, so that a kill never leaves half a line behind a whole one.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

struct Stocked {
    QString id;
    QString name;
    int64_t priceMinor = 0;
};

// Read again before every sale: the manager reprices them meanwhile.
std::vector<Stocked> productsOf(AppDatabase& db, const QString& businessId) {
    return await(db.run([businessId](DbSession& s) {
        std::vector<Stocked> out;
        for (const ResultRow& row :
             s.select(QStringLiteral("SELECT id, name, price FROM products WHERE business_id = ? "
                                     "ORDER BY id"),
                      {businessId})) {
            out.push_back({std::get<QString>(row.values()[0]), std::get<QString>(row.values()[1]),
                           std::get<int64_t>(row.values()[2])});
        }
        return out;
    }));
}

QString sellOnce(AppDatabase& db, SalesRepositoryImpl& sales, const QString& businessId,
                 QRandomGenerator& random) {
    const std::vector<Stocked> products = productsOf(db, businessId);
    std::vector<CartLine> lines;
    int64_t totalMinor = 0;
    for (int l = 0; l <= int(random.bounded(3u)); ++l) {
        const Stocked& p = products[random.bounded(quint32(products.size()))];
        lines.push_back(
            {p.id, p.name, fromMinorUnits(p.priceMinor), 1 + int64_t(random.bounded(3u))});
        totalMinor += lines.back().lineTotalMinor();
    }
    // Cash alone, or card and cash.
    std::vector<SalePaymentSplitInput> payments;
    const int64_t cardMinor = random.bounded(2u) == 0 ? totalMinor / 3 : 0;
    if (cardMinor > 0) payments.push_back({QStringLiteral("Card"), fromMinorUnits(cardMinor)});
    payments.push_back({QStringLiteral("Cash"), fromMinorUnits(totalMinor - cardMinor)});
    return await(sales.completeSale(
        {.businessId = businessId, .lines = std::move(lines), .payments = std::move(payments)}));
}

// A new customer, a rename of an earlier one, sometimes a refund of one of this till's own
// sales (those numbered on the device of its last sale).
void keepBooks(AppDatabase& db, SalesRepositoryImpl& sales, const QString& businessId,
               const QString& lastSale, QRandomGenerator& random) {
    const QString refund = await(db.run([=, &random](DbSession& s) {
        s.execute(QStringLiteral("INSERT INTO customers (id, business_id, name, created_at) VALUES "
                                 "(?, ?, 'Walk-in', 100)"),
                  {QStringLiteral("K-") + generateUuid(), businessId});
        s.execute(QStringLiteral("UPDATE customers SET name = ? WHERE id = (SELECT id FROM "
                                 "customers WHERE id LIKE 'K-%' ORDER BY random() LIMIT 1)"),
                  {QStringLiteral("Regular %1").arg(random.bounded(1000u))});
        if (random.bounded(4u) != 0) return QString();
        const SqliteValue sale = s.selectValue(
            QStringLiteral("SELECT id FROM sales WHERE device_id = (SELECT device_id FROM sales "
                           "WHERE id = ?) AND refunded_at IS NULL ORDER BY random() LIMIT 1"),
            {lastSale});
        const auto* id = std::get_if<QString>(&sale);
        return id ? *id : QString();
    }));
    if (!refund.isEmpty()) await(sales.refundSale(businessId, refund, std::nullopt));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fputs("usage: reliability_sync_child <db> <preferences> <server> <business> <seed>\n",
                   stderr);
        return 2;
    }
    auto preferences = std::make_shared<PreferencesStore>(args[2]);
    // The time the test's own devices stamp their rows with, so that rows written here carry
    // the same times theirs do.
    auto db = std::make_shared<AppDatabase>(args[1], preferences, std::make_shared<TestClock>());
    const QString businessId = args[4];
    QRandomGenerator random(args[5].toUInt());

    SyncServiceOptions options;
    options.baseUrl = args[3];
    options.log = [](const QString& line) { say(QStringLiteral("log ") + line); };
    options.timeouts = SyncTimeouts{10000, 10000, 10000, 10000};
    const std::shared_ptr<SyncService> engine = SyncService::create(db, options);
    SalesRepositoryImpl sales(*db, false);
    say(QStringLiteral("ready"));

    bool startup = true;
    for (;;) {
        // Some six rows a sale: more than one slice waits now and then, and always once a
        // kill or two left the rows of earlier runs waiting.
        const int count = 1 + int(random.bounded(25u));
        QString sold;
        for (int i = 0; i < count; ++i) {
            sold = sellOnce(*db, sales, businessId, random);
            say(QStringLiteral("sale ") + sold);
        }
        keepBooks(*db, sales, businessId, sold, random);
        // The next pass comes at once, as a busy till's local changes ask for it.
        engine->clearRetryBackoff();
        const QFuture<void> pass = engine->runOnce(startup);
        startup = false;
        if (!finishes(pass, 120000)) {
            std::fputs("a sync pass did not end\n", stderr);
            return 4;
        }
        say(QStringLiteral("pass"));
    }
}
