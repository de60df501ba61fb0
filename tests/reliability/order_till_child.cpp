// One step of a till on its own files, in a program of its own: the order-closing test runs
// two of them against its loopback server, one step at a time, each till's database let go
// by the test meanwhile.
//
//   reliability_order_till_child <db> <preferences> <server> <clock ms> pass
//   reliability_order_till_child <db> <preferences> <server> <clock ms> grow <order> <product>
//   reliability_order_till_child <db> <preferences> <server> <clock ms> close <order>
//                                <method> <amount> [<method> <amount> ...]
//   reliability_order_till_child <db> <preferences> <server> <clock ms> collect <order>
//                                <method> <amount>
//
// Amounts in major units. Prints "done" and returns 0 once the step is in the file.

#include <QCoreApplication>
#include <cstdio>

#include "core/database/app_database.h"
#include "core/database/daos/sale_engine.h"
#include "core/sync/sync_service.h"
#include "support/future_waits.h"
#include "support/test_clock.h"

namespace {

constexpr char kShop[] = "shop-1";

std::vector<PaymentSplitDraft> paymentsOf(const QStringList& args) {
    std::vector<PaymentSplitDraft> out;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        out.push_back({args[i], args[i + 1].toDouble()});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fputs(
            "usage: reliability_order_till_child <db> <preferences> <server> <clock ms> "
            "<step> ...\n",
            stderr);
        return 2;
    }
    auto preferences = std::make_shared<PreferencesStore>(args[2]);
    auto clock = std::make_shared<TestClock>();
    clock->set(QDateTime::fromMSecsSinceEpoch(args[4].toLongLong()));
    auto db = std::make_shared<AppDatabase>(args[1], preferences, clock);
    const QString step = args[5];
    const QStringList rest = args.mid(6);
    try {
        if (step == QLatin1String("pass")) {
            SyncServiceOptions options;
            options.baseUrl = args[3];
            options.clock = clock;
            options.timeouts = SyncTimeouts{10000, 10000, 10000, 10000};
            const std::shared_ptr<SyncService> engine = SyncService::create(db, options);
            const QFuture<void> pass = engine->runOnce();
            if (!finishes(pass, 120000)) {
                std::fputs("the sync pass did not end\n", stderr);
                return 4;
            }
            engine->stop();
        } else if (step == QLatin1String("grow") && rest.size() == 2) {
            await(db->run([&](DbSession& s) {
                SaleEngine(s, *preferences)
                    .addItemsToOpenOrder(false, kShop, {{rest[1], 1, 10.0}}, rest[0], std::nullopt);
            }));
        } else if (step == QLatin1String("close") && rest.size() >= 3) {
            await(db->run([&](DbSession& s) {
                SaleEngine(s, *preferences).closeOpenOrder(kShop, paymentsOf(rest.mid(1)), rest[0]);
            }));
        } else if (step == QLatin1String("collect") && rest.size() == 3) {
            await(db->run([&](DbSession& s) {
                SaleEngine(s, *preferences).clearBalance(kShop, paymentsOf(rest.mid(1)), rest[0]);
            }));
        } else {
            std::fputs("unknown step\n", stderr);
            return 2;
        }
        await(db->run([](DbSession&) {}));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "step failed: %s\n", e.what());
        return 3;
    }
    std::fputs("done\n", stdout);
    return 0;
}
