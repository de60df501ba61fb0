/*
 * Checks the model behind a period filter without any widget. A table runs one action on a fresh
 * model and compares the selected chip, the custom label, the time bounds and the range offered to
 * the picker. The current time is passed into the queries, so a fixed date gives the same results
 * on any day. A second test walks the chips and the refund segments by index, since their order is
 * what ties labels, states and selection together.
 */
#include "shared/period_filter_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/utils/local_day.h"
#include "l10n/app_localizations.h"

namespace {

// The position in the list is the chip's index, so custom is chip 3 here and chip 4 in the
// business list, which starts with all.
const std::vector<DayPeriod> kReportChips = {DayPeriod::today, DayPeriod::week, DayPeriod::month,
                                             DayPeriod::custom};
const std::vector<DayPeriod> kBusinessChips = {DayPeriod::all, DayPeriod::today, DayPeriod::week,
                                               DayPeriod::month, DayPeriod::custom};

QDateTime dayStart(int month, int day) { return startOfLocalDay(QDate(2026, month, day)); }

}  // namespace

TEST(PeriodFilterModel, ChosenPeriodGivesItsBoundsChipAndPickerRange) {
    // Early February makes the periods cross a month: 7 days counting today start on Jan 28, 30
    // days on Jan 5.
    const QDateTime now(QDate(2026, 2, 3), QTime(10, 0));
    const DayRange lateJanuary{QDate(2026, 1, 30), QDate(2026, 2, 2)};
    // What the picker is offered while no custom range has been applied: seven days with both ends
    // included, so last is today itself.
    const DayRange lastWeek{QDate(2026, 1, 28), QDate(2026, 2, 3)};
    struct Case {
        const char* name;
        bool business;
        std::function<void(PeriodFilterModel&)> act;
        DayPeriod period;
        int selectedChip;
        QString customLabel;
        std::optional<QDateTime> from;
        // The end is exclusive, the start of the day after the last one: Jan 30 to Feb 2 ends at
        // the start of Feb 3. Both bounds are empty when the period does not limit the dates.
        std::optional<QDateTime> to;
        DayRange picker;
    };
    const Case cases[] = {
        {"a report opens on today", false, [](PeriodFilterModel&) {}, DayPeriod::today, 0, "Custom",
         dayStart(2, 3), dayStart(2, 4), lastWeek},
        {"7 days end with today", false, [](PeriodFilterModel& m) { m.choose(DayPeriod::week); },
         DayPeriod::week, 1, "Custom", dayStart(1, 28), dayStart(2, 4), lastWeek},
        {"30 days end with today", false, [](PeriodFilterModel& m) { m.choose(DayPeriod::month); },
         DayPeriod::month, 2, "Custom", dayStart(1, 5), dayStart(2, 4), lastWeek},
        {"a range applied turns the period custom", false,
         [&](PeriodFilterModel& m) { m.applyCustomRange(lateJanuary); }, DayPeriod::custom, 3,
         QStringLiteral("Jan 30 \u2013 Feb 2"), dayStart(1, 30), dayStart(2, 3), lateJanuary},
        {"custom without a range has no bounds", false,
         [](PeriodFilterModel& m) { m.choose(DayPeriod::custom); }, DayPeriod::custom, 3, "Custom",
         std::nullopt, std::nullopt, lastWeek},
        {"another chip keeps the range for the picker", false,
         [&](PeriodFilterModel& m) {
             // The order matters: choosing the week afterwards changes the period and its bounds,
             // while the label and the picker still hold the applied range.
             m.applyCustomRange(lateJanuary);
             m.choose(DayPeriod::week);
         },
         DayPeriod::week, 1, QStringLiteral("Jan 30 \u2013 Feb 2"), dayStart(1, 28), dayStart(2, 4),
         lateJanuary},
        {"the business reports open on 30 days", true, [](PeriodFilterModel&) {}, DayPeriod::month,
         3, "Custom", dayStart(1, 5), dayStart(2, 4), lastWeek},
        {"every date has no bounds", true, [](PeriodFilterModel& m) { m.choose(DayPeriod::all); },
         DayPeriod::all, 0, "Custom", std::nullopt, std::nullopt, lastWeek},
        {"the business chip names its range with a hyphen", true,
         [&](PeriodFilterModel& m) { m.applyCustomRange(lateJanuary); }, DayPeriod::custom, 4,
         "Jan 30 - Feb 2", dayStart(1, 30), dayStart(2, 3), lateJanuary},
    };
    for (const Case& c : cases) {
        // Each case gets its own model, so no range leaks into the next one. The third argument
        // joins the two dates of the custom label; left out, the label has an en dash with spaces.
        PeriodFilterModel model =
            c.business ? PeriodFilterModel(kBusinessChips, DayPeriod::month, QStringLiteral(" - "))
                       : PeriodFilterModel(kReportChips, DayPeriod::today);
        c.act(model);
        EXPECT_EQ(model.period(), c.period) << c.name;
        // Every chip is checked, so a second chip selected by mistake fails as well as a wrong
        // one.
        for (int i = 0; i < model.chipCount(); ++i)
            EXPECT_EQ(model.isChipSelected(i), i == c.selectedChip) << c.name << " chip " << i;
        EXPECT_EQ(model.customLabel(), c.customLabel) << c.name;
        const DayPeriodBounds bounds = model.bounds(now);
        EXPECT_EQ(bounds.from, c.from) << c.name;
        EXPECT_EQ(bounds.to, c.to) << c.name;
        const DayRange picker = model.pickerRange(now);
        EXPECT_EQ(picker.first, c.picker.first) << c.name;
        EXPECT_EQ(picker.last, c.picker.last) << c.name;
    }
}

TEST(PeriodFilterModel, ChipsAndRefundSegmentsAreLabelledAndSelectedInOrder) {
    const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    PeriodFilterModel model(kBusinessChips, DayPeriod::month, QStringLiteral(" - "));
    // The last label is the plain word because no range has been applied to this model; with one,
    // the chip would show its dates.
    const QString chipLabels[] = {english->allDates(), english->today(), english->sevenDays(),
                                  english->thirtyDays(), QStringLiteral("Custom")};
    // Fatal because the loop runs to chipCount() and chipLabels has five entries.
    ASSERT_EQ(model.chipCount(), 5);
    for (int i = 0; i < model.chipCount(); ++i) {
        EXPECT_EQ(model.chipLabel(i, *english), chipLabels[i]) << i;
        EXPECT_EQ(model.chipOpensPicker(i), i == 4) << i;
    }

    const QString segmentLabels[] = {english->all(), english->active(), english->refunded()};
    // Parallel to segmentLabels. An empty optional means no filter and differs from false, which
    // asks for the sales not refunded.
    const std::optional<bool> states[] = {std::nullopt, false, true};
    // Each choice is checked against all three segments, so setting a new state must also deselect
    // the previous segment.
    for (int chosen = 0; chosen < PeriodFilterModel::refundSegmentCount; ++chosen) {
        model.setRefunded(states[chosen]);
        EXPECT_EQ(model.refunded(), states[chosen]);
        for (int i = 0; i < PeriodFilterModel::refundSegmentCount; ++i) {
            EXPECT_EQ(PeriodFilterModel::refundStateAt(i), states[i]);
            EXPECT_EQ(PeriodFilterModel::refundSegmentLabel(i, *english), segmentLabels[i]);
            EXPECT_EQ(model.isRefundSegmentSelected(i), i == chosen) << chosen << " " << i;
        }
    }
}
