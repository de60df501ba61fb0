// Every destination, pushed page and dialog of both flavours, over a small shop, in English,
// Arabic and German, light and dark, at 1280×800, 900×800, the host's smallest window
// (480×600), 1600×800 and back at 1280: no text cut off or left empty, no widget outside
// its parent, no control outside the window, the same geometry after the round trip, and in
// Arabic the first item of each row on the right and back arrows pointing right; painted
// cards are read through their own geometry. Pictures of each go to the folder
// TALLYMAR_SWEEP_SHOTS names, when it names one, for a person to look at; they assert nothing.
#include <QDir>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>
#include <set>

#include "app/sales_history/sales_history_fixture.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/services/camera_frame_source.h"
#include "features/auth/presentation/pin_login_screen.h"
#include "features/business/presentation/onboarding/first_business_onboarding_screen.h"
#include "features/business/presentation/onboarding/onboarding_restore_dialogs.h"
#include "features/business/presentation/recovery_code_dialog.h"
#include "features/categories/presentation/new_category_dialog.h"
#include "features/customers/presentation/customer_form_sheet.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/expenses/presentation/add_edit_expense_dialog.h"
#include "features/inventory/presentation/product_stock_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_screen.h"
#include "features/payments/presentation/payment_method_name_dialog.h"
#include "features/products/presentation/barcode_scanner_screen.h"
#include "features/products/presentation/camera_barcode_scanner.h"
#include "features/products/presentation/product_form_screen.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/history/date_range_dialog.h"
#include "features/sales/presentation/register/amount_input_dialog.h"
#include "features/sales/presentation/register/customer_selection.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/register/restaurant_table_picker_dialog.h"
#include "features/settings/presentation/support_feedback_dialog.h"
#include "features/staff/presentation/upsert_staff_dialog.h"
#include "features/tables/presentation/restaurant_tables_screen.h"
#include "known_faults.h"
#include "l10n/app_localizations_scope.h"
#include "layout_checks.h"
#include "painted_cards.h"
#include "shared/camera_capture_dialog.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "shell/app_shell.h"
#include "shell/role_based_shell.h"
#include "shell/shell_screens.h"
#include "shell/staff_account_menu_button.h"
#include "startup/sync_bootstrap.h"
#include "support/ui/shown_theme.h"
#include "sweep_app_overrides.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// One run of the sweep, filled in as an aggregate in the order language, flavour, theme: {"ar",
// true, false} is the Arabic restaurant in the light theme.
struct Combination {
    const char* language;
    bool restaurant;
    bool dark;
    // The surfaces to sweep, split by '|'; none for all of them. Languages beyond the three
    // of the whole sweep are held to it where their longer words once did not fit.
    const char* only = nullptr;
};

// GoogleTest finds this by its name and signature and prints, for example, "ar restaurant dark"
// beside a failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const Combination& c, std::ostream* os) {
    *os << c.language << (c.restaurant ? " restaurant" : " shop") << (c.dark ? " dark" : " light");
}

// A camera for the camera pages: a dark live view and a grey frame, or the failure of a
// machine without a camera.
class SweepCamera : public CameraFrameSource {
public:
    // The view starts without a parent, so whoever shows it may take it into its own widget tree.
    // Without a working camera there is no view and view() returns null.
    explicit SweepCamera(bool works) : works_(works) {
        if (works_) {
            view_ = new QWidget();
            view_->setObjectName(QStringLiteral("sweepCameraView"));
            view_->setStyleSheet(QStringLiteral("background: #202124;"));
        }
    }
    ~SweepCamera() override {
        // Once a parent has taken the view, that parent deletes it, and deleting it here too would
        // free it twice. If the parent went first, the QPointer is already null. A view that
        // nobody took is deleted here.
        if (view_ != nullptr && view_->parent() == nullptr) delete view_;
    }
    QWidget* view() override { return view_; }
    // The failure is emitted from inside start(), so a page has to connect to failed() before it
    // calls this. With a working camera nothing is emitted.
    void start() override {
        if (!works_) {
            emit failed(QStringLiteral("No camera is available on this device."),
                        QStringLiteral("CameraError: no camera device"));
        }
    }
    void stop() override {}
    // The frame is one even grey, so a barcode decoder finds nothing in it and the scanner page
    // has no code to react to while it is being measured.
    QImage latestFrame() const override {
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::darkGray);
        return frame;
    }

private:
    bool works_;
    QPointer<QWidget> view_;
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// within a suite: {"de", true, false} gives "de_restaurant_light". The surface filter is not part
// of the name. The test body uses the same name for its folder of pictures.
std::string combinationName(const ::testing::TestParamInfo<Combination>& info) {
    return std::string(info.param.language) + (info.param.restaurant ? "_restaurant" : "_shop") +
           (info.param.dark ? "_dark" : "_light");
}

// The names are fixed English, whatever language is being swept, so that a known fault or a
// picture has the same name in each run.
QString tileName(DashboardDestination to) {
    using D = DashboardDestination;
    static const std::map<D, const char*> names = {
        {D::sales, "sales"},
        {D::transactions, "transactions"},
        {D::taxServiceReport, "tax and service report"},
        {D::businessReports, "business reports"},
        {D::expenses, "expenses"},
        {D::products, "products"},
        {D::categories, "categories"},
        {D::restaurantTables, "tables"},
        {D::stockAdjustment, "stock adjustment"},
        {D::stockHistory, "stock history"},
        {D::businessSettings, "business settings"},
        {D::paymentMethods, "payment methods"},
        {D::customers, "customers"},
        {D::staff, "staff"},
        {D::printerSettings, "printer settings"},
        {D::appSettings, "app settings"},
        {D::privacyPolicy, "privacy policy"},
        {D::deleteAccount, "delete account"},
        {D::addBusiness, "add business"},
    };
    const auto it = names.find(to);
    // A destination missing from the table still gets a name, its number in the enum, so its
    // surface is swept all the same.
    return it == names.end() ? QString::number(int(to)) : QString::fromLatin1(it->second);
}

