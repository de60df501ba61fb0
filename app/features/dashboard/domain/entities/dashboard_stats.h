#pragma once

#include <cstdint>

// The five figures at the top of the dashboard; amounts in major units.
struct DashboardStats {
    double todaySalesTotal = 0;
    int64_t todaySalesCount = 0;
    int64_t productCount = 0;
    int64_t lowStockCount = 0;
    double outstandingBalance = 0;
};
