/*
 * Builds the shell's screens and supplies the links between features: a screen that leads to
 * another feature's page or dialog is given a function that opens it. The create functions pass
 * their screen through withAccountMenu, which fills its app-bar slots, except the dashboard's,
 * which hands over a factory for the menu button instead. The sale-detail and expense links come
 * from one helper each, so the sales lists made here lead to the same pages. Callbacks that
 * capture the container keep a reference or pointer to it, so it must outlive the screens.
 */
#include "shell/shell_screens.h"

#include "features/business/presentation/add_business_screen.h"
#include "features/business/presentation/business_settings_screen.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/categories/presentation/categories_list_screen.h"
#include "features/categories/presentation/new_category_dialog.h"
#include "features/customers/presentation/customers_list_screen.h"
#include "features/dashboard/presentation/business_reports_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/expenses/presentation/add_edit_expense_dialog.h"
#include "features/expenses/presentation/expenses_list_screen.h"
#include "features/inventory/presentation/product_stock_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_screen.h"
#include "features/kitchen/presentation/kitchen_display_screen.h"
#include "features/payments/presentation/payment_methods_screen.h"
#include "features/products/presentation/products_list_screen.h"
#include "features/restaurant/presentation/add_order_items_screen.h"
#include "features/restaurant/presentation/open_orders_screen.h"
#include "features/sales/presentation/history/sale_detail_screen.h"
#include "features/sales/presentation/history/sales_list_screen.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/tax_report/tax_service_report_screen.h"
#include "features/sales/presentation/transactions/transactions_list_screen.h"
#include "features/settings/presentation/app_settings_screen.h"
#include "features/settings/presentation/delete_account_screen.h"
#include "features/settings/presentation/printer_settings_screen.h"
#include "features/settings/presentation/privacy_policy_screen.h"
#include "features/settings/presentation/support_feedback_dialog.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "features/staff/presentation/staff_profile_screen.h"
#include "features/tables/presentation/restaurant_tables_screen.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/barcode_feedback_sounds.h"
#include "shared/placeholder_page.h"
#include "shell/staff_account_menu_button.h"

namespace {

// Puts the account menu into every app-bar slot the screen left for it.
QWidget* withAccountMenu(ProviderContainer& container, QWidget* screen) {
    // The search covers the whole widget tree below the screen, but runs once: a slot created
    // after this call stays empty. A screen without slots comes back unchanged.
    for (AppBarAccountSlot* place : screen->findChildren<AppBarAccountSlot*>()) {
        // With the slot as its parent, the button is deleted together with the slot's screen.
        place->setContent(new StaffAccountMenuButton(container, place));
    }
    return screen;
}

// The stock screens with the account menu, the adjustment's pushed history too.
QWidget* stockHistoryScreen(ProviderContainer& container, QWidget* parent) {
    // The signature is that of a page factory, so the same function serves as a dashboard
    // destination and as the history page given to the adjustment screen.
    return withAccountMenu(container, createStockAdjustmentHistoryScreen(container, parent));
}

QWidget* stockAdjustmentScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, createStockAdjustmentScreen(container, parent, std::nullopt,
                                                                  stockHistoryScreen));
}

}  // namespace

QWidget* createPosScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, new PosScreen(container, parent));
}

QWidget* createProductsListScreen(ProviderContainer& container, QWidget* parent) {
    // The product form's "new category" is the categories feature's dialog.
    ProductFormServices services;
    // The lambda captures nothing: the container comes in with the call, so these services can be
    // moved into the screen without tying them to this function's arguments.
    services.newCategory = [](ProviderContainer& c, const QString& businessId, QWidget* over,
                              std::function<void(const std::optional<QString>&)> done) {
        showNewCategoryDialog(c, businessId, over, std::move(done));
    };
    ProductStockScreens stock;
    // The adjustment page goes in as the wrapped function and so arrives with its account menu;
    // the product's own history is passed on as its feature provides it.
    stock.adjustment = stockAdjustmentScreen;
    stock.history = createProductStockHistoryScreen;
    return withAccountMenu(
        container,
        new ProductsListScreen(container, parent, nullptr, std::move(services), std::move(stock)));
}

// Used wherever a sale's detail can be opened: the two sales lists, the transactions list and the
// open orders. It returns a fresh bundle by value, so each receiver can move or keep its own.
static SaleDetailScreens saleDetailScreens() {
    SaleDetailScreens screens;
    // Only the argument order differs between the two sides: the originating widget comes first
    // here, the container second. The onClosed callback is moved on, so it must not be used after
    // the call.
    screens.addItems = [](QWidget* from, ProviderContainer& c, const BusinessEntity& business,
                          const SaleEntity& sale, std::function<void(bool)> onClosed) {
        openAddOrderItemsScreen(from, c, business, sale, std::move(onClosed));
    };
    return screens;
}

static SalesListExpenseScreens salesListExpenseScreens() {
    SalesListExpenseScreens screens;
    // This factory has no parent argument, so null is passed, and whoever calls it has to place
    // the page in a parent or delete it.
    screens.list = [](ProviderContainer& c) { return createExpensesListScreen(c, nullptr); };
    screens.edit = showAddEditExpenseDialog;
    return screens;
}

