#pragma once

#include <optional>

#include "core/state/notifier_provider.h"
#include "features/sales/domain/history/sales_history_filters.h"

// The filters the shell's Sales history last had, for as long as the same member works in the
// same business. The shell builds that screen afresh each time it is chosen, and the theme and
// the language are switched in the app settings, elsewhere: coming back finds what was chosen.
// Another sign-in, a sign-out or another business starts from the defaults again.
class KeptSalesHistoryFiltersNotifier : public Notifier<std::optional<SalesHistoryFilters>> {
public:
    std::optional<SalesHistoryFilters> build(Ref& ref) override;
    void keep(SalesHistoryFilters filters) { setState(std::move(filters)); }
};

extern const NotifierProvider<KeptSalesHistoryFiltersNotifier> keptSalesHistoryFiltersProvider;
