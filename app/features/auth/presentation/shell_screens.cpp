/*
 * Builds the shell's pages behind plain functions returning QWidget*, so a caller needs neither
 * the page classes nor their headers. Each call makes a new page on the given container; nothing
 * is cached here.
 */
#include "features/auth/presentation/shell_screens.h"

#include "features/dashboard/presentation/dashboard_placeholder_page.h"
#include "features/kitchen/presentation/kitchen_display_placeholder_page.h"
#include "features/products/presentation/products_list_placeholder_page.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/sales_list_placeholder_page.h"
#include "features/staff/presentation/staff_profile_placeholder_page.h"
#include "shared/barcode_feedback_sounds.h"

// No parent is passed here or in the next four functions: the caller has to place the page under a
// parent or delete it.
QWidget* createPosScreen(ProviderContainer& container) { return new PosScreen(container); }

QWidget* createProductsListScreen(ProviderContainer& container) {
    return new ProductsListPlaceholderPage(container);
}

QWidget* createSalesListScreen(ProviderContainer& container) {
    return new SalesListPlaceholderPage(container);
}

QWidget* createDashboardScreen(ProviderContainer& container) {
    return new DashboardPlaceholderPage(container);
}

QWidget* createKitchenDisplayScreen(ProviderContainer& container) {
    return new KitchenDisplayPlaceholderPage(container);
}

QWidget* createStaffProfileScreen(ProviderContainer& container, QWidget* parent) {
    return new StaffProfilePlaceholderPage(container, parent);
}
