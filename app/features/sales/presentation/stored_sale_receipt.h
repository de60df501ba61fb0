#pragma once

#include "core/config/app_config.h"
#include "core/utils/receipt_data.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/stored_sale.h"

class AppLocalizations;

// The receipt of a stored sale: its items grouped for display and named after their
// products ("Product #<id>" for one that is gone), its payment splits with the method names
// localized (the payment summary when it has none), its cashier, amounts and times as
// stored. Labels in the texts' language, following `config`.
ReceiptData storedSaleReceipt(const BusinessEntity& business, const StoredSale& stored,
                              const AppLocalizations& texts, const AppConfig& config);
