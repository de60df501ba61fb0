/*
 * Gives each test a business, a signed-in admin, a cashier and two stocked products, then helpers
 * to write sales and show them. `sell` and `openOrder` write through the sales repository and
 * return the sale's id, which `mountDetail` takes to build a screen on the same container. The
 * mount helpers pump until loading ends, so a test can read widgets at once. Other helpers read
 * the tables directly, find visible buttons and dialogs, or measure what a widget painted.
 * Language and direction are set before a screen is mounted.
 */
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <cstdlib>

#include "app/backoffice/backoffice_screen_fixture.h"
#include "core/config/app_config.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/sync/sync_service_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/restaurant/presentation/add_order_items_screen.h"
#include "features/sales/presentation/history/clear_balance_dialog.h"
#include "features/sales/presentation/history/sale_detail_screen.h"
#include "features/sales/presentation/history/sales_list_screen.h"
#include "features/sales/presentation/history/sales_timeline_model.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "l10n/app_localizations_scope.h"
#include "shared/busy_button.h"
#include "shared/management_page.h"
#include "support/counting_sync_engine.h"
#include "support/ui/label_side.h"

// Sales made through the app's own sale engine on a real database file, and the history
// screens over them.
class SalesHistoryFixture : public BackofficeScreenFixture {
protected:
    void SetUp() override {
        BackofficeScreenFixture::SetUp();
        // The history's refresh asks the sync engine for a pass: never the real one here.
        auto sync = engine;
        // The override comes before anything here reads a provider. The lambda holds its own
        // shared pointer to the same object as `engine`, so a test can inspect the engine the app
        // uses.
        useOverrides({
            syncServiceProvider.overrideWith(
                [sync](Ref&) -> std::shared_ptr<SyncEngine> { return sync; }),
        });
        addBusiness(QStringLiteral("Harbour Café"));
        admin = addStaff("Amina Diallo", StaffRole::admin);
        cashier = addStaff("Carla Ruiz", StaffRole::cashier);
        signIn(admin);
        // Prices are in minor units: 250 here is the 2.5 that tests pass as a cart line's unit
        // price.
        tea = addProduct(QStringLiteral("Green tea"), 250, 20);
        cake = addProduct(QStringLiteral("Carrot cake"), 400, 10);
        keepBusinessAlive();
    }
    void TearDown() override {
        // Dropped first, so the listener is gone before the base class starts its own teardown.
        keepBusiness = {};
        BackofficeScreenFixture::TearDown();
    }
    // The shell keeps the current business watched; the screens only read it.
    void keepBusinessAlive() {
        // The callback is empty because only the subscription matters. It is stored in a member
        // since a local one would end with this function.
        keepBusiness = container->listen(
            effectiveBusinessProvider,
            [](const std::optional<BusinessEntity>*, const std::optional<BusinessEntity>&) {});
        EXPECT_TRUE(
            pumpUntil([this] { return container->read(effectiveBusinessProvider).has_value(); }));
        settle();
    }

    std::shared_ptr<CountingSyncEngine> engine = std::make_shared<CountingSyncEngine>();
    // The restaurant's add-items screen, as the shell hands it to the detail.
    SaleDetailScreens detailScreens{[](QWidget* from, ProviderContainer& c, const BusinessEntity& b,
                                       const SaleEntity& sale, std::function<void(bool)> closed) {
        openAddOrderItemsScreen(from, c, b, sale, std::move(closed));
    }};