// Holds one shop, one window and the findings of one combination. SetUp() fills the shop and opens
// the window, surfaces() lists what can be opened, sweep() opens one surface, looks at it at each
// size and closes it again, note() merges the findings in seen_, and report() compares them with
// the known faults at the end. GoogleTest makes a new fixture for each combination, so findings do
// not mix.
class ScreenSweep : public SalesHistoryFixture, public ::testing::WithParamInterface<Combination> {
protected:
    // The order matters. The base fixture supplies the container and the shop that the later steps
    // use, and the overrides go in before the seeding reads any provider. The theme is shown
    // before openWindow(), so the widgets are built in the colours they are judged in.
    void SetUp() override {
        SalesHistoryFixture::SetUp();
        keepBusiness = {};
        useOverrides(sweepAppOverrides(GetParam().restaurant));
        keepBusinessAlive();
        seedShop();
        signIn(admin);
        settle();
        showTheme(*container, GetParam().dark ? AppTheme::dark() : AppTheme::light());
        openWindow();
    }
    // The window goes before the base fixture's own tear-down, since the shell in it holds a
    // reference to the container. The layout direction and the theme belong to the whole process,
    // so a dark Arabic run would otherwise leave both to the next test.
    void TearDown() override {
        closeEverything();
        shell_ = nullptr;
        window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        applyAppTheme(AppTheme::light());
        SalesHistoryFixture::TearDown();
    }

