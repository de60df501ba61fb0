/*
 * Seeds sales for report tests on top of the backoffice fixture. SetUp makes the business, a
 * repository over the test database and the product row that the sales refer to; the sales exist
 * only once a test calls addFixtureSales. They go through the real repository, and SQL then
 * replaces values that would differ from run to run. The expenses are plain objects built in
 * memory.
 */
#pragma once

#include <QDateTime>
#include <vector>

#include "app/backoffice/backoffice_screen_fixture.h"
#include "features/expenses/domain/entities/expense_entity.h"
#include "features/sales/data/repositories/sales_repository_impl.h"

// One business with the sales an accountant meets: a sale split over two methods with tax
// and service charge, a refunded sale, a credit sale part paid at the till and part later,
// and a credit sale with nothing paid yet; all at fixed local times.
class SalesReportFixture : public BackofficeScreenFixture {
protected:
    void SetUp() override {
        BackofficeScreenFixture::SetUp();
        addBusiness(QStringLiteral("Café €uro"), QStringLiteral("EUR"));
        repository = std::make_unique<SalesRepositoryImpl>(*db, false);
        product = generateUuid();
        exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, stock_qty, "
                            "tracks_stock, is_service, is_available, created_at, updated_at) "
                            "VALUES (?, ?, 'Tea', 100, 0, 0, 0, 1, 1700000000, 1700000000)"),
             {product, business});
    }
    void TearDown() override {
        // Let go before the base tears down, since it was made over the base's database.
        repository.reset();
        BackofficeScreenFixture::TearDown();
    }

    // Days fall in February 2026, so day runs from 1 to 28; the epoch seconds depend on the
    // machine's time zone.
    static QDateTime at(int day, int hour, int minute) {
        return QDateTime(QDate(2026, 2, day), QTime(hour, minute));
    }
    QString sell(double price, std::vector<SalePaymentSplitInput> payments, double paid,
                 double service, double tax, SaleType type, std::optional<QString> user,
                 const QDateTime& when) {
        const QString id = await(repository->completeSale({
            .businessId = business,
            .lines = {{product, "Tea", price, 1}},
            .payments = std::move(payments),
            .paidAmount = paid,
            .serviceCharge = service,
            .tax = tax,
            .saleType = type,
            .userId = std::move(user),
        }));
        // completeSale is given no time, so the row is moved to the wanted one afterwards.
        exec(QStringLiteral("UPDATE sales SET created_at = ? WHERE id = ?"),
             {when.toSecsSinceEpoch(), id});
        return id;
    }
    // Oldest first: the refunded sale, the split sale, the two credit sales.
    void addFixtureSales() {
        refundedSale =
            sell(4.00, {{"Cash", 4.00}}, 4.00, 0, 0, SaleType::cash, QString("ann"), at(2, 9, 15));
        await(repository->refundSale(business, refundedSale, std::nullopt));
        exec(QStringLiteral("UPDATE sales SET refunded_at = ? WHERE id = ?"),
             {at(2, 17, 40).toSecsSinceEpoch(), refundedSale});
        // Price 10.00, service 1.00 and tax 1.50 make 12.50, which the splits of 7.50 and 5.00
        // cover.
        splitSale = sell(10.00, {{"Cash", 7.50}, {"Card, Visa", 5.00}}, 12.50, 1.00, 1.50,
                         SaleType::cash, QString("ann"), at(3, 12, 5));
        // Only the 2.00 in cash counts as paid; the 4.00 on credit is settled next by card.
        creditSale = sell(6.00, {{"Cash", 2.00}, {"Credit", 4.00}}, 2.00, 0, 0, SaleType::credit,
                          QString("gone"), at(3, 18, 30));
        await(repository->clearBalance(business, {{"Card, Visa", 4.00}}, creditSale));
        // Split ids are random; fixed ones keep the expected files readable.
        exec(
            QStringLiteral("UPDATE sale_payment_splits SET id = "
                           "'00000000-0000-4000-8000-0000000000' || printf('%02d', rowid)"));
        unpaidSale =
            sell(3.00, {{"Credit", 3.25}}, 0, 0, 0.25, SaleType::credit, std::nullopt, at(4, 8, 0));
    }
    std::vector<SaleEntity> sales() { return await(repository->listSalesFiltered(business, {})); }
    std::vector<PaymentTransactionLineEntity> lines() {
        return await(repository->listPaymentTransactionLines(business, {}));
    }
    // The comma, double quotes and leading equals sign are text an export may have to escape. The
    // later expense comes first, and the second sets no payment method or note.
    static std::vector<ExpenseEntity> expenses() {
        ExpenseEntity rent;
        rent.category = "Rent, March";
        rent.amount = 120;
        rent.expenseDate = at(3, 8, 0);
        rent.paymentMethod = "Bank";
        rent.note = "Paid \"early\"";
        ExpenseEntity odd;
        odd.category = "=SUM(A1)";
        odd.amount = 2.5;
        odd.expenseDate = at(1, 10, 0);
        return {rent, odd};
    }

    std::unique_ptr<SalesRepositoryImpl> repository;
    // The sale ids stay empty until addFixtureSales has run; SetUp fills product.
    QString product, refundedSale, splitSale, creditSale, unpaidSale;
};
