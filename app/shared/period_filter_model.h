#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/utils/day_period.h"

class AppLocalizations;

// The period filter of the report and history screens without their widgets: the period
// chosen among the chips a screen offers, the custom range, the refund state (none = all,
// false = active, true = refunded), the bounds they make, and each chip's and segment's label
// and selection. Tapping the custom chip chooses nothing by itself: the screen opens a picker
// on pickerRange() and the period turns custom only when a range comes back, so a dismissed
// picker leaves the filter as it was.
class PeriodFilterModel {
public:
    // `chips` in the order the screen shows them; `separator` goes between the custom range's
    // days in its chip.
    PeriodFilterModel(std::vector<DayPeriod> chips, DayPeriod initial,
                      QString separator = QStringLiteral(" \u2013 "));

    DayPeriod period() const { return period_; }
    const std::optional<DayRange>& customRange() const { return range_; }
    const std::optional<bool>& refunded() const { return refunded_; }

    void choose(DayPeriod period) { period_ = period; }
    // The range, and the custom period with it.
    void applyCustomRange(const DayRange& range);
    void setRefunded(std::optional<bool> refunded) { refunded_ = refunded; }

    DayPeriodBounds bounds(const QDateTime& now) const;
    DayRange pickerRange(const QDateTime& now) const;

    int chipCount() const { return int(chips_.size()); }
    DayPeriod chipPeriod(int index) const { return chips_.at(std::size_t(index)); }
    bool chipOpensPicker(int index) const { return chipPeriod(index) == DayPeriod::custom; }
    bool isChipSelected(int index) const { return chipPeriod(index) == period_; }
    QString chipLabel(int index, const AppLocalizations& texts) const;
    // "Custom" until a range is chosen, then the range.
    QString customLabel() const;

    static constexpr int refundSegmentCount = 3;
    static std::optional<bool> refundStateAt(int index);
    bool isRefundSegmentSelected(int index) const { return refundStateAt(index) == refunded_; }
    static QString refundSegmentLabel(int index, const AppLocalizations& texts);

private:
    std::vector<DayPeriod> chips_;
    QString separator_;
    DayPeriod period_;
    std::optional<DayRange> range_;
    std::optional<bool> refunded_;
};
