/*
 * Checks how a stored sale becomes a receipt sheet, with no database: a fake loader hands over a
 * prepared sale, nothing, or an error, and showSavedSaleReceipt opens the sheet or ends its
 * future. Tests change the loader before the call, since it answers with whatever it holds at that
 * moment. The outcome is read from the rows on the sheet and from the returned future.
 */
#include "features/sales/presentation/saved_sale_receipt.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "features/sales/presentation/sale_receipt_sheet.h"
#include "print_env_fixture.h"
#include "support/future_waits.h"
#include "support/ui/receipt_sheet_rows.h"

namespace {

// The stored sale as the loader's one job hands it over.
struct FakeSaleLoader : StoredSaleLoader {
    // Left empty, it stands for a sale that was not found.
    std::optional<StoredSale> stored;
    std::exception_ptr error;  // the read fails with it when set
    QStringList calls;

    // Both answers are futures already finished, so no thread is involved. The error is looked at
    // first and wins over a stored sale. Each call is noted as business and sale, such as b1/s1.
    QFuture<std::optional<StoredSale>> loadStoredSale(QString businessId, QString id) override {
        calls << businessId + "/" + id;
        if (error) return QtFuture::makeExceptionalFuture<std::optional<StoredSale>>(error);
        return QtFuture::makeReadyFuture(stored);
    }
};

class SavedSaleReceipt : public PrintEnvFixture {
protected:
    void SetUp() override {
        PrintEnvFixture::SetUp();
        business.id = "b1";
        business.name = "Corner Shop";
        business.currency = "USD";
        SaleEntity s;
        s.id = "s1";
        s.saleNumber = "TM-T1-00007";
        s.businessId = "b1";
        // Blanks and capitals are there on purpose: the sheet must still show this as Cash.
        s.paymentMethod = " CASH ";
        s.createdAt = QDateTime(QDate(2025, 3, 7), QTime(9, 5));
        s.userId = "u1";
        // Differs from the sum of the lines, 2.00 + 3.00 + 4.00 + 2.50 + 1.00 = 12.50, so a total
        // taken from this field would be noticed.
        s.paidAmount = 9.5;
        StoredSale stored;
        stored.sale = s;
        stored.items = {item("p1", 1, 2.0, 2.0), item("p2", 2, 1.5, 3.0), item("p1", 2, 2.0, 4.0),
                        item("p1", 1, 2.5, 2.5), item("p9", 1, 1.0, 1.0)};
        // p9 has no name here, so its line must fall back to its id.
        stored.productNames = {{"p1", "Tea"}, {"p2", "Scone"}};
        stored.cashier = "Dana";
        loader.stored = stored;
    }
    static SaleItemEntity item(const QString& product, int64_t quantity, double price,
                               double total) {
        SaleItemEntity i;
        i.productId = product;
        i.quantity = quantity;
        i.price = price;
        i.total = total;
        return i;
    }
    // Returns without waiting, for the tests that expect no sheet.
    QFuture<void> show() {
        return showSavedSaleReceipt(business, &window, container, loader, "s1");
    }
    SaleReceiptSheet* sheet() { return window.findChild<SaleReceiptSheet*>("receiptSheet"); }
    QFuture<void> showAndWaitForSheet() {
        QFuture<void> f = show();
        // An ended future stops the wait too, so a failure shows at once and not only when time
        // runs out.
        EXPECT_TRUE(pumpUntil([&] { return sheet() || f.isFinished(); }));
        return f;
    }
    QStringList itemRows() { return receiptItemRows(sheet()); }
    QStringList paymentRows() { return receiptPaymentRows(sheet()); }
    BusinessEntity business;
    FakeSaleLoader loader;
};

TEST_F(SavedSaleReceipt, GroupsItemsNamesProductsAndShowsTheSheet) {
    QFuture<void> f = showAndWaitForSheet();
    ASSERT_NE(sheet(), nullptr);
    // The first and third lines share product and price: 1 + 2 gives 3 and 2.00 + 4.00 gives 6.00.
    // The tea at 2.50 stays apart, and the order is that of first appearance.
    EXPECT_EQ(itemRows(),
              (QStringList{"Tea | 3 × $2.00 | $6.00", "Scone | 2 × $1.50 | $3.00",
                           "Tea | 1 × $2.50 | $2.50", "Product #p9 | 1 × $1.00 | $1.00"}));
    EXPECT_EQ(sheet()->findChild<QLabel*>("previewCashier")->text(), "Cashier · Dana");
    EXPECT_EQ(sheet()->findChild<QLabel*>("receiptSheetTotal")->text(),
              "$12.50");                                   // from the lines
    EXPECT_EQ(paymentRows(), QStringList{"Cash $12.50"});  // no splits: the summary, localized
    EXPECT_EQ(loader.calls, QStringList{"b1/s1"}) << "one read for the whole receipt";
    EXPECT_FALSE(f.isFinished());
    QTest::mouseClick(sheet()->findChild<QPushButton*>("doneButton"), Qt::LeftButton);
    ASSERT_TRUE(finishes(f));
    EXPECT_NO_THROW(f.waitForFinished());
}

TEST_F(SavedSaleReceipt, SplitsAreLocalizedOnlyWhenTheyNameAKnownMethod) {
    // " card " is a known method once trimmed. "Voucher + Cash" only contains one, so it must stay
    // as it was stored.
    loader.stored->splits = {{"1", " card ", 5}, {"2", "Credit", 2}, {"3", "Voucher + Cash", 5.5}};
    loader.stored->cashier.reset();  // no longer active: no cashier line
    showAndWaitForSheet();
    ASSERT_NE(sheet(), nullptr);
    // With splits present, the sale's own payment method gives no row.
    EXPECT_EQ(paymentRows(), (QStringList{"Card $5.00", "Credit $2.00", "Voucher + Cash $5.50"}));
    EXPECT_EQ(sheet()->findChild<QLabel*>("previewCashier"), nullptr);
}

TEST_F(SavedSaleReceipt, AMissingSaleFailsWithSaleNotFound) {
    loader.stored.reset();
    QFuture<void> f = show();
    EXPECT_EQ(failureOf(f), "Bad state: Sale not found");
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(SavedSaleReceipt, DatabaseErrorsReachTheCallerUnchanged) {
    // The caller must get this very message back, not the one for a missing sale.
    loader.error = std::make_exception_ptr(StateError("disk went away"));
    QFuture<void> f = show();
    EXPECT_EQ(failureOf(f), "Bad state: disk went away");
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(SavedSaleReceipt, AViewGoneBeforeTheSaleIsReadEndsTheFutureWithoutASheet) {
    // A child of the window, but owned here: deleting it takes it off its parent's list, so the
    // window does not delete it again.
    auto view = std::make_unique<QWidget>(&window);
    QFuture<void> f = showSavedSaleReceipt(business, view.get(), container, loader, "s1");
    // The loaded sale is ready, but no events have been handled since the call, so whatever was
    // queued finds the view gone.
    view.reset();
    // An empty text means no failure: a view that has gone is an ordinary end, not an error.
    EXPECT_EQ(failureOf(f), "");
    EXPECT_EQ(sheet(), nullptr);
}

}  // namespace
