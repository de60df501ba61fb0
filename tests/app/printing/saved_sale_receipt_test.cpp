#include "features/sales/presentation/saved_sale_receipt.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "features/sales/presentation/sale_receipt_sheet.h"
#include "print_env_fixture.h"
#include "receipt_sheet_rows.h"

namespace {

struct FakeSaleSource : SavedSaleSource {
    std::optional<SaleEntity> sale;
    std::vector<SaleItemEntity> items;
    std::vector<SalePaymentSplitEntity> splits;
    QMap<QString, QString> products;
    QMap<QString, QString> staff;
    std::exception_ptr splitsError;  // the payment lines' read fails with it when set
    QStringList calls;

    QFuture<std::optional<SaleEntity>> getSaleById(const QString& id) override {
        calls << "sale:" + id;
        return QtFuture::makeReadyFuture(sale);
    }
    QFuture<std::vector<SaleItemEntity>> getItemsForSale(const QString&) override {
        calls << "items";
        return QtFuture::makeReadyFuture(items);
    }
    QFuture<std::vector<SalePaymentSplitEntity>> getPaymentSplitsForSale(const QString&) override {
        calls << "splits";
        if (splitsError)
            return QtFuture::makeExceptionalFuture<std::vector<SalePaymentSplitEntity>>(
                splitsError);
        return QtFuture::makeReadyFuture(splits);
    }
    QFuture<std::optional<ProductEntity>> getProductById(const QString& id) override {
        calls << "product:" + id;
        std::optional<ProductEntity> product;
        if (products.contains(id)) {
            product.emplace();
            product->id = id;
            product->name = products[id];
        }
        return QtFuture::makeReadyFuture(product);
    }
    QFuture<std::optional<StaffEntity>> getStaffById(const QString& id) override {
        calls << "staff:" + id;
        std::optional<StaffEntity> member;
        if (staff.contains(id)) {
            member.emplace();
            member->id = id;
            member->displayName = staff[id];
        }
        return QtFuture::makeReadyFuture(member);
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
        s.paymentMethod = " CASH ";
        s.createdAt = QDateTime(QDate(2025, 3, 7), QTime(9, 5));
        s.userId = "u1";
        s.paidAmount = 9.5;
        source.sale = s;
        source.items = {item("p1", 1, 2.0, 2.0), item("p2", 2, 1.5, 3.0), item("p1", 2, 2.0, 4.0),
                        item("p1", 1, 2.5, 2.5), item("p9", 1, 1.0, 1.0)};
        source.products = {{"p1", "Tea"}, {"p2", "Scone"}};
        source.staff = {{"u1", "Dana"}};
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
    QFuture<void> show() {
        return showSavedSaleReceipt(business, &window, source, "s1", AppConfig::current());
    }
    SaleReceiptSheet* sheet() { return window.findChild<SaleReceiptSheet*>("receiptSheet"); }
    QFuture<void> showAndWaitForSheet() {
        QFuture<void> f = show();
        while (!sheet() && !f.isFinished()) QCoreApplication::processEvents();
        return f;
    }
    QStringList itemRows() { return receiptItemRows(sheet()); }
    QStringList paymentRows() { return receiptPaymentRows(sheet()); }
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
    source.splits = {{"1", " card ", 5}, {"2", "Credit", 2}, {"3", "Voucher + Cash", 5.5}};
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
        QFuture<void> f = show();
        EXPECT_EQ(failureText(f), "Bad state: Sale not found");
        EXPECT_EQ(sheet(), nullptr);
    }
}

TEST_F(SavedSaleReceipt, RepositoryErrorsReachTheCallerUnchanged) {
    source.splitsError = std::make_exception_ptr(StateError("disk went away"));
    QFuture<void> f = show();
    EXPECT_EQ(failureText(f), "Bad state: disk went away");
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(source.calls, (QStringList{"sale:s1", "items", "splits"}));
}

}  // namespace
