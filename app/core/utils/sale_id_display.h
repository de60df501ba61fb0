#pragma once

#include <QString>

// The short form of a sale number or id shown on receipts, screens and exports.
QString formatSaleIdForDisplay(const QString& saleNumberOrId);
