/*
 * Checks that a receipt's subtotal and total are derived from its lines and adjustments, while
 * other inputs pass through as given. The tests go through one helper that fills in a fixed
 * business and sale.
 */
#include "features/sales/domain/receipt_formatter.h"

#include <gtest/gtest.h>

#include "core/utils/receipt_data.h"

namespace {

// Turns a line total into a line of quantity 1, so the totals passed in decide the subtotal.
ReceiptData build(QList<double> lineTotals, double discount, double service, double tax,
                  std::optional<QDateTime> refundedAt = std::nullopt) {
    BusinessEntity business;
    business.name = "Corner Shop";
    business.currency = "USD";
    QList<ReceiptLine> lines;
    for (double t : lineTotals) lines.append({"Item", 1, t, t});
    return ReceiptFormatter::fromSale(business, "TM-T1-00001", QDateTime::currentDateTime(), {},
                                      lines, std::nullopt, "Cash", std::nullopt, 0, 0, discount,
                                      service, tax, refundedAt);
}

TEST(ReceiptFormatter, SumsLinesAndAdjustmentsInMinorUnits) {
    struct Case {
        QList<double> lines;
        double discount, service, tax, subtotal, total;
    };
    // Total is subtotal - discount + service + tax: 3.30 - 0.30 + 0.15 + 0.05 = 3.20. Halves round
    // away from zero, and a discount above the subtotal gives a negative total.
    const Case cases[] = {
        {{0.10, 0.20}, 0, 0, 0, 0.30, 0.30}, {{0.125}, 0, 0, 0, 0.13, 0.13},
        {{-0.125}, 0, 0, 0, -0.13, -0.13},   {{}, 1.00, 2.50, 0.75, 0, 2.25},
        {{3.00}, 5.00, 0, 0, 3.00, -2.00},   {{1.10, 2.20}, 0.30, 0.15, 0.05, 3.30, 3.20},
    };
    for (const auto& c : cases) {
        const ReceiptData r = build(c.lines, c.discount, c.service, c.tax);
        // Exact comparison works because the sums are made in whole cents: 0.10 + 0.20 added as
        // doubles would not equal 0.30.
        EXPECT_EQ(r.subtotal, c.subtotal);
        EXPECT_EQ(r.total, c.total);
    }
}

TEST(ReceiptFormatter, CarriesTheInputsUnchanged) {
    const QDateTime refunded = QDateTime::fromSecsSinceEpoch(1700000000);
    ReceiptData r = build({1.0}, 0.5, 0.25, 0.125, refunded);
    EXPECT_EQ(r.business.name, "Corner Shop");
    EXPECT_EQ(r.saleNumber, "TM-T1-00001");
    EXPECT_EQ(r.discount, 0.5);
    EXPECT_EQ(r.tax, 0.125);
    EXPECT_EQ(r.paymentMethod, "Cash");
    EXPECT_FALSE(r.payments.has_value());
    ASSERT_TRUE(r.refundedAt.has_value());
    EXPECT_EQ(*r.refundedAt, refunded);
    EXPECT_FALSE(build({}, 0, 0, 0).refundedAt.has_value());
    EXPECT_EQ(r.formatCurrency(1234.5), "$1,234.50");
}

}  // namespace
