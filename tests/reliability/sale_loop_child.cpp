// A till that never stops selling: completes sales through the sales repository on the given
// database file until it is killed. The crash test starts it, kills it at random moments and
// checks what the file holds afterwards.
//
//   reliability_sale_child <database file> <preferences file> <business id> <seed>
//   reliability_sale_child <database file> <preferences file> - 0     (open, then wait)
//
// Prints "ready" once the database is open, then one line per committed sale.

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <cstdio>

#include "core/database/app_database.h"
#include "core/database/schema/rows/product.h"
#include "core/utils/money_minor_units.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "support/future_waits.h"

namespace {

struct Stocked {
    QString id;
    QString name;
    double price = 0;
};

std::vector<Stocked> productsOf(AppDatabase& db, const QString& businessId) {
    return await(db.run([businessId](DbSession& s) {
        std::vector<Stocked> out;
        for (const auto& row : s.selectRows<Product>(
                 "SELECT * FROM products WHERE business_id = ? ORDER BY name", {businessId})) {
            out.push_back({row.id(), row.name(), row.price()});
        }
        return out;
    }));
}

// A cart of one to four lines, sometimes with the same product twice, and a payment that
// settles it: one method, a split over two, or a credit sale with part paid now.
QFuture<QString> sellOnce(SalesRepositoryImpl& sales, const QString& businessId,
                          const std::vector<Stocked>& products, QRandomGenerator& random) {
    std::vector<CartLine> lines;
    const int count = 1 + int(random.bounded(4));
    int64_t totalMinor = 0;
    for (int i = 0; i < count; ++i) {
        const Stocked& p = products[random.bounded(quint32(products.size()))];
        const int64_t quantity = 1 + random.bounded(3);
        lines.push_back({p.id, p.name, p.price, quantity});
        totalMinor += lines.back().lineTotalMinor();
    }
    const double total = fromMinorUnits(totalMinor);
    std::vector<SalePaymentSplitInput> payments;
    SaleType saleType = SaleType::cash;
    double paidNow = 0;
    switch (random.bounded(3)) {
        case 0:
            payments = {{QStringLiteral("Cash"), total}};
            break;
        case 1: {
            const int64_t cardMinor = totalMinor / 3;
            payments = {{QStringLiteral("Card"), fromMinorUnits(cardMinor)},
                        {QStringLiteral("Cash"), fromMinorUnits(totalMinor - cardMinor)}};
            if (cardMinor == 0) payments.erase(payments.begin());
            break;
        }
        default: {
            saleType = SaleType::credit;
            const int64_t paidMinor = totalMinor / 2;
            paidNow = fromMinorUnits(paidMinor);
            if (paidMinor > 0) payments.push_back({QStringLiteral("Cash"), paidNow});
            payments.push_back({QStringLiteral("Credit"), fromMinorUnits(totalMinor - paidMinor)});
            break;
        }
    }
    return sales.completeSale({.businessId = businessId,
                               .lines = std::move(lines),
                               .payments = std::move(payments),
                               .enforceStock = random.bounded(2) == 0,
                               .paidAmount = paidNow,
                               .saleType = saleType});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: reliability_sale_child <db> <preferences> <business> <seed>\n", stderr);
        return 2;
    }
    auto preferences = std::make_shared<PreferencesStore>(args[2]);
    AppDatabase db(args[1], preferences);
    const QString businessId = args[3];
    if (businessId == QLatin1String("-")) {
        // Only the first start: the schema is created by the first job.
        await(db.run([](DbSession&) {}));
        std::puts("ready");
        std::fflush(stdout);
        for (;;) QThread::sleep(1);
    }
    QRandomGenerator random(args[4].toUInt());
    const std::vector<Stocked> products = productsOf(db, businessId);
    if (products.empty()) {
        std::fputs("no products\n", stderr);
        return 3;
    }
    SalesRepositoryImpl sales(db, false);
    QTextStream out(stdout);
    out << "ready\n" << Qt::flush;
    for (;;) {
        const QString id = await(sellOnce(sales, businessId, products, random));
        out << id << '\n' << Qt::flush;
    }
}
