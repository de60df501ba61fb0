#include "features/sales/presentation/saved_sale_receipt.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "features/sales/presentation/sale_receipt_sheet.h"
#include "print_env_fixture.h"

namespace {

struct FakeSaleSource : SavedSaleSource {
    std::optional<SavedSaleRecord> sale;
    QList<SavedSaleItem> items;
    QList<SavedSalePayment> splits;
    QMap<QString, QString> products;
    QMap<QString, QString> staff;
    QStringList calls;

    QFuture<std::optional<SavedSaleRecord>> getSaleById(const QString& id) override {
        calls << "sale:" + id;
        return QtFuture::makeReadyFuture(sale);
    }
    QFuture<QList<SavedSaleItem>> getItemsForSale(const QString&) override {
        calls << "items";
        return QtFuture::makeReadyFuture(items);
    }
    QFuture<QList<SavedSalePayment>> getPaymentSplitsForSale(const QString&) override {
        calls << "splits";
        return QtFuture::makeReadyFuture(splits);
    }
    QFuture<std::optional<QString>> getProductName(const QString& id) override {
        calls << "product:" + id;
        return QtFuture::makeReadyFuture(
            products.contains(id) ? std::optional<QString>(products[id]) : std::nullopt);
    }
    QFuture<std::optional<QString>> getActiveStaffDisplayName(const QString& id) override {
        calls << "staff:" + id;
        return QtFuture::makeReadyFuture(staff.contains(id) ? std::optional<QString>(staff[id])
                                                            : std::nullopt);
    }
};

class SavedSaleReceipt : public PrintEnvFixture {
protected:
    void SetUp() override {
        PrintEnvFixture::SetUp();
        business.id = "b1";
        business.name = "Corner Shop";
        business.currency = "USD";
        SavedSaleRecord s;
        s.id = "s1";
        s.saleNumber = "TM-T1-00007";
        s.businessId = "b1";
        s.paymentMethod = " CASH ";
        s.createdAt = QDateTime(QDate(2025, 3, 7), QTime(9, 5));
        s.userId = "u1";
        s.paidAmount = 9.5;
        source.sale = s;
        source.items = {{"p1", 1, 2.0, 2.0},
                        {"p2", 2, 1.5, 3.0},
                        {"p1", 2, 2.0, 4.0},
                        {"p1", 1, 2.5, 2.5},
                        {"p9", 1, 1.0, 1.0}};
        source.products = {{"p1", "Tea"}, {"p2", "Scone"}};
        source.staff = {{"u1", "Dana"}};
    }
    SaleReceiptSheet* sheet() { return window.findChild<SaleReceiptSheet*>("receiptSheet"); }
    QFuture<void> showAndWaitForSheet() {
        QFuture<void> f = showSavedSaleReceipt(business, &window, source, "s1");
        while (!sheet() && !f.isFinished()) QCoreApplication::processEvents();
        return f;
    }
    QStringList itemRows() {
        QStringList out;
        for (QWidget* row : sheet()->findChildren<QWidget*>("previewItemRow")) {
            QStringList parts;
            for (QLabel* l : row->findChildren<QLabel*>()) parts << l->text();
            out << parts.join(" | ");
        }
        return out;
    }
    QStringList paymentRows() {
        QStringList out;
        for (QWidget* row : sheet()->findChildren<QWidget*>("previewPaymentRow"))
            out << row->findChild<QLabel*>("method")->text() + " " +
                       row->findChild<QLabel*>("amount")->text();
        return out;
    }
    BusinessEntity business;
    FakeSaleSource source;
};

TEST_F(SavedSaleReceipt, GroupsItemsNamesProductsAndShowsTheSheet) {
    QFuture<void> f = showAndWaitForSheet();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(itemRows(),
              (QStringList{"Tea | 3 × $2.00 | $6.00", "Scone | 2 × $1.50 | $3.00",
                           "Tea | 1 × $2.50 | $2.50", "Product #p9 | 1 × $1.00 | $1.00"}));
    EXPECT_EQ(sheet()->findChild<QLabel*>("previewCashier")->text(), "Cashier · Dana");
    EXPECT_EQ(sheet()->findChild<QLabel*>("receiptSheetTotal")->text(),
              "$12.50");                                   // from the lines
    EXPECT_EQ(paymentRows(), QStringList{"Cash $12.50"});  // no splits: the summary, localized
    EXPECT_EQ(source.calls, (QStringList{"sale:s1", "items", "splits", "product:p1", "product:p2",
                                         "product:p9", "staff:u1"}));
    EXPECT_FALSE(f.isFinished());
    QTest::mouseClick(sheet()->findChild<QPushButton*>("doneButton"), Qt::LeftButton);
    waitFor(f);
    EXPECT_NO_THROW(f.waitForFinished());
}

TEST_F(SavedSaleReceipt, SplitsAreLocalizedOnlyWhenTheyNameAKnownMethod) {
    source.splits = {{" card ", 5}, {"Credit", 2}, {"Voucher + Cash", 5.5}};
    source.staff.clear();  // no longer active: no cashier line
    showAndWaitForSheet();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(paymentRows(), (QStringList{"Card $5.00", "Credit $2.00", "Voucher + Cash $5.50"}));
    EXPECT_EQ(sheet()->findChild<QLabel*>("previewCashier"), nullptr);
}

TEST_F(SavedSaleReceipt, MissingOrForeignSaleFailsWithSaleNotFound) {
    for (int i = 0; i < 2; ++i) {
        if (i == 0)
            source.sale->businessId = "other";
        else
            source.sale.reset();
        QFuture<void> f = showSavedSaleReceipt(business, &window, source, "s1");
        EXPECT_EQ(failureText(f), "Bad state: Sale not found");
        EXPECT_EQ(sheet(), nullptr);
    }
}

}  // namespace
