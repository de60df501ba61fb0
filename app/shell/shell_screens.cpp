#include "shell/shell_screens.h"

#include "features/dashboard/presentation/dashboard_placeholder_page.h"
#include "features/kitchen/presentation/kitchen_display_screen.h"
#include "features/products/presentation/products_list_screen.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/sales_list_placeholder_page.h"
#include "features/staff/presentation/staff_profile_screen.h"
#include "shared/barcode_feedback_sounds.h"

QWidget* createPosScreen(ProviderContainer& container, QWidget* parent) {
    return new PosScreen(container, parent);
}

QWidget* createProductsListScreen(ProviderContainer& container, QWidget* parent) {
    return new ProductsListScreen(container, parent);
}

QWidget* createSalesListScreen(ProviderContainer& container, QWidget* parent) {
    return new SalesListPlaceholderPage(container, parent);
}

QWidget* createDashboardScreen(ProviderContainer& container, QWidget* parent) {
    return new DashboardPlaceholderPage(container, parent);
}

QWidget* createKitchenDisplayScreen(ProviderContainer& container, QWidget* parent) {
    return new KitchenDisplayScreen(container, parent);
}

QWidget* createStaffProfileScreen(ProviderContainer& container, QWidget* parent) {
    return new StaffProfileScreen(container, parent);
}
