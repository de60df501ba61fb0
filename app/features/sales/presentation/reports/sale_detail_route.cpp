/*
 * Hands the caller's container, widget and sale id on to `openSaleDetail`, moving `screens` into
 * the call.
 */
#include "features/sales/presentation/reports/sale_detail_route.h"

#include "features/sales/presentation/history/sale_detail_screen.h"

void openSaleDetailPage(ProviderContainer& container, QWidget* from, const QString& saleId,
                        SaleDetailScreens screens) {
    openSaleDetail(from, container, saleId, std::move(screens));
}
