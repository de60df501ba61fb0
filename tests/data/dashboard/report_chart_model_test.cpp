#include "features/dashboard/domain/reports/report_chart_model.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportChartModel, ScalesAndGuards) {
    // One peak hour of one sale: the top at 1.18, grid lines every 0.295, titles every 1.
    const ChartScale one = columnChartScale({1});
    EXPECT_DOUBLE_EQ(one.top, 1.18);
    EXPECT_DOUBLE_EQ(one.gridStep, 0.295);
    EXPECT_DOUBLE_EQ(columnChartLabelStep({1}), 1);
    EXPECT_DOUBLE_EQ(columnChartLabelStep({40, 12}), 10);
    // Nothing to scale: a unit axis rather than a division by zero.
    for (const std::vector<double>& empty : {std::vector<double>{}, std::vector<double>{0, 0}}) {
        EXPECT_DOUBLE_EQ(lineChartScale(empty).top, 1);
        EXPECT_DOUBLE_EQ(lineChartScale(empty).gridStep, 1);
        EXPECT_DOUBLE_EQ(columnChartScale(empty).top, 1);
    }
    EXPECT_DOUBLE_EQ(lineChartScale({50, 100}).top, 112);
    EXPECT_DOUBLE_EQ(lineChartScale({50, 100}).gridStep, 28);
}

TEST(ReportChartModel, BarsLabelsAndDonut) {
    EXPECT_DOUBLE_EQ(reportBarFraction(5, 10), 0.5);
    EXPECT_DOUBLE_EQ(reportBarFraction(3, 0), 0);    // a largest of 0 draws every bar empty
    EXPECT_DOUBLE_EQ(reportBarFraction(-4, 10), 0);  // a loss shows an empty bar
    EXPECT_DOUBLE_EQ(reportBarFraction(12, 10), 1);

    const std::vector<QString> labels = {"01", "02", "03"};
    EXPECT_EQ(lineChartLabelAt(1.4, labels), "02");
    EXPECT_EQ(lineChartLabelAt(2.5, labels), "");
    EXPECT_EQ(lineChartLabelAt(-0.6, labels), "");

    const DonutModel loss = donutModel({0, 80});
    EXPECT_DOUBLE_EQ(loss.values[0], 0.001);  // the profit slice stays as a sliver
    EXPECT_DOUBLE_EQ(loss.total, 80);
    EXPECT_DOUBLE_EQ(donutModel({0, 0}).total, 1);
}

}  // namespace
