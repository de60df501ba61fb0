#pragma once

#include <QString>

#include "features/products/domain/entities/product_entity.h"
#include "l10n/app_localizations.h"

// How the count of a tracked product in stock is worded: "Stock n" on a sale card and in the
// spoken labels, "n units" on the catalogue's badge.
using StockCountText = QString (AppLocalizations::*)(qint64) const;

// The one stock line every product card shows: "Service", "Not tracked", "Out of stock", or
// the units in stock worded by `count`.
QString productStockLabel(const ProductEntity& product, const AppLocalizations& texts,
                          StockCountText count = &AppLocalizations::stockCount);
