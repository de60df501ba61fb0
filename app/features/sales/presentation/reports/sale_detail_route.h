#pragma once

#include <QString>

#include "core/state/provider_container.h"
#include "features/sales/presentation/history/sale_detail_screens.h"

class QWidget;

// Opens the sale detail of `saleId` as a page over `from`'s window; the report lists tap into
// it through this one place.
void openSaleDetailPage(ProviderContainer& container, QWidget* from, const QString& saleId,
                        SaleDetailScreens screens = {});
