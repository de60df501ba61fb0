#include "features/dashboard/data/repositories/dashboard_repository_impl.h"

#include "core/database/app_database.h"
#include "core/database/daos/product_dao.h"
#include "core/database/daos/sale_dao.h"
#include "core/state/stream_transform.h"

namespace {
// The same level for every business, whatever its own alert setting.
constexpr int64_t kLowStockLevel = 5;
}  // namespace

DashboardRepositoryImpl::DashboardRepositoryImpl(std::shared_ptr<AppDatabase> db, Clock clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

Stream<DashboardStats> DashboardRepositoryImpl::watchStats(QString businessId) {
    Clock clock = clock_ ? clock_ : Clock([] { return QDateTime::currentDateTime(); });
    return combineLatest(
        db_->productDao().watchByBusiness(businessId), SaleDao(*db_).watchByBusiness(businessId),
        [clock](const std::vector<Product>& products, const std::vector<Sale>& sales) {
            return _map(products, sales, clock());
        });
}

DashboardStats DashboardRepositoryImpl::_map(const std::vector<Product>& products,
                                             const std::vector<Sale>& sales, const QDateTime& now) {
    // 24 hours from local midnight, even on a day the clocks change.
    const QDateTime start(now.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
    const QDateTime end = start.addSecs(86400);
    DashboardStats stats;
    for (const Sale& sale : sales) {
        if (sale.createdAt() >= start && sale.createdAt() < end) {
            stats.todaySalesTotal += sale.finalAmount();
            ++stats.todaySalesCount;
        }
        if (!sale.refundedAt() && (sale.paymentStatus() == QLatin1String("partial") ||
                                   sale.paymentStatus() == QLatin1String("unpaid"))) {
            stats.outstandingBalance += sale.balanceAmount();
        }
    }
    stats.productCount = int64_t(products.size());
    for (const Product& product : products) {
        if (product.tracksStock() && !product.isService() && product.stockQty() <= kLowStockLevel) {
            ++stats.lowStockCount;
        }
    }
    return stats;
}