    // Writes the row straight to the table with stock tracking on, and returns the new id for use
    // in cart lines.
    QString addProduct(const QString& name, int64_t priceMinor, int64_t stock) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, stock_qty, "
                            "tracks_stock, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, "
                            "1700000000, 1700000000)"),
             {id, business, name, priceMinor, stock});
        return id;
    }
    void addPaymentMethods(const QStringList& names) {
        int order = 0;
        for (const QString& name : names) {
            // The sort order follows the list: three names get 0, 1 and 2. A second call starts
            // from 0 again.
            exec(QStringLiteral("INSERT INTO payment_methods (id, business_id, name, sort_order) "
                                "VALUES (?, ?, ?, ?)"),
                 {generateUuid(), business, name, int64_t(order++)});
        }
    }
    int64_t stockOf(const QString& productId) {
        return scalar(QStringLiteral("SELECT stock_qty FROM products WHERE id = ?"), {productId});
    }
    // Runs the future to its end and turns a thrown exception into the text a user would see. An
    // empty result means that nothing was thrown.
    template <class T>
    QString failureOf(QFuture<T> future) {
        try {
            await(std::move(future));
        } catch (const std::exception& e) {
            return errorDisplayText(e);
        }
        return {};
    }
    std::shared_ptr<SalesRepository> sales() { return container->read(salesRepositoryProvider); }

    // A closed sale paid in cash, or on credit with `paid` paid now.
    QString sell(std::vector<CartLine> lines, std::optional<double> creditPaid = std::nullopt,
                 std::optional<QString> userId = std::nullopt) {
        // Two teas at 2.5 and one cake at 4.0 give 9.0.
        double total = 0;
        for (const CartLine& line : lines) total += line.unitPrice * double(line.quantity);
        // Credit depends on whether an amount was given, not on its size: passing 0.0 makes a
        // credit sale with nothing paid yet.
        const bool credit = creditPaid.has_value();
        std::vector<SalePaymentSplitInput> payments{{QStringLiteral("Cash"), total}};
        return await(sales()->completeSale({
            .businessId = business,
            .lines = lines,
            .payments = payments,
            .paidAmount = credit ? *creditPaid : total,
            .saleType = credit ? SaleType::credit : SaleType::cash,
            .userId = userId ? userId : std::optional<QString>(admin.id),
        }));
    }
    // No payment is passed, so the order stays open with its balance due. Every order made here
    // sits at the same table.
    QString openOrder(std::vector<CartLine> lines) {
        return await(sales()->createOpenOrder({
            .businessId = business,
            .lines = lines,
            .tableName = QStringLiteral("Table 4"),
            .tableNumber = 4,
            .userId = admin.id,
        }));
    }
    QString saleNumberOf(const QString& saleId) {
        return text(QStringLiteral("SELECT sale_number FROM sales WHERE id = ?"), {saleId});
    }

    SalesListScreen* mountList(int width = 1280, int height = 800) {
        auto* screen = mount(new SalesListScreen(*container), width, height);
        // A non-fatal check, because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(pumpUntil([screen] { return !screen->isLoading(); }));
        settle();
        return screen;
    }
    // Only the width varies, as tests use it to choose between layouts. A sale that fails to load
    // also ends the wait.
    SaleDetailScreen* mountDetail(const QString& saleId, int width = 1280) {
        auto* screen =
            mount(new SaleDetailScreen(*container, saleId, nullptr, detailScreens), width, 860);
        EXPECT_TRUE(pumpUntil([screen] { return !screen->isLoading(); }));
        settle();
        return screen;
    }
    // The page pushed over the window last, when it is a sale detail.
    SaleDetailScreen* pushedDetail() {
        SaleDetailScreen* found = nullptr;
        // Each match replaces the one before, so the last in `findChildren` order is kept. With no
        // match the result is null.
        for (auto* detail : window->findChildren<SaleDetailScreen*>()) found = detail;
        if (found) {
            EXPECT_TRUE(pumpUntil([found] { return !found->isLoading(); }));
        }
        settle();
        return found;
    }
    // Call it after the step that starts a load: a screen that is not loading passes at once.
    void waitLoaded(SaleDetailScreen* screen) {
        EXPECT_TRUE(pumpUntil([screen] { return !screen->isLoading(); }));
        settle();
    }
    template <class B = QPushButton>
    static B* button(QWidget* root, const QString& name) {
        for (auto* b : root->findChildren<B*>(name)) {
            // Visibility is judged relative to `root`, so a button counts even if the root itself
            // is not shown. Hidden buttons of the same name are skipped.
            if (b->isVisibleTo(root)) return b;
        }
        return nullptr;
    }
    QDialog* topDialog(const QString& objectName) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Checking visibility skips a closed dialog that has not been deleted yet.
            if (w->objectName() == objectName && w->isVisible()) return qobject_cast<QDialog*>(w);
        }
        return nullptr;
    }

    static Qt::Alignment sideOf(const QLabel* label) { return labelTextSide(label); }
    // The share of a widget's pixels within a few steps of `colour`.
    static double shareOfColour(QWidget* widget, const QColor& colour) {
        const QImage image = widget->grab().toImage();
        int near = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The three channel differences are added up and must stay below 24: 10 + 8 + 5 =
                // 23 counts as near, 8 + 8 + 8 = 24 does not. Alpha is ignored.
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <
                    24)
                    ++near;
            }
        }
        // A widget with no area grabs a null image, which gives 0.0 instead of a division by zero.
        // Otherwise the share runs from 0 to 1.
        return image.isNull() ? 0.0 : double(near) / (image.width() * image.height());
    }
    void inArabic() {
        new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
        // Child widgets inherit the window's direction unless they set their own.
        window->setLayoutDirection(Qt::RightToLeft);
    }

    ProviderSubscription keepBusiness;
    StaffEntity admin;
    StaffEntity cashier;
    // This and `cake` hold product ids, not names.
    QString tea;
    QString cake;
};