QWidget* createSalesListScreen(ProviderContainer& container, QWidget* parent) {
    // As a shell destination the list starts with an empty status list and is not closable. The
    // dashboard's salesList below builds the same class with the tile's statuses and closable set
    // to true.
    return withAccountMenu(
        container, new SalesListScreen(container, {}, false, parent, salesListExpenseScreens(),
                                       saleDetailScreens()));
}

// Unlike the other create functions here, this one does not send its result through
// withAccountMenu; the dashboard gets the accountMenu factory instead. The assignments below store
// functions only, so no destination page is built until its factory is called.
QWidget* createDashboardScreen(ProviderContainer& container, QWidget* parent) {
    // Every tile's screen comes from here; the sales tiles open the history through salesList.
    DashboardDestinations to;
    using D = DashboardDestination;
    // The reports screen makes its own app bar and asks for the button through this inner factory,
    // giving the bar as the button's parent. The factory refers to the container itself, not to a
    // copy.
    to.screens[D::businessReports] = [](ProviderContainer& c, QWidget* p) -> QWidget* {
        return new BusinessReportsScreen(
            c, [&c](QWidget* bar) -> QWidget* { return new StaffAccountMenuButton(c, bar); }, p);
    };
    to.screens[D::transactions] = [](ProviderContainer& c, QWidget* p) {
        return withAccountMenu(c, createPaymentTransactionsScreen(c, p, saleDetailScreens()));
    };
    to.screens[D::taxServiceReport] = [](ProviderContainer& c, QWidget* p) {
        return withAccountMenu(c, createTaxServiceReportScreen(c, p));
    };
    to.screens[D::expenses] = createExpensesListScreen;
    // The same function that builds the shell's products destination, so the page brings its
    // account menu and its stock and category links with it.
    to.screens[D::products] = createProductsListScreen;
    to.screens[D::categories] = [](ProviderContainer& c, QWidget* p) -> QWidget* {
        return new CategoriesListScreen(c, p);
    };
    to.screens[D::stockAdjustment] = stockAdjustmentScreen;
    to.screens[D::stockHistory] = stockHistoryScreen;
    to.screens[D::restaurantTables] = createRestaurantTablesScreen;
    to.screens[D::paymentMethods] = createPaymentMethodsScreen;
    to.screens[D::customers] = createCustomersListScreen;
    to.screens[D::staff] = [](ProviderContainer& c, QWidget* p) {
        return withAccountMenu(c, createStaffManagementScreen(c, p));
    };
    to.screens[D::printerSettings] = [](ProviderContainer& c, QWidget* p) -> QWidget* {
        // The screen gets a function rather than a business, so each call reads the business in
        // effect at that moment instead of the one at the time the page was opened.
        return new PrinterSettingsScreen(
            c, [&c] { return c.read(effectiveBusinessProvider); }, p);
    };
    to.screens[D::appSettings] = [](ProviderContainer& c, QWidget* p) {
        return createAppSettingsScreen(c, p);
    };
    to.screens[D::privacyPolicy] = createPrivacyPolicyScreen;
    to.screens[D::businessSettings] = createBusinessSettingsScreen;
    to.screens[D::addBusiness] = createAddBusinessScreen;
    to.screens[D::deleteAccount] = createDeleteAccountScreen;
    ProviderContainer* app = &container;
    // This callback receives only the widget it is opened from, so the container has to be
    // captured; the other dashboard factories are given it as an argument.
    to.feedbackDialog = [app](QWidget* from) { showSupportFeedbackDialog(from, *app); };
    to.salesList = [](ProviderContainer& c, std::vector<SalePaymentStatus> statuses,
                      QWidget* p) -> QWidget* {
        return new SalesListScreen(c, std::move(statuses), /*closable=*/true, p,
                                   salesListExpenseScreens(), saleDetailScreens());
    };
    to.accountMenu = [](ProviderContainer& c, QWidget* p) -> QWidget* {
        return new StaffAccountMenuButton(c, p);
    };
    return new DashboardScreen(container, std::move(to), parent);
}

QWidget* createOpenOrdersScreen(ProviderContainer& container, QWidget* parent) {
    ProviderContainer* c = &container;
    // The open-orders screen reports just the widget and the sale's id; the callback adds the
    // container and the sale-detail links, so adding items works there as it does from the sales
    // lists.
    return withAccountMenu(container, new OpenOrdersScreen(
                                          container,
                                          [c](QWidget* from, const QString& saleId) {
                                              openSaleDetail(from, *c, saleId, saleDetailScreens());
                                          },
                                          parent));
}

QWidget* createKitchenDisplayScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, new KitchenDisplayScreen(container, parent));
}

// Pushed by the profile entry of StaffAccountMenuButton, which passes its window as the parent.
// The page's own slots receive that same menu button in turn.
QWidget* createStaffProfileScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, new StaffProfileScreen(container, parent));
}