    // A small shop with names long and short, Latin and Arabic, and some of everything.
    void seedShop() {
        // Credit sales are allowed so that the shop can have a sale with a balance still open,
        // which the "clear balance" surface needs.
        exec("UPDATE businesses SET address = ?, phone = ?, allow_credit_sales = 1 WHERE id = ?",
             {QStringLiteral("شارع الميناء ١٢، الإسكندرية"), QStringLiteral("+20 3 555 0199"),
              business});
        addPaymentMethods(
            {QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Mobile money")});
        addStaff(QStringLiteral("عبد الرحمن الهاشمي"), StaffRole::manager);
        addStaff(QStringLiteral("Li"), StaffRole::cashier);
        const QString drinks = category(QStringLiteral("Drinks"), QStringLiteral("coffee"));
        const QString bakery = category(QStringLiteral("مخبوزات"), QStringLiteral("cake"));
        const QString brunch =
            category(QStringLiteral("Seasonal breakfast specials and weekend brunch"),
                     QStringLiteral("restaurant"));
        exec("UPDATE products SET category_id = ? WHERE id = ?", {drinks, tea});
        exec("UPDATE products SET category_id = ? WHERE id = ?", {bakery, cake});
        // The product's price is in hundredths: 675 here is the 6.75 this item is sold at further
        // down, as the mint tea's 150 is its 1.5.
        latte =
            addProduct(QStringLiteral("Extra-large iced caramel macchiato with oat milk"), 675, 14);
        exec("UPDATE products SET category_id = ?, sku = 'LAT-XL-OAT' WHERE id = ?",
             {drinks, latte});
        mint = addProduct(QStringLiteral("شاي بالنعناع"), 150, 3);
        exec("UPDATE products SET category_id = ? WHERE id = ?", {drinks, mint});
        // A stock of 0 is below the 1 that the painted card check asks of a product with limited
        // stock, so the sweep can also meet a card in its sold-out state.
        const QString chocolate =
            addProduct(QStringLiteral("كعكة الشوكولاتة الداكنة مع البندق المحمص"), 1250, 0);
        exec("UPDATE products SET category_id = ? WHERE id = ?", {bakery, chocolate});
        // The shortest product name goes with the longest category name, so a card is also seen
        // where the category needs more room than the name.
        const QString pie = addProduct(QStringLiteral("Pie"), 300, 40);
        exec("UPDATE products SET category_id = ? WHERE id = ?", {brunch, pie});
        const QString longCustomer = customer(QStringLiteral("Fatima Al-Zahra Abdul-Rahman"));
        customer(QStringLiteral("أحمد"));
        customer(QStringLiteral("Li"));
        int number = 1;
        // The names are UTF-8 bytes, one of them Arabic, which is why they go through fromUtf8()
        // below. The tables are numbered 1, 2 and 3 in this order.
        for (const char* name : {"T1", "Garden terrace by the fountain", "الشرفة"}) {
            exec(
                "INSERT INTO restaurant_tables (id, business_id, name, table_number, created_at) "
                "VALUES (?, ?, ?, ?, 1700000000)",
                {generateUuid(), business, QString::fromUtf8(name), int64_t(number++)});
        }
        // Times in the history are counted back from now, so the entries are recent on whatever
        // day the test runs: the expenses an hour old, the stock changes two hours and an hour and
        // a half.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const auto& [what, amount] : std::vector<std::pair<QString, int64_t>>{
                 {QStringLiteral("Rent"), 90000}, {QStringLiteral("كهرباء"), 12050}}) {
            exec(
                "INSERT INTO expenses (id, business_id, category, amount, expense_date, "
                "created_at, updated_at, user_id, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {generateUuid(), business, what, amount, now - 3600, now, now, admin.id,
                 QStringLiteral("Paid at the bank on the corner")});
        }
        // Together with the next entry this gives the stock history one change of each sign: +24
        // without a note and -3 with an Arabic one.
        exec(
            "INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
            "reason_code, created_at, user_id) VALUES (?, ?, ?, 24, 'purchase', ?, ?)",
            {generateUuid(), business, tea, now - 7200, admin.id});
        exec(
            "INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
            "reason_code, created_at, user_id, note) VALUES (?, ?, ?, -3, 'damaged', ?, ?, ?)",
            {generateUuid(), business, mint, now - 5400, admin.id,
             QStringLiteral("سقطت على الأرض")});
        // The lines add up to 2 × 2.5 + 6.75 = 11.75, and no second argument is given. This is the
        // sale that the refund surface opens.
        closedSale = sell({{tea, QStringLiteral("Green tea"), 2.5, 2},
                           {latte,
                            QStringLiteral("Extra-large iced caramel macchiato with oat "
                                           "milk"),
                            6.75, 1}});
        // The lines are worth 3 × 1.5 = 4.5 while the second argument is 1.0, less than the total.
        // The sale's id is kept for the credit sale and clear balance surfaces.
        creditSale = sell({{mint, QStringLiteral("شاي بالنعناع"), 1.5, 3}}, 1.0);
        // The sale is tied to the customer with the longest name afterwards, in the table itself,
        // as sell() is given no customer here.
        exec("UPDATE sales SET customer_id = ? WHERE id = ?", {longCustomer, creditSale});
        // In the shop flavour openSale stays empty. surfaces() asks the same question before it
        // adds the surfaces that open this order, so the empty id is not opened.
        if (GetParam().restaurant) {
            openSale = openOrder({{cake, QStringLiteral("Carrot cake"), 4.0, 2},
                                  {tea, QStringLiteral("Green tea"), 2.5, 1}});
        }
        // The rows above went in through plain SQL, so the provider of the businesses is told to
        // read again; otherwise it could still hold the shop without its address, phone and credit
        // setting.
        container->invalidate(businessesStreamProvider);
        settle();
    }
    QString category(const QString& name, const QString& icon) {
        const QString id = generateUuid();
        exec(
            "INSERT INTO categories (id, business_id, name, icon_name, created_at) "
            "VALUES (?, ?, ?, ?, 1700000000)",
            {id, business, name, icon});
        return id;
    }
    QString customer(const QString& name) {
        const QString id = generateUuid();
        exec(
            "INSERT INTO customers (id, business_id, name, phone, created_at) "
            "VALUES (?, ?, ?, '+44 20 7946 0958', 1700000000)",
            {id, business, name});
        return id;
    }

    // The window as the host and the root view make it: the app's language and direction
    // held by the root view, one level below the window, the shell inside that view, and
    // pushed pages beside it.
    void openWindow() {
        window = std::make_unique<QWidget>();
        const QLocale locale(QString::fromLatin1(GetParam().language));
        auto* windowLayout = new QVBoxLayout(window.get());
        windowLayout->setContentsMargins(0, 0, 0, 0);
        rootView_ = new QWidget(window.get());
        rootView_->setObjectName(QStringLiteral("sweepRootView"));
        windowLayout->addWidget(rootView_);
        // The scope is made before the shell, so the texts of the language are in place when the
        // shell builds its widgets.
        auto* scope = new AppLocalizationsScope({locale}, rootView_);
        // The direction comes from the locale the scope settled on, not from the one asked for. It
        // is set on the application too, since a window of its own without a parent does not
        // inherit it from this window, and before the shell is built, so constructors that read it
        // get the right one.
        QGuiApplication::setLayoutDirection(scope->locale().textDirection());
        window->setLayoutDirection(scope->locale().textDirection());
        auto* layout = new QVBoxLayout(rootView_);
        layout->setContentsMargins(0, 0, 0, 0);
        shell_ = new RoleBasedShell(*container, rootView_);
        layout->addWidget(shell_);
        window->resize(1280, kHeight);
        window->show();
        settle();
    }
    // Null before openWindow() and after the shell has been deleted. The test checks it once at
    // the start; the helpers below use it unchecked.
    AppShell* shell() const { return shell_ ? shell_->shell() : nullptr; }
    const AppTheme theme() const { return container->read(appThemeProvider); }

    // The wait runs the event loop for 20 ms, so short timers fire and widgets due for deletion
    // go; the second settle() takes up the work these have started.
    void settleScreens() {
        settle();
        QTest::qWait(20);
        settle();
    }
    // Also called from TearDown(), where the window may be missing if SetUp() did not get that
    // far. Pages and dialogs held by the window go first, then the other windows still showing.
    void closeEverything() {
        if (window) closeEveryPushedPageAndDialog(window.get());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A widget that deletes itself on close does so through deleteLater(), so the pointers
            // in this list stay valid during the loop; settleScreens() then lets the deletions
            // happen.
            if (w != window.get() && w->isVisible()) w->close();
        }
        settleScreens();
    }

    // What `open` put up: a page over the window, or a window of its own.
    QWidget* opened(const std::function<void()>& open) {
        // Both lists are taken before the call, and what is new and visible afterwards is the
        // answer. A widget that existed before and was merely shown again is therefore not found.
        const QObjectList before = window->children();
        const QList<QWidget*> windowsBefore = QApplication::topLevelWidgets();
        open();
        settleScreens();
        // Windows are looked at before the children of the main window, so a dialog wins over a
        // page pushed by the same call.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!windowsBefore.contains(w) && w->isVisible()) return w;
        }
        // Children are kept in stacking order with the topmost last, so the search from the back
        // meets the page on top first.
        for (auto it = window->children().rbegin(); it != window->children().rend(); ++it) {
            auto* w = qobject_cast<QWidget*>(*it);
            if (w != nullptr && !before.contains(w) && w->isVisible()) return w;
        }
        // Nothing new came up. sweep() turns this null into a failure that names the surface.
        return nullptr;
    }
    QWidget* pushed(std::function<QWidget*(ProviderContainer&)> make) {
        return opened([&] { pushPage(window.get(), make(*container)); });
    }
    // Finds a destination by visiting them in turn, and leaves the one it found selected; the
    // callers count on that when they then ask for currentScreen(). If none matches, the last
    // destination stays selected and the result is -1. inherits() also accepts a class derived
    // from the one named.
    int destinationIndexOf(const char* className) {
        for (int i = 0; i < int(shell()->destinations().size()); ++i) {
            shell()->selectIndex(i);
            settleScreens();
            QWidget* screen = shell()->currentScreen();
            if (screen != nullptr && screen->inherits(className)) return i;
        }
        return -1;
    }
    // Surfaces call this again each time they open, because the surface before them may have left
    // another destination selected.
    DashboardScreen* dashboard() {
        const int index = destinationIndexOf("DashboardScreen");
        return index < 0 ? nullptr : qobject_cast<DashboardScreen*>(shell()->currentScreen());
    }
    // The register with two products in its cart.
    PosScreen* onRegister() {
        const int index = destinationIndexOf("PosScreen");
        auto* pos = index < 0 ? nullptr : qobject_cast<PosScreen*>(shell()->currentScreen());
        const auto products = container->read(productsForBusinessProvider(business));
        // Products that have not loaded yet give null as well, and the surface is then reported as
        // not opened rather than measured with an empty cart.
        if (pos == nullptr || !products.hasValue()) return nullptr;
        auto& cart = notifierOf(*container, posCartProvider);
        // The cart outlives the screen. Without clearing it the cart sheet, opened after the
        // checkout, would show the products of both visits.
        cart.clear();
        for (const ProductEntity& product : products.value()) {
            if (product.id == latte || product.id == tea) cart.addProduct(product, false);
        }
        settleScreens();
        return pos;
    }
    // The shop's customers, read straight from the file: no list of them is watched here.
    std::vector<CustomerEntity> customers() {
        // The id is copied into the function that run() gets, so that function does not reach back
        // into the fixture.
        const QString shopId = business;
        return run([shopId](DbSession& s) {
            std::vector<CustomerEntity> out;
            for (const auto& row : s.select(
                     "SELECT id, name, phone FROM customers WHERE business_id = ? ORDER BY name",
                     {shopId})) {
                CustomerEntity c;
                // std::get throws when the column holds another type, a null included, so the
                // customers read here need a name and a phone. customer() gives them both.
                c.id = std::get<QString>(row.values()[0]);
                c.businessId = shopId;
                c.name = std::get<QString>(row.values()[1]);
                c.phone = std::get<QString>(row.values()[2]);
                c.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
                out.push_back(c);
            }
            return out;
        });
    }
    std::optional<BusinessEntity> shop() { return container->read(effectiveBusinessProvider); }

    // Something the sweep can open. The name is also the key for the filter of a combination, for
    // the known faults and for the picture files, so renaming a surface means changing those too.
    // The function returns the widget to measure, or null if it did not open; what it changed is
    // put back by the second function even then.
    struct Surface {
        QString name;
        std::function<QWidget*()> open;
        // What puts back what `open` changed, once the surface is closed.
        std::function<void()> after = {};
    };

    // Every surface of this flavour: the destinations, the pages the dashboard's tiles push,
    // the other pushed pages and the dialogs.
    std::vector<Surface> surfaces() {
        // Building the list already moves through the shell, but the surfaces themselves open
        // later, from sweep(). For that reason the stored functions capture local values by copy;
        // a capture by reference is used just inside the calls to opened(), which run at once.
        std::vector<Surface> all;
        for (int i = 0; i < int(shell()->destinations().size()); ++i) {
            shell()->selectIndex(i);
            settleScreens();
            // The class name of the screen serves as the name, as it is the same in every
            // language.
            const QString name = QStringLiteral("destination ") +
                                 shell()->currentScreen()->metaObject()->className();
            all.push_back({name, [this, i]() -> QWidget* {
                               shell()->selectIndex(i);
                               settleScreens();
                               // A destination is part of the main window, so the whole window is
                               // measured, navigation included.
                               return window.get();
                           }});
        }
        if (DashboardScreen* home = dashboard()) {
            for (DashboardTile* tile : home->tiles()) {
                if (!tile->data().destination) continue;
                // The data is copied because the tile may be gone by the time the surface opens:
                // by then other destinations have been visited.
                const DashboardTileData data = tile->data();
                all.push_back({QStringLiteral("tile ") + tileName(*data.destination),
                               [this, data]() -> QWidget* {
                                   DashboardScreen* from = dashboard();
                                   return from ? opened([&] { from->open(data); }) : nullptr;
                               }});
            }
            all.push_back({QStringLiteral("outstanding sales"), [this]() -> QWidget* {
                               DashboardScreen* from = dashboard();
                               return from ? opened([&] { from->openOutstandingSales(); })
                                           : nullptr;
                           }});
            all.push_back({QStringLiteral("support feedback"), [this]() -> QWidget* {
                               return opened([&] {
                                   showSupportFeedbackDialog(shell()->currentScreen(), *container);
                               });
                           }});
        }
        const SaleDetailScreens screens = detailScreens;
        // Opens a sale as a pushed page. The stored functions below hold their own copy of this
        // one, with the screens it needs, so they do not depend on the variables here.
        const auto detail = [this, screens](const QString& sale) {
            return pushed([sale, screens](ProviderContainer& c) -> QWidget* {
                return new SaleDetailScreen(c, sale, nullptr, screens);
            });
        };
        // Makes a surface out of something that is opened from a sale's page: it pushes the page,
        // waits for it to load, and then returns what the given action put up. The dialog is
        // measured, not the page under it; closeEverything() removes both.
        const auto onDetail = [this, detail](const QString& sale,
                                             std::function<void(SaleDetailScreen*)> then) {
            return [this, detail, sale, then]() -> QWidget* {
                auto* page = qobject_cast<SaleDetailScreen*>(detail(sale));
                if (page == nullptr) return nullptr;
                // The actions work on the loaded sale, so the page must have finished first. A
                // wait that runs out is recorded as a failure, but the function goes on.
                EXPECT_TRUE(pumpUntil([page] { return !page->isLoading(); }));
                return opened([&] { then(page); });
            };
        };
        const QString closed = closedSale, credit = creditSale, open = openSale;
        all.push_back({"closed sale", [detail, closed] { return detail(closed); }});
        all.push_back({"credit sale", [detail, credit] { return detail(credit); }});
        all.push_back({"refund confirmation",
                       onDetail(closed, [](SaleDetailScreen* s) { s->confirmRefund(); })});
        all.push_back({"clear balance",
                       onDetail(credit, [](SaleDetailScreen* s) { s->confirmClearBalance(); })});
        // The ids of the open order exist in this flavour alone; see seedShop(). The order has two
        // lines, and the quantity surface edits the first, two carrot cakes.
        if (GetParam().restaurant) {
            all.push_back({"open order", [detail, open] { return detail(open); }});
            all.push_back({"order item quantity",
                           onDetail(open, [](SaleDetailScreen* s) { s->editItemGroup(0); })});
            all.push_back(
                {"add order items", onDetail(open, [](SaleDetailScreen* s) { s->addItems(); })});
            all.push_back({"kitchen display", [this] {
                               return pushed([](ProviderContainer& c) {
                                   return createKitchenDisplayScreen(c, nullptr);
                               });
                           }});
            all.push_back(
                {"table picker", [this] {
                     // The picker is given tables made up here with new ids, not the rows in the
                     // database, with the same three names so that long, short and Arabic ones
                     // show.
                     std::vector<RestaurantTableEntity> tables{
                         {generateUuid(), QStringLiteral("T1"), 1},
                         {generateUuid(), QStringLiteral("Garden terrace by the fountain"), 2},
                         {generateUuid(), QStringLiteral("الشرفة"), 3}};
                     const AppLocalizations& texts = textsFor(window.get());
                     return opened([&] {
                         pickRestaurantTable(theme(), shell()->currentScreen(), tables,
                                             texts.selectTable(), texts.selectTableDescription(),
                                             texts.cancel(), [](auto) {});
                     });
                 }});
        }
        const QString productId = tea;
        const QString shopId = business;
        // An empty product id opens the form for a new product; the next surface passes the id of
        // the tea and so gets the same form filled in.
        all.push_back({"new product", [this, shopId] {
                           return opened([&] {
                               openProductFormScreen(window.get(), *container, shopId, std::nullopt,
                                                     ProductFormServices{});
                           });
                       }});
        all.push_back({"edit product", [this, shopId, productId] {
                           return opened([&] {
                               openProductFormScreen(window.get(), *container, shopId, productId,
                                                     ProductFormServices{});
                           });
                       }});
        all.push_back({"product stock adjustment", [this, productId] {
                           return pushed([productId](ProviderContainer& c) {
                               return createStockAdjustmentScreen(c, nullptr, productId);
                           });
                       }});
        all.push_back({"product stock history", [this, productId] {
                           // The screen is given a product rather than an id. The id, the business
                           // and the name are filled in, and the other fields keep their defaults.
                           ProductEntity product;
                           product.id = productId;
                           product.businessId = business;
                           product.name = QStringLiteral("Green tea");
                           return pushed([product](ProviderContainer& c) {
                               return createProductStockHistoryScreen(c, nullptr, product);
                           });
                       }});
        all.push_back({"staff profile", [this] {
                           return pushed([](ProviderContainer& c) {
                               return createStaffProfileScreen(c, nullptr);
                           });
                       }});
        all.push_back({"pin login", [this] {
                           // The list has one business, or none when no current one is known; the
                           // page is pushed in either case.
                           std::vector<BusinessEntity> businesses;
                           if (auto current = shop()) businesses.push_back(*current);
                           return pushed([businesses](ProviderContainer& c) -> QWidget* {
                               return new PinLoginScreen(c, businesses);
                           });
                       }});
        all.push_back({"onboarding", [this] {
                           return pushed([](ProviderContainer& c) -> QWidget* {
                               // What the wizard calls when it is done returns a finished future,
                               // so nothing of the app would start from here.
                               return new FirstBusinessOnboardingScreen(c, [](const StaffEntity&) {
                                   return QtFuture::makeReadyFuture();
                               });
                           });
                       }});
        // The onboarding's later pages, reached as a user reaches them; pages change at once
        // for the time of the look.
        for (int page = 1; page < FirstBusinessOnboardingScreen::kStepCount; ++page) {
            all.push_back(
                {QStringLiteral("onboarding page %1").arg(page + 1),
                 [this, page]() -> QWidget* {
                     // The duration belongs to the class and not to one wizard, so it is set
                     // before the wizard is made. With 0 a page is in its place as soon as it is
                     // shown, and no half-finished slide is measured.
                     FirstBusinessOnboardingScreen::setPageSlideDurationMs(0);
                     QWidget* shown = pushed([](ProviderContainer& c) -> QWidget* {
                         return new FirstBusinessOnboardingScreen(
                             c, [](const StaffEntity&) { return QtFuture::makeReadyFuture(); });
                     });
                     auto* wizard = qobject_cast<FirstBusinessOnboardingScreen*>(shown);
                     if (wizard == nullptr) return nullptr;
                     // The button and the field are found by object name, not by their text, which
                     // differs by language. If either is missing the surface counts as not opened.
                     auto* next =
                         wizard->findChild<QPushButton*>(QStringLiteral("onboardingPrimaryButton"));
                     auto* name =
                         wizard->findChild<QLineEdit*>(QStringLiteral("onboardingBusinessName"));
                     if (next == nullptr || name == nullptr) return nullptr;
                     name->setText(QStringLiteral("Harbour Café & Bakery"));
                     // Presses the wizard's own button until the wanted page shows, so index 3
                     // takes three presses from the first page.
                     while (wizard->pageIndex() < page) {
                         const int before = wizard->pageIndex();
                         next->click();
                         settleScreens();
                         // A page that refuses to go on leaves the index as it was. Giving up here
                         // keeps the loop from pressing the button for ever.
                         if (wizard->pageIndex() == before) return nullptr;
                     }
                     return wizard;
                 },
                 [] { FirstBusinessOnboardingScreen::setPageSlideDurationMs(350); }});
        }
        // The dialogs from here on take the current screen as their parent, which is the
        // destination that the surface before them left selected.
        all.push_back({"expense dialog", [this, shopId] {
                           return opened([&] {
                               showAddEditExpenseDialog(shell()->currentScreen(), *container,
                                                        shopId, QStringLiteral("USD"));
                           });
                       }});
        all.push_back({"new category dialog", [this, shopId] {
                           return opened([&] {
                               showNewCategoryDialog(*container, shopId, shell()->currentScreen(),
                                                     [](const auto&) {});
                           });
                       }});
        all.push_back({"customer form", [this, shopId] {
                           return opened([&] {
                               openCustomerFormSheet(*container, shopId, std::nullopt,
                                                     shell()->currentScreen());
                           });
                       }});
        all.push_back({"staff dialog", [this, shopId] {
                           return opened([&] {
                               openUpsertStaffDialog(*container, shopId, std::nullopt,
                                                     shell()->currentScreen());
                           });
                       }});
        all.push_back({"payment method dialog", [this] {
                           const AppLocalizations& texts = textsFor(window.get());
                           return opened([&] {
                               askPaymentMethodName(theme(), shell()->currentScreen(),
                                                    texts.addPaymentMethod(), QString(),
                                                    [](auto) {});
                           });
                       }});
        // A copy of the signed-in admin is passed where "staff dialog" passes nothing, which opens
        // the same dialog for an existing member.
        all.push_back({"edit staff dialog", [this, shopId] {
                           const StaffEntity member = admin;
                           return opened([&] {
                               openUpsertStaffDialog(*container, shopId, member,
                                                     shell()->currentScreen());
                           });
                       }});
        all.push_back({"edit customer form", [this, shopId] {
                           // Picks the customer with the longest name. Among the seeded names that
                           // is the one of 28 characters, against 4 and 2. The note is added to
                           // this copy alone, to fill the form's last field; the database keeps
                           // the customer without it.
                           std::optional<CustomerEntity> longest;
                           for (const CustomerEntity& c : customers()) {
                               if (!longest || c.name.size() > longest->name.size()) longest = c;
                           }
                           if (longest)
                               longest->note = QStringLiteral("Pays at the end of the month");
                           return opened([&] {
                               openCustomerFormSheet(*container, shopId, longest,
                                                     shell()->currentScreen());
                           });
                       }});
        all.push_back({"edit expense dialog", [this, shopId] {
                           // The expense exists in memory only, under an id that matches no row.
                           // Its category, amount, date, note and payment method are filled in, so
                           // the dialog is measured with text in its fields.
                           ExpenseEntity expense;
                           expense.id = generateUuid();
                           expense.businessId = shopId;
                           expense.category = QStringLiteral("Rent");
                           expense.amount = 900;
                           expense.expenseDate = QDateTime::currentDateTime();
                           expense.note = QStringLiteral("Paid at the bank on the corner");
                           expense.paymentMethod = QStringLiteral("Mobile money");
                           expense.createdAt = expense.updatedAt = expense.expenseDate;
                           return opened([&] {
                               showAddEditExpenseDialog(shell()->currentScreen(), *container,
                                                        shopId, QStringLiteral("USD"), expense);
                           });
                       }});
        all.push_back({"checkout", [this] {
                           // onRegister() puts the same two products in the cart again, so this
                           // does not depend on an earlier surface. If the register cannot be
                           // reached, the null is passed on and reported.
                           auto* pos = onRegister();
                           return pos ? opened([&] { pos->startCheckout(); }) : nullptr;
                       }});
        all.push_back({"cart sheet", [this] {
                           auto* pos = onRegister();
                           return pos ? opened([&] { pos->openCartSheet(); }) : nullptr;
                       }});
        all.push_back({"amount dialog", [this] {
                           return opened([&] {
                               showAmountDialog(theme(), shell()->currentScreen(),
                                                &AppLocalizations::amount, 12.5);
                           });
                       }});
        all.push_back({"customer picker", [this, shopId] {
                           // The customers are read before opened() takes its lists, so the
                           // reading has no part in what counts as newly opened.
                           const std::vector<CustomerEntity> list = customers();
                           return opened([&] {
                               showCustomerPicker(theme(), shell()->currentScreen(), list,
                                                  std::nullopt, shopId,
                                                  container->read(customerRepositoryProvider),
                                                  container->read(clockProvider));
                           });
                       }});
        all.push_back({"join code dialog", [this] {
                           return opened([&] {
                               askPairingCode(theme(), shell()->currentScreen(), [](auto) {});
                           });
                       }});
        all.push_back({"recovery entry dialog", [this] {
                           return opened([&] {
                               askRecoveryCode(theme(), shell()->currentScreen(), [](auto) {});
                           });
                       }});
        all.push_back({"recovery code dialog", [this] {
                           return opened([&] {
                               // A code as long as a generated one.
                               showRecoveryCodeDialog(
                                   *container, shell()->currentScreen(),
                                   QStringLiteral("K7QM-2XWP-9RTD-4HVC-"
                                                  "3F2A9C1E7B5D4E6F8A0B1C2D3E4F5A6B"));
                           });
                       }});
        if (GetParam().restaurant) {
            all.push_back({"table name dialog", [this, shopId] {
                               RestaurantTablesScreen* tables = nullptr;
                               // This takes two steps: the page of tables is pushed first and its
                               // dialog opened from it. The first result is not used, as the page
                               // is looked up by its type. The second call to opened() takes its
                               // lists with the page already there, so it returns the dialog.
                               opened([&] {
                                   pushPage(window.get(),
                                            createRestaurantTablesScreen(*container, nullptr));
                               });
                               tables = window->findChild<RestaurantTablesScreen*>();
                               return tables ? opened([&] { tables->_addTable(shopId); }) : nullptr;
                           }});
        }
        all.push_back({"account menu", [this]() -> QWidget* {
                           // The first destination is selected so that the menu opens over the
                           // same screen in each run.
                           shell()->selectIndex(0);
                           settleScreens();
                           StaffAccountMenuButton* account = nullptr;
                           for (auto* b : window->findChildren<StaffAccountMenuButton*>()) {
                               // The window may hold more than one of these buttons, and a hidden
                               // one cannot show its menu where a user would see it. Of several
                               // visible ones the last is taken.
                               if (b->isVisible()) account = b;
                           }
                           return account ? opened([&] { account->openMenu(); }) : nullptr;
                       }});
        // No destination of the app sits in the More sheet; the sweep moves the last two
        // there for the time of its look, and gives the shell its own list back after.
        all.push_back(
            {"more sheet",
             [this]() -> QWidget* {
                 // Marks the last two destinations: of five, those at 3 and 4. With two or fewer
                 // it starts at 0 and marks them all; subtracting 2 from a smaller unsigned size
                 // would wrap round to a huge index.
                 std::vector<AppDestination> marked = shell()->destinations();
                 for (size_t i = marked.size() > 2 ? marked.size() - 2 : 0; i < marked.size();
                      ++i) {
                     marked[i].inMoreMenu = true;
                 }
                 shell()->setDestinations(marked);
                 // The bottom bar, and with it More, comes with a narrow window.
                 resizeWindow(480);
                 auto* more = window->findChild<QAbstractButton*>(QStringLiteral("barMoreItem"));
                 // The narrow window is needed just to reach the button. sweep() goes back to 1280
                 // for its first look, so the sheet has to stay open through that change.
                 return more && more->isVisible() ? opened([&] { more->click(); }) : nullptr;
             },
             [this, all = shell()->destinations()] { shell()->setDestinations(all); }});
        // Two surfaces each for the photo page and the scanner: one with a live view, and one with
        // the message of a machine without a camera, which has its own texts to fit. The flag is
        // captured by copy, since the surfaces open after this loop has ended.
        for (const bool works : {true, false}) {
            const QString state = works ? QString() : QStringLiteral(" without a camera");
            all.push_back({QStringLiteral("photo camera") + state, [this, works] {
                               return opened([&] {
                                   auto* page =
                                       new CameraCaptureDialog(std::make_unique<SweepCamera>(works),
                                                               shell()->currentScreen());
                                   // Closing deletes the dialog, and the camera it was given with
                                   // it. Otherwise it would stay a child of the screen it was
                                   // opened over.
                                   page->setAttribute(Qt::WA_DeleteOnClose);
                                   // open() returns at once, whereas exec() would hold the sweep
                                   // until someone closed the dialog.
                                   page->open();
                               });
                           }});
            all.push_back({QStringLiteral("barcode scanner") + state, [this, works] {
                               return opened([&] {
                                   // The scanner is passed as a function that makes one, so the
                                   // page decides when its camera comes into being.
                                   openBarcodeScanner(
                                       theme(), shell()->currentScreen(),
                                       [works]() -> std::unique_ptr<CameraBarcodeScanner> {
                                           return std::make_unique<DecodingBarcodeScanner>(
                                               std::make_unique<SweepCamera>(works));
                                       },
                                       [](const std::optional<QString>&) {});
                               });
                           }});
        }
        // The shell inside the sync layer, as the root view holds it, while the server is
        // away and the business syncs online.
        all.push_back(
            {"offline notice",
             [this]() -> QWidget* {
                 // The setting is switched on in the database before the sync layer is made, so
                 // the layer starts with a business that syncs online.
                 exec("UPDATE businesses SET sync_enabled = 1 WHERE id = ?", {business});
                 // The shell leaves the root view's layout first, because the sync layer takes it
                 // over and then stands in its place.
                 rootView_->layout()->removeWidget(shell_);
                 offline_ = new SyncBootstrap(*container, shell_, rootView_);
                 rootView_->layout()->addWidget(offline_);
                 // A child added to a parent that already shows stays hidden until it is shown
                 // itself.
                 offline_->show();
                 shell()->selectIndex(0);
                 // The notice comes after the layer has tried the server, so this waits for it,
                 // for at most 60,000 ms, one minute. After that the surface counts as not opened.
                 if (!pumpUntil([this] { return offline_->backendWarningShown(); }, 60000)) {
                     return nullptr;
                 }
                 settleScreens();
                 // The notice sits inside the main window, so the window is what gets measured.
                 return window.get();
             },
             [this] {
                 // Null when the layer was not made. The pointer is a member because this function
                 // and the one above run separately and share nothing else.
                 if (offline_ != nullptr) {
                     rootView_->layout()->removeWidget(offline_);
                     // The shell must be out of the sync layer before that is deleted: a widget
                     // deletes its children, and every later surface still needs the shell.
                     // setParent() also hides a widget, which is why it is shown again.
                     shell_->setParent(rootView_);
                     rootView_->layout()->addWidget(shell_);
                     shell_->show();
                     delete offline_;
                 }
                 exec("UPDATE businesses SET sync_enabled = 0 WHERE id = ?", {business});
             }});
        all.push_back({"date range dialog", [this] {
                           return opened([&] {
                               pickHistoryDateRange(theme(), shell()->currentScreen(), std::nullopt,
                                                    QDateTime::currentDateTime(), [](auto) {});
                           });
                       }});
        return all;
    }

    // One fault, with the widths of the window at which it was seen. The set keeps them sorted and
    // without repeats.
    struct Seen {
        QString screen;
        LayoutFinding finding;
        std::set<int> widths;
    };

    // Merges findings that share the screen, the check and the widget. A text cut off at 900 and
    // again at 480 becomes one entry with the widths 480 and 900. The detail is not part of the
    // key, so the entry keeps the detail of the first sighting even where a later one differs.
    void note(const QString& screen, int width, std::vector<LayoutFinding> found) {
        for (LayoutFinding& f : found) {
            const QString key =
                screen + QLatin1Char('|') + checkName(f.check) + QLatin1Char('|') + f.widget;
            auto it = seen_.find(key);
            if (it == seen_.end()) it = seen_.insert({key, Seen{screen, f, {}}}).first;
            it->second.widths.insert(width);
        }
    }

    // Gives an empty string when the variable is not set, and then no pictures are taken.
    static QString shotsFolder() { return qEnvironmentVariable("TALLYMAR_SWEEP_SHOTS"); }
    void shoot(const QString& screen, QWidget* root, const QString& suffix) {
        if (folder_.isEmpty()) return;
        // The file name is the surface's name with underscores, followed by the size: "date range
        // dialog" at 480 by 600 becomes date_range_dialog_480x600.png.
        QString file = screen;
        file.replace(QLatin1Char(' '), QLatin1Char('_'));
        // Layout changes still waiting in the event queue are delivered first, so the picture
        // shows the arrangement that was measured.
        QCoreApplication::sendPostedEvents();
        window->grab().save(QDir(folder_).filePath(file + suffix + QStringLiteral(".png")));
        // A dialog with a window of its own does not appear in a picture of the main window, so it
        // gets a second file.
        if (root != window.get() && root->isWindow()) {
            root->grab().save(
                QDir(folder_).filePath(file + suffix + QStringLiteral("_window.png")));
        }
    }

    // Resizes the main window and waits for the layouts to follow. A dialog with a window of its
    // own is not resized here; it keeps its size unless it reacts to the main window.
    void resizeWindow(int width, int height = kHeight) {
        window->resize(width, height);
        settleScreens();
    }

    // Opens one surface, measures it at four sizes, returns to the first size to compare, and
    // closes it. Findings go to seen_ and are judged in report(), while a surface that does not
    // open or goes away fails at once. Neither stops the sweep of the others.
    void sweep(const Surface& surface) {
        // Each surface opens at the same width, whatever size the one before it ended at.
        resizeWindow(1280);
        // Resizing may close and delete what was opened, and a plain pointer would then be left
        // dangling.
        QPointer<QWidget> root = surface.open();
        if (root == nullptr) {
            // ADD_FAILURE() records the fault and goes on. What was opened half-way is closed and
            // the changes are undone, so the next surface starts as usual.
            ADD_FAILURE() << surface.name.toStdString() << " did not open";
            closeEverything();
            if (surface.after) surface.after();
            return;
        }
        const bool arabic = QByteArray(GetParam().language) == "ar";
        GeometrySnapshot first;
        // The app's own sizes, the smallest window the host allows and a wide one, then back.
        const QSize sizes[] = {
            {1280, kHeight}, {900, kHeight}, kMinimum, {kWide, kHeight}, {1280, kHeight}};
        // There are five passes: four that look for faults, and a fifth at the size of the first.
        const int passes = int(std::size(sizes));
        for (int pass = 0; pass < passes; ++pass) {
            const int width = sizes[pass].width();
            resizeWindow(width, sizes[pass].height());
            if (root == nullptr) {
                ADD_FAILURE() << surface.name.toStdString() << " closed at " << width;
                break;
            }
            // The last pass only compares places with those of the first, both at 1280 by 800. A
            // part that moved or shrank in a smaller window and did not come back shows up here.
            // The other checks have already been made at this size.
            if (pass == passes - 1) {
                note(surface.name, width, geometryChanges(first, geometrySnapshot(root)));
                break;
            }
            if (pass == 0) {
                first = geometrySnapshot(root);
                // Texts and arrows do not follow the width: one look at them is enough.
                note(surface.name, width, emptyTexts(root));
                if (arabic) note(surface.name, width, backArrowsNotMirrored(root));
            }
            note(surface.name, width, cutOffTexts(root));
            note(surface.name, width, childrenOutsideParents(root));
            note(surface.name, width, controlsOutsideWindow(root));
            note(surface.name, width, paintedCardFaults(root));
            // The side on which a row starts is asked of Arabic alone, the one right-to-left
            // language in the lists of combinations below.
            if (arabic) note(surface.name, width, startSideNotRight(root));
            shoot(surface.name, root,
                  QStringLiteral("_%1x%2").arg(width).arg(sizes[pass].height()));
        }
        // The surface is closed before its changes are undone, so that what it still uses, such as
        // the shell's marked destinations, is not changed under it.
        closeEverything();
        if (surface.after) {
            surface.after();
            settleScreens();
        }
    }

    // Sorts what was seen into known and new faults. Known ones are printed and new ones fail the
    // test, in a single message at the end, so one run shows the whole list.
    void report() {
        QStringList known, unknown;
        std::set<const KnownFault*> used;
        for (const auto& [key, s] : seen_) {
            QStringList widths;
            for (int w : s.widths) widths << QString::number(w);
            // The values go in with one call to arg(), which replaces the places in a single pass.
            // With chained calls, a "%1" inside a widget's detail would be taken for a place to
            // fill.
            const QString line = QStringLiteral("%1 | %2 | %3 | %4 px | %5")
                                     .arg(s.screen, checkName(s.finding.check), s.finding.widget,
                                          widths.join(QLatin1Char(',')), s.finding.detail);
            const KnownFault* fault = knownFaultFor(s.screen, s.finding);
            if (fault != nullptr) used.insert(fault);
            (fault != nullptr ? known : unknown) << line;
        }
        // Entries of other languages, flavours or themes match nothing here; an entry that
        // matches nothing anywhere is mended and goes.
        QStringList unmatched;
        for (const KnownFault& fault : knownFaults()) {
            // Entries are compared by address, so knownFaultFor() has to return pointers into the
            // same list that knownFaults() hands out, not copies. Entries left over are printed
            // and do not fail the test.
            if (!used.count(&fault)) {
                unmatched << QStringLiteral("%1 | %2 | %3")
                                 .arg(QString::fromUtf8(fault.screen), checkName(fault.check),
                                      QString::fromUtf8(fault.widget));
            }
        }
        std::cout << "Known faults not seen here (" << unmatched.size() << "):\n"
                  << unmatched.join(QLatin1Char('\n')).toStdString() << "\n";
        std::cout << "Known faults seen (" << known.size() << "):\n"
                  << known.join(QLatin1Char('\n')).toStdString() << "\n";
        if (!folder_.isEmpty()) std::cout << "Pictures: " << folder_.toStdString() << "\n";
        EXPECT_TRUE(unknown.isEmpty()) << unknown.size() << " new faults:\n"
                                       << unknown.join(QLatin1Char('\n')).toStdString();
    }

    static constexpr int kHeight = 800;
    static constexpr int kWide = 1600;
    // The host's smallest window (AppWindow::kMinimumSize).
    static constexpr QSize kMinimum{480, 600};
    // These widgets belong to their parents in the window, so the pointers do not own them and
    // turn null when the window is deleted.
    QPointer<QWidget> rootView_;
    QPointer<RoleBasedShell> shell_;
    QPointer<SyncBootstrap> offline_;
    // Ids that seedShop() fills in and the surfaces use later.
    QString latte, mint, closedSale, creditSale, openSale;
    // Empty unless pictures were asked for; shoot() takes that as its sign to do nothing.
    QString folder_;
    // Findings of all surfaces of this combination, by screen, check and widget. The map is
    // sorted, so the report has the same order from run to run.
    std::map<QString, Seen> seen_;
};

