#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "core/state/provider.h"
#include "features/sales/domain/report_period.h"

// Asks for a custom period: a dialog titled `selectCustomDateRange` with a first and a last
// day between 1 January 2020 and 1 January of the year after next, confirmed by `apply`.
// Gives nothing when dismissed.
std::optional<SalesDateRange> pickReportDateRange(QWidget* parent, SalesDateRange initial);

using SalesDateRangePicker = std::function<std::optional<SalesDateRange>(QWidget*, SalesDateRange)>;
// The picker the report screens ask: pickReportDateRange, unless a test overrides it.
extern const Provider<SalesDateRangePicker> reportDateRangePickerProvider;
