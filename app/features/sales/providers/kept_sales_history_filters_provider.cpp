/*
 * Drops the kept filters whenever the session or the effective business changes, since a change in
 * either watched provider rebuilds the notifier to nullopt.
 */
#include "features/sales/providers/kept_sales_history_filters_provider.h"

#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"

std::optional<SalesHistoryFilters> KeptSalesHistoryFiltersNotifier::build(Ref& ref) {
    ref.watch(authSessionProvider);
    ref.watch(effectiveBusinessIdProvider);
    return std::nullopt;
}

const NotifierProvider<KeptSalesHistoryFiltersNotifier> keptSalesHistoryFiltersProvider(
    QStringLiteral("keptSalesHistoryFiltersProvider"));