// One test goes through every surface of a combination, so the shop and the window are set up once
// for them all.
TEST_P(ScreenSweep, EveryScreenKeepsItsTextsItsPlacesAndItsSides) {
    // Stops the test here, since surfaces() uses the shell without asking.
    ASSERT_NE(shell(), nullptr);
    const QString root = shotsFolder();
    if (!root.isEmpty()) {
        // The second value is the index of the parameter, which combinationName() does not read,
        // so 0 will do.
        folder_ = QDir(root).filePath(QString::fromStdString(combinationName({GetParam(), 0})));
        // Removes the pictures of an earlier run, so that a surface since renamed or dropped
        // leaves none behind. Only the subfolder of this combination is deleted, not the folder
        // the variable names.
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
    }
    // "staff dialog|edit staff dialog" becomes a list of two names. No filter gives an empty list,
    // which stands for every surface.
    const QStringList only = GetParam().only == nullptr
                                 ? QStringList()
                                 : QString::fromUtf8(GetParam().only).split(QLatin1Char('|'));
    for (const Surface& surface : surfaces()) {
        // A name has to match in full, so "staff dialog" does not also bring in "edit staff
        // dialog". The whole list of surfaces is built even when two of them are wanted.
        if (only.isEmpty() || only.contains(surface.name)) sweep(surface);
    }
    report();
}

