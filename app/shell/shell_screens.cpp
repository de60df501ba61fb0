#include "shell/shell_screens.h"

#include "features/categories/presentation/new_category_dialog.h"
#include "features/dashboard/presentation/dashboard_placeholder_page.h"
#include "features/kitchen/presentation/kitchen_display_placeholder_page.h"
#include "features/products/presentation/products_list_screen.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/sales_list_placeholder_page.h"
#include "features/staff/presentation/staff_profile_screen.h"
#include "shared/app_bar_account_slot.h"
#include "shared/barcode_feedback_sounds.h"
#include "shell/staff_account_menu_button.h"

namespace {

// Puts the account menu into every app-bar slot the screen left for it.
QWidget* withAccountMenu(ProviderContainer& container, QWidget* screen) {
    for (AppBarAccountSlot* place : screen->findChildren<AppBarAccountSlot*>()) {
        place->setContent(new StaffAccountMenuButton(container, place));
    }
    return screen;
}

}  // namespace

QWidget* createPosScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, new PosScreen(container, parent));
}

QWidget* createProductsListScreen(ProviderContainer& container, QWidget* parent) {
    // The product form's "new category" is the categories feature's dialog.
    ProductFormServices services;
    services.newCategory = [](ProviderContainer& c, const QString& businessId, QWidget* over,
                              std::function<void(const std::optional<QString>&)> done) {
        showNewCategoryDialog(c, businessId, over, std::move(done));
    };
    return withAccountMenu(container,
                           new ProductsListScreen(container, parent, nullptr, std::move(services)));
}

QWidget* createSalesListScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, new SalesListPlaceholderPage(container, parent));
}

QWidget* createDashboardScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, new DashboardPlaceholderPage(container, parent));
}

QWidget* createKitchenDisplayScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, new KitchenDisplayPlaceholderPage(container, parent));
}

QWidget* createStaffProfileScreen(ProviderContainer& container, QWidget* parent) {
    return withAccountMenu(container, new StaffProfileScreen(container, parent));
}
