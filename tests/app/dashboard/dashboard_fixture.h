/*
 * Writes shop data straight into the database with raw SQL, so a test picks exact amounts, times
 * and stock levels. A business has to exist first, because the inserts take its id from the
 * fixture's business member. The ids that addProduct() and addCategory() return feed the later
 * calls that refer to them. Once a screen or presenter is open, a test calls announce() after its
 * inserts so that the watched figures move.
 */
#pragma once

#include "../backoffice/backoffice_screen_fixture.h"
#include "core/utils/id_generator.h"

// The back-office fixture with the rows the dashboard and the reports count: products, closed
// sales with their lines and payments, expenses and stock adjustments.
class DashboardFixture : public BackofficeScreenFixture {
protected:
    // Amounts are in minor units: 250 is shown as $2.50. Without a category id a default
    // SqliteValue is bound instead of an empty string, so the row does not point at a category
    // with an empty id.
    QString addProduct(const QString& name, int64_t priceMinor, int64_t costMinor, int64_t stock,
                       const QString& categoryId = {}) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, cost_price, "
                            "stock_qty, category_id, created_at, updated_at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, 1700000000, 1700000000)"),
             {id, business, name, priceMinor, costMinor, stock,
              categoryId.isEmpty() ? SqliteValue() : SqliteValue(categoryId)});
        return id;
    }
    QString addCategory(const QString& name) {
        const QString id = generateUuid();
        exec(QStringLiteral(
                 "INSERT INTO categories (id, business_id, name, created_at) VALUES (?, ?, ?, 1)"),
             {id, business, name});
        return id;
    }
    struct Line {
        QString productId;
        int64_t quantity;
        int64_t totalMinor;
    };
    struct Split {
        QString method;
        int64_t amountMinor;
    };
    // A closed sale at a local time; the final amount is the sum of its lines.
    QString addSale(const QDateTime& at, const std::vector<Line>& lines,
                    const std::vector<Split>& splits, const QString& userId = {},
                    const QString& status = QStringLiteral("paid"), int64_t balanceMinor = 0,
                    bool refunded = false) {
        const QString id = generateUuid();
        int64_t total = 0;
        // Two lines of 500 and 250 give 750, stored as both the total and the final amount. The
        // splits and the balance are not derived from it: for 500 with 499 paid, the caller passes
        // the balance of 1 itself.
        for (const Line& l : lines) total += l.totalMinor;
        // Raised before use, so a test's first sale is number 1, TM-T1-1, and no two sales of one
        // test share a number.
        ++sequence;
        exec(QStringLiteral(
                 "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
                 "created_at, device_id, device_code, device_sequence, sale_number, user_id, "
                 "payment_status, balance_amount, refunded_at, order_status) "
                 "VALUES (?, ?, ?, ?, ?, ?, 'd1', 'T1', ?, ?, ?, ?, ?, ?, 'closed')"),
             {id, business, total, total, splits.empty() ? QString("Cash") : splits[0].method,
              at.toSecsSinceEpoch(), sequence, QStringLiteral("TM-T1-%1").arg(sequence),
              userId.isEmpty() ? SqliteValue() : SqliteValue(userId), status, balanceMinor,
              refunded ? SqliteValue(at.toSecsSinceEpoch() + 60) : SqliteValue()});
        // The unit price is worked back from the line total by integer division: 500 for 2 gives
        // 250, while 500 for 3 would store 166. The quantity must not be zero. Stock in products
        // is left as it was, so a sale does not move the stock figures.
        for (const Line& l : lines) {
            exec(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, quantity, "
                                "price, total) VALUES (?, ?, ?, ?, ?, ?)"),
                 {generateUuid(), id, l.productId, l.quantity, l.totalMinor / l.quantity,
                  l.totalMinor});
        }
        // No splits means no payment rows, though the sale itself still carries the method Cash.
        for (const Split& s : splits) {
            exec(QStringLiteral("INSERT INTO sale_payment_splits (id, sale_id, method_name, "
                                "amount) VALUES (?, ?, ?, ?)"),
                 {generateUuid(), id, s.method, s.amountMinor});
        }
        return id;
    }
    void addExpense(const QString& category, int64_t minor, const QDateTime& at) {
        exec(QStringLiteral("INSERT INTO expenses (id, business_id, category, amount, "
                            "expense_date, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, 1)"),
             {generateUuid(), business, category, minor, at.toSecsSinceEpoch()});
    }
    void addAdjustment(const QString& productId, int64_t delta, const QString& reason,
                       const QDateTime& at) {
        exec(QStringLiteral("INSERT INTO stock_adjustments (id, business_id, product_id, "
                            "quantity_delta, reason_code, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
             {generateUuid(), business, productId, delta, reason, at.toSecsSinceEpoch()});
    }
    // Raw statements announce nothing: tells the watched queries that rows changed.
    void announce() {
        // Names three tables, whatever was inserted before. A query that watches just expenses,
        // categories or stock adjustments is not told by this call.
        run([](DbSession& s) {
            s.notifyUpdates({{QStringLiteral("sales"), UpdateKind::update},
                             {QStringLiteral("products"), UpdateKind::update},
                             {QStringLiteral("businesses"), UpdateKind::update}});
        });
        settle();
    }
    int64_t sequence = 0;
};
