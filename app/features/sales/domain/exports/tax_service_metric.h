#pragma once

#include <vector>

#include "features/sales/domain/entities/sale_entity.h"

// Which amount the tax and service report totals.
enum class TaxServiceMetric { tax, serviceFee };

double metricAmount(const SaleEntity& sale, TaxServiceMetric metric);

// The report's figures over every listed sale, refunded ones included.
struct TaxServiceTotals {
    double metricTotal = 0;
    double grossTotal = 0;  // final amounts
    int saleCount = 0;

    static TaxServiceTotals of(const std::vector<SaleEntity>& sales, TaxServiceMetric metric);
};