// Three languages, two flavours and two themes make twelve runs. None of them sets a filter, so
// each goes through every surface of its flavour.
INSTANTIATE_TEST_SUITE_P(
    LanguagesFlavoursThemes, ScreenSweep,
    ::testing::Values(Combination{"en", false, false}, Combination{"en", false, true},
                      Combination{"ar", false, false}, Combination{"ar", false, true},
                      Combination{"de", false, false}, Combination{"de", false, true},
                      Combination{"en", true, false}, Combination{"en", true, true},
                      Combination{"ar", true, false}, Combination{"ar", true, true},
                      Combination{"de", true, false}, Combination{"de", true, true}),
    combinationName);

// The staff dialog's save button and role tiles in the languages with the longest labels.
constexpr char kStaffDialogs[] = "staff dialog|edit staff dialog";
// Here the theme changes along with the flavour, shop in light and restaurant in dark, so three
// languages take six runs and not twelve. The combinations keep a pointer to the filter, which is
// valid throughout because the text is a constant with static storage.
INSTANTIATE_TEST_SUITE_P(StaffDialogInLongLanguages, ScreenSweep,
                         ::testing::Values(Combination{"fr", false, false, kStaffDialogs},
                                           Combination{"es", false, false, kStaffDialogs},
                                           Combination{"pt", false, false, kStaffDialogs},
                                           Combination{"fr", true, true, kStaffDialogs},
                                           Combination{"es", true, true, kStaffDialogs},
                                           Combination{"pt", true, true, kStaffDialogs}),
                         combinationName);

}  // namespace
