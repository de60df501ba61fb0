/*
 * Picks a sale's tax or service charge and sums it over a list.
 */
#include "features/sales/domain/exports/tax_service_metric.h"

double metricAmount(const SaleEntity& sale, TaxServiceMetric metric) {
    // Anything but tax means the service charge; a third metric needs its own case.
    return metric == TaxServiceMetric::tax ? sale.taxAmount : sale.serviceChargeAmount;
}

TaxServiceTotals TaxServiceTotals::of(const std::vector<SaleEntity>& sales,
                                      TaxServiceMetric metric) {
    TaxServiceTotals t;
    for (const SaleEntity& s : sales) {
        t.metricTotal += metricAmount(s, metric);
        t.grossTotal += s.finalAmount;
    }
    t.saleCount = int(sales.size());
    return t;
}
