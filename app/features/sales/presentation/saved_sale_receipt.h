#pragma once

#include <QFuture>
#include <QString>

#include "core/config/app_config.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/services/stored_sale_loader.h"

class ProviderContainer;
class QWidget;

// Reads a stored sale in one job (storedSaleLoaderProvider of `container`), rebuilds its
// receipt and shows it in the receipt sheet; completes when the sheet has closed, or at once
// when `context` is gone by then. Fails with a state error "Sale not found" (localized) when
// the sale is missing or belongs to another business; database errors pass unchanged.
QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   ProviderContainer& container, const QString& saleId);

// The same over any loader; the labels follow the container's configuration.
QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   ProviderContainer& container, StoredSaleLoader& loader,
                                   const QString& saleId);
