/*
 * Keeps the choices of a period and refund filter and leaves the date arithmetic and the range's
 * text to the day period helpers. The current time comes in with each call, so nothing here goes
 * stale when the day changes. Choosing a chip does not clear the stored range, which goes on
 * filling the custom chip's label and the picker's first range.
 */
#include "shared/period_filter_model.h"

#include <utility>

#include "l10n/app_localizations.h"

PeriodFilterModel::PeriodFilterModel(std::vector<DayPeriod> chips, DayPeriod initial,
                                     QString separator)
    : chips_(std::move(chips)), separator_(std::move(separator)), period_(initial) {}

void PeriodFilterModel::applyCustomRange(const DayRange& range) {
    range_ = range;
    period_ = DayPeriod::custom;
}

DayPeriodBounds PeriodFilterModel::bounds(const QDateTime& now) const {
    return dayPeriodBounds(period_, range_, now);
}

DayRange PeriodFilterModel::pickerRange(const QDateTime& now) const {
    return initialPickerRange(range_, now);
}

QString PeriodFilterModel::chipLabel(int index, const AppLocalizations& texts) const {
    switch (chipPeriod(index)) {
        case DayPeriod::all:
            return texts.allDates();
        case DayPeriod::today:
            return texts.today();
        case DayPeriod::week:
            return texts.sevenDays();
        case DayPeriod::month:
            return texts.thirtyDays();
        case DayPeriod::custom:
            return customLabel();
    }
    return {};
}

QString PeriodFilterModel::customLabel() const { return customPeriodLabel(range_, separator_); }

std::optional<bool> PeriodFilterModel::refundStateAt(int index) {
    // Segment 0, like an index outside the row, means no restriction on refunds.
    if (index == 1) return false;
    if (index == 2) return true;
    return std::nullopt;
}

QString PeriodFilterModel::refundSegmentLabel(int index, const AppLocalizations& texts) {
    if (index == 1) return texts.active();
    if (index == 2) return texts.refunded();
    return texts.all();
}
