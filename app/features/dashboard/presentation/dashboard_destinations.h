#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/sales/domain/sale_list_filter.h"

// The screens a dashboard tile opens. They belong to other features and to the shell, so
// the shell hands the dashboard a factory per screen; a tile whose factory is missing (a test's
// shell that leaves some out) opens as a page naming it.
enum class DashboardDestination {
    sales,
    transactions,
    taxServiceReport,
    businessReports,
    expenses,
    products,
    categories,
    restaurantTables,
    stockAdjustment,
    stockHistory,
    businessSettings,
    paymentMethods,
    customers,
    staff,
    printerSettings,
    appSettings,
    privacyPolicy,
    deleteAccount,
    addBusiness,
};

struct DashboardDestinations {
    using Factory = std::function<QWidget*(ProviderContainer&, QWidget*)>;
    std::map<DashboardDestination, Factory> screens;
    // The sales history narrowed to these payment statuses; none: unfiltered.
    std::function<QWidget*(ProviderContainer&, std::vector<SalePaymentStatus>, QWidget*)> salesList;
    std::function<QWidget*(ProviderContainer&, QWidget*)> accountMenu;
    std::function<void(QWidget*)> feedbackDialog;
};
