// A till whose disk fails under it: sells, parks and pays orders, settles credit, refunds and
// runs sync passes on the given database file while the file's writes fail at seeded random
// points, then stops the faults and exits. The write fault test runs it many times over.
//
//   reliability_write_fault_child <database file> <preferences file> <server base URL>
//                                 <business id> <seed> <one failure in> <steps>
//
// Prints one line per operation done on a sale: "ok <operation> <sale id>" when the till was
// told it was done, "failed <operation> <message>" when it was told it failed; "pass" after each
// sync pass and "done <failures injected>" at the end. A crash writes its backtrace to stderr.

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

#include "core/database/app_database.h"
#include "core/sync/sync_service.h"
#include "core/utils/money_minor_units.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "reliability/support/crash_backtrace.h"
#include "reliability/support/failing_writes_vfs.h"
#include "support/future_waits.h"
#include "support/test_clock.h"

namespace {

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

struct Till {
    AppDatabase& db;
    SalesRepositoryImpl& sales;
    QString businessId;
    QRandomGenerator& random;
    QStringList sold;    // told done, not refunded
    QStringList parked;  // told parked, not yet told paid
    QStringList owing;   // credit sales told done

    std::vector<CartLine> cart() {
        std::vector<CartLine> lines;
        for (int l = 0; l <= int(random.bounded(2u)); ++l) {
            const int p = int(random.bounded(3u));
            lines.push_back({QStringLiteral("p%1").arg(p), QStringLiteral("Item %1").arg(p),
                             (150 + 75 * p) / 100.0, 1 + int64_t(random.bounded(3u))});
        }
        return lines;
    }
    static int64_t totalOf(const std::vector<CartLine>& lines) {
        int64_t total = 0;
        for (const CartLine& line : lines) total += line.lineTotalMinor();
        return total;
    }
    // What a sale still owes, read back as the payment screen reads it.
    double owedOn(const QString& saleId) {
        return await(db.run([saleId](DbSession& s) {
            return fromMinorUnits(s.selectInt(
                QStringLiteral("SELECT final_amount - paid_amount FROM sales WHERE id = ?"),
                {saleId}));
        }));
    }
    static QString pick(QStringList& from, QRandomGenerator& random) {
        return from.isEmpty() ? QString() : from[int(random.bounded(quint32(from.size())))];
    }

    // The operation's sale, once it was told done.
    QString sell() {
        std::vector<CartLine> lines = cart();
        const int64_t total = totalOf(lines);
        const bool credit = random.bounded(3u) == 0;
        std::vector<SalePaymentSplitInput> payments;
        const int64_t now = credit ? total / 2 : total;
        if (now > 0) payments.push_back({QStringLiteral("Cash"), fromMinorUnits(now)});
        if (credit) payments.push_back({QStringLiteral("Credit"), fromMinorUnits(total - now)});
        const QString id =
            await(sales.completeSale({.businessId = businessId,
                                      .lines = std::move(lines),
                                      .payments = std::move(payments),
                                      .paidAmount = fromMinorUnits(now),
                                      .saleType = credit ? SaleType::credit : SaleType::cash}));
        sold << id;
        if (credit) owing << id;
        return id;
    }
    QString park() {
        const QString id = await(sales.createOpenOrder(
            {.businessId = businessId, .lines = cart(), .tableName = QStringLiteral("T1")}));
        parked << id;
        return id;
    }
    QString payParked() {
        const QString id = pick(parked, random);
        if (id.isEmpty()) return id;
        await(sales.closeOpenOrder(businessId, {{QStringLiteral("Card"), owedOn(id)}}, id));
        parked.removeAll(id);
        sold << id;
        return id;
    }
    QString settle() {
        const QString id = pick(owing, random);
        if (id.isEmpty()) return id;
        await(sales.clearBalance(businessId, {{QStringLiteral("Cash"), owedOn(id)}}, id));
        owing.removeAll(id);
        return id;
    }
    QString refund() {
        const QString id = pick(sold, random);
        if (id.isEmpty()) return id;
        await(sales.refundSale(businessId, id, std::nullopt));
        sold.removeAll(id);
        owing.removeAll(id);
        return id;
    }
};

struct Operation {
    const char* name;
    QString (Till::*run)();
    quint32 weight;
};
constexpr Operation kOperations[] = {
    {"sale", &Till::sell, 5},     {"park", &Till::park, 2},     {"pay", &Till::payParked, 2},
    {"settle", &Till::settle, 1}, {"refund", &Till::refund, 1},
};

const Operation& drawOperation(QRandomGenerator& random) {
    quint32 total = 0;
    for (const Operation& op : kOperations) total += op.weight;
    quint32 at = random.bounded(total);
    for (const Operation& op : kOperations) {
        if (at < op.weight) return op;
        at -= op.weight;
    }
    return kOperations[0];
}

}  // namespace

int main(int argc, char** argv) {
    crash_backtrace::install();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fputs(
            "usage: reliability_write_fault_child <db> <preferences> <server> <business> "
            "<seed> <one failure in> <steps>\n",
            stderr);
        return 2;
    }
    failing_writes_vfs::install();
    auto preferences = std::make_shared<PreferencesStore>(args[2]);
    auto db = std::make_shared<AppDatabase>(args[1], preferences, std::make_shared<TestClock>());
    // Opened and upgraded before the faults begin, as the till was before its disk failed.
    await(db->run([](DbSession&) {}));

    SyncServiceOptions options;
    options.baseUrl = args[3];
    options.log = [](const QString&) {};
    options.timeouts = SyncTimeouts{10000, 10000, 10000, 10000};
    const std::shared_ptr<SyncService> engine = SyncService::create(db, options);
    SalesRepositoryImpl sales(*db, false);
    QRandomGenerator random(args[5].toUInt());
    Till till{*db, sales, args[4], random, {}, {}, {}};

    failing_writes_vfs::arm(QFileInfo(args[1]).canonicalFilePath(), random.generate(),
                            args[6].toUInt());
    bool startup = true;
    for (int step = 0, steps = args[7].toInt(); step < steps; ++step) {
        if (random.bounded(8u) == 0) {
            engine->clearRetryBackoff();
            if (!finishes(engine->runOnce(startup), 120000)) {
                std::fputs("a sync pass did not end\n", stderr);
                return 4;
            }
            startup = false;
            say(QStringLiteral("pass"));
            continue;
        }
        const Operation& op = drawOperation(random);
        try {
            const QString id = (till.*op.run)();
            if (id.isEmpty()) continue;  // nothing to do it on yet
            say(QStringLiteral("ok %1 %2").arg(QLatin1String(op.name), id));
        } catch (const std::exception& e) {
            say(QStringLiteral("failed %1 %2")
                    .arg(QLatin1String(op.name), QString::fromUtf8(e.what()).simplified()));
        }
    }
    failing_writes_vfs::disarm();
    say(QStringLiteral("done %1").arg(failing_writes_vfs::failuresInjected()));
    return 0;
}
