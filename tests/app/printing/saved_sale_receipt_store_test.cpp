/*
 * Runs the receipt of a saved sale over a real SQLite file: repositories write the sale,
 * showSavedSaleReceipt reads it back by its id, and the rows on the sheet are compared with what
 * was stored. SetUp builds the business, products, cashier and sale in that order, as each needs
 * ids from those before it. The tests then open the sheet through show(), which waits until there
 * is either a sheet or an ended future. The fixture and the provider container share one database,
 * which may be closed only after everyone else has let go of it.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/database/app_database.h"
#include "core/providers/database_provider.h"
#include "features/business/providers/business_repository_provider.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "features/sales/presentation/saved_sale_receipt.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "print_env_fixture.h"
#include "support/future_waits.h"
#include "support/print_qstring.h"
#include "support/ui/receipt_sheet_rows.h"

namespace {

// A real database file beside the preferences, the app's repositories over it, and a sale
// that grew as an open order: tea at 2.00 in two rounds and once more after a price change,
// a scone, paid partly by cash and partly by card.
class SavedSaleReceiptStore : public PrintEnvFixture {
protected:
    void SetUp() override {
        PrintEnvFixture::SetUp();
        // Needs the temporary folder and the preferences, so it follows the base set-up.
        db = std::make_shared<AppDatabase>(tmp.file("tallymar.db.sqlite"), prefs);
        // The override captures a copy of the pointer, not the fixture. The container therefore
        // counts as a holder of its own, which TearDown relies on.
        auto shared = db;
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            databaseProvider.overrideWith([shared](Ref&) { return shared; }), printOverride(),
            prefsOverride()});
        business = addBusiness("Corner Shop");
        tea = addProduct("Tea", 2.0);
        scone = addProduct("Scone", 1.5);
        cashier = await(app->read(staffRepositoryProvider)
                            ->create(business.id, "Dana", "4321", StaffRole::cashier));
        auto sales = app->read(salesRepositoryProvider);
        saleId =
            await(sales->createOpenOrder({.businessId = business.id,
                                          .lines = {{tea, "Tea", 2.0, 1}, {scone, "Scone", 1.5, 1}},
                                          .userId = cashier.id}));
        // The same price as the first round, so the receipt can join the two: 1 + 2 gives 3 ×
        // $2.00.
        await(sales->addItemsToOpenOrder(false, business.id, {{tea, "Tea", 2.0, 2}}, saleId,
                                         cashier.id));
        // The price comes with the line; the product itself still stands at 2.0. This tea must
        // stay a row of its own.
        await(sales->addItemsToOpenOrder(false, business.id, {{tea, "Tea", 2.5, 1}}, saleId,
                                         cashier.id));
        // The two payments cover the sale exactly: 2.00 + 1.50 + 4.00 + 2.50 is 10.00, as is 6.00
        // + 4.00. The lower-case "cash" is expected as Cash on the sheet.
        await(sales->closeOpenOrder(business.id, {{"cash", 6.0}, {"Card", 4.0}}, saleId));
    }
    void TearDown() override {
        // The container goes first, because the count below cannot fall to 1 while its override
        // holds a copy. The base is torn down last, since the database file lies in its temporary
        // folder.
        app.reset();
        // Queued work may still hold the database; it is let go on this thread.
        EXPECT_TRUE(pumpUntil([this] { return db.use_count() == 1; }));
        db->close();
        PrintEnvFixture::TearDown();
    }

    // create() gives back the id, which is put into the returned copy because later calls refer to
    // business.id.
    BusinessEntity addBusiness(const QString& name) {
        BusinessEntity b;
        b.name = name;
        b.currency = "USD";
        b.createdAt = QDateTime::currentDateTime();
        b.id = await(app->read(businessRepositoryProvider)->create(b));
        return b;
    }
    // Uses the fixture's business, which must therefore be set already. A stock of 20 leaves room
    // for the four teas sold.
    QString addProduct(const QString& name, double price) {
        ProductEntity p;
        p.businessId = business.id;
        p.name = name;
        p.price = price;
        p.stockQty = 20;
        p.createdAt = p.updatedAt = QDateTime::currentDateTime();
        return await(app->read(productRepositoryProvider)->create(p));
    }
    // Products are never deleted by the app; a row gone from an older or synced file is
    // what this stands for.
    void dropProduct(const QString& id) {
        await(db->run([id](DbSession& s) {
            s.execute("PRAGMA foreign_keys = OFF");
            s.execute("DELETE FROM products WHERE id = ?", {id});
            s.execute("PRAGMA foreign_keys = ON");
        }));
    }

    QWidget* sheet() { return window.findChild<QWidget*>("receiptSheet"); }
    // Also stops when the future ends, because a failed read brings no sheet to wait for. Callers
    // look at sheet() to learn which it was.
    QFuture<void> show(const BusinessEntity& of) {
        QFuture<void> f = showSavedSaleReceipt(of, &window, *app, saleId);
        EXPECT_TRUE(pumpUntil([&] { return sheet() || f.isFinished(); }));
        return f;
    }
    QStringList itemRows() { return receiptItemRows(sheet()); }
    QStringList paymentRows() { return receiptPaymentRows(sheet()); }
    // An empty string means that the receipt has no cashier line.
    QString cashierLine() {
        QLabel* label = sheet()->findChild<QLabel*>("previewCashier");
        return label ? label->text() : QString();
    }

    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<ProviderContainer> app;
    BusinessEntity business;
    QString tea, scone, saleId;
    StaffEntity cashier;
};

TEST_F(SavedSaleReceiptStore, RebuildsTheStoredSaleWithItsSplitsAndCashier) {
    QFuture<void> f = show(business);
    ASSERT_NE(sheet(), nullptr);
    // Lines with the same product and price are joined in the place of the first one, so the
    // second round of tea moves up before the scone.
    EXPECT_EQ(itemRows(), (QStringList{"Tea | 3 × $2.00 | $6.00", "Scone | 1 × $1.50 | $1.50",
                                       "Tea | 1 × $2.50 | $2.50"}));
    // The lines come in the order of their ids, whatever order they were entered in.
    QStringList splits;
    for (const SalePaymentSplitEntity& split :
         await(app->read(salesRepositoryProvider)->getPaymentSplitsForSale(saleId)))
        splits << (split.methodName == "cash" ? "Cash $6.00" : split.methodName + " $4.00");
    // Without this, two empty lists would pass the comparison below.
    EXPECT_EQ(splits.size(), 2);
    EXPECT_EQ(paymentRows(), splits);
    EXPECT_EQ(cashierLine(), "Cashier · Dana");
    // The future lasts as long as the sheet is open and ends without a failure after Done.
    EXPECT_FALSE(f.isFinished());
    QTest::mouseClick(sheet()->findChild<QPushButton*>("doneButton"), Qt::LeftButton);
    EXPECT_EQ(failureOf(f), "");
}

TEST_F(SavedSaleReceiptStore, GoneProductInactiveCashierAndAnotherBusiness) {
    struct Case {
        const char* name;
        std::function<void()> change;
        QString failure;
        QStringList rows;
        QString cashier;
    };
    // The changes add up: each case keeps what the ones before it did to the file.
    const QString gone = "Product #" + scone;
    const std::vector<Case> cases = {
        {"another business",
         [&] { business = addBusiness("Other Shop"); },
         "Bad state: Sale not found",
         {},
         {}},
        {"product gone",
         [&] { dropProduct(scone); },
         "",
         {"Tea | 3 × $2.00 | $6.00", gone + " | 1 × $1.50 | $1.50", "Tea | 1 × $2.50 | $2.50"},
         "Cashier · Dana"},
        {"cashier inactive",
         [&] {
             // The sale still holds the cashier's id, yet the name is no longer shown once the
             // cashier is inactive.
             await(app->read(staffRepositoryProvider)->setActive(business.id, false, cashier.id));
         },
         "",
         {"Tea | 3 × $2.00 | $6.00", gone + " | 1 × $1.50 | $1.50", "Tea | 1 × $2.50 | $2.50"},
         ""},
    };
    const BusinessEntity own = business;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the switch to another business made by the first case; what the cases did to the
        // file stays.
        business = own;
        c.change();
        QFuture<void> f = show(business);
        // The sale exists, but asked for under another business it counts as not found, and no
        // sheet may appear.
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(failureOf(f), c.failure);
            EXPECT_EQ(sheet(), nullptr);
            continue;
        }
        ASSERT_NE(sheet(), nullptr);
        EXPECT_EQ(itemRows(), c.rows);
        EXPECT_EQ(cashierLine(), c.cashier);
        QTest::mouseClick(sheet()->findChild<QPushButton*>("doneButton"), Qt::LeftButton);
        EXPECT_EQ(failureOf(f), "");
        // The next show() looks for a sheet by name and would be content with this one if it were
        // still there.
        EXPECT_TRUE(pumpUntil([&] { return sheet() == nullptr; }));
    }
}

}  // namespace
