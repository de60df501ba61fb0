/*
 * Builds one fixed receipt by passing a hand-made business, two lines and the English captions
 * through ReceiptFormatter::fromSale.
 */
#include "support/sample_receipts.h"

#include "features/sales/domain/receipt_formatter.h"

ReceiptLabels englishReceiptLabels() {
    // Captions are matched by position, so their order must follow that of the fields in
    // ReceiptLabels.
    return {"Sale #",
            "Cashier",
            "Subtotal",
            "Discount",
            "Service charge",
            "Tax",
            "Total",
            "Paid",
            "Balance Due",
            "Payment",
            "Refunded",
            "Thank you",
            "Powered by Tallymar"};
}

ReceiptData sampleReceipt() {
    BusinessEntity b;
    b.id = "b1";
    b.name = "Corner Shop";
    b.address = "12 Market Street\n\n  Springfield  ";
    b.phone = " 555-0100 ";
    b.currency = "usd";
    // The line totals, 3.0 and 4.25, add up to the 7.25 passed below.
    const QList<ReceiptLine> lines = {{"Tea", 2, 1.5, 3.0}, {"Sandwich", 1, 4.25, 4.25}};
    return ReceiptFormatter::fromSale(b, "tm-t1-00042", QDateTime(QDate(2025, 3, 7), QTime(9, 5)),
                                      englishReceiptLabels(), lines, std::nullopt, "Cash",
                                      QString("Dana"), 7.25, 0, 0, 0, 0);
}
