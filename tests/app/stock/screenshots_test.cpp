// Pictures of the stock screens for a person to look at; they assert nothing. Written only
// when TALLYMAR_SCREENSHOT_DIR names a folder.
#include "features/inventory/presentation/product_stock_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_screen.h"
#include "stock_fixture.h"

namespace {

// Fills the fixture's database with three products and a few stock moves, so that the screens have
// rows to draw, and saves what a mounted widget looks like as a picture in the folder.
class StockScreenshots : public StockScreenFixture {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        // GTEST_SKIP returns from SetUp at once, so neither the fixture's own set-up nor the test
        // body runs without a folder.
        if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR not set";
        StockScreenFixture::SetUp();
        QDir().mkpath(folder);
        addBusiness(QStringLiteral("Harbour Café"));
        const StaffEntity admin = addStaff("Amina Diallo", StaffRole::admin);
        signIn(admin);
        milk = addProduct("Milk", 24);
        const QString beans = addProduct("Coffee beans", 6);
        addProduct("Oat milk", 0);
        const QDateTime now = QDateTime::currentDateTime();
        // The moves lie ten minutes apart, which gives the histories a definite order. The last
        // two name no staff member, unlike the first two.
        addMove(milk, 12, "purchase", now.addSecs(-600), admin.id, QStringLiteral("Friday crate"));
        addMove(milk, -2, "damaged", now.addSecs(-1200), admin.id);
        addMove(beans, -1, "pos_sale", now.addSecs(-1800));
        addMove(beans, 7, "initial_stock", now.addSecs(-2400));
    }
    void save(QWidget* widget, const QString& name) {
        // Runs the event loop for a moment, so that pending loading and layout can finish before
        // the picture is taken.
        QTest::qWait(100);
        widget->grab().save(QDir(folder).filePath(name));
    }
    QString folder;
    QString milk;
};

TEST_F(StockScreenshots, AdjustmentAndHistories) {
    for (int width : {1280, 700}) {
        // Each screen is deleted before the next one is mounted, so only one is alive at a time.
        auto* form = mount(new StockAdjustmentScreen(*container, milk), width);
        save(form, QStringLiteral("stock_adjustment_%1.png").arg(width));
        delete form;
        auto* history = mount(new StockAdjustmentHistoryScreen(*container), width);
        save(history, QStringLiteral("stock_adjustment_history_%1.png").arg(width));
        delete history;
        ProductEntity product;
        product.id = milk;
        product.businessId = business;
        product.name = QStringLiteral("Milk");
        auto* productHistory = mount(new ProductStockHistoryScreen(*container, product), width);
        save(productHistory, QStringLiteral("product_stock_history_%1.png").arg(width));
        delete productHistory;
    }
}

}  // namespace
