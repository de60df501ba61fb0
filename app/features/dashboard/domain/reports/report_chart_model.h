#pragma once

#include <QString>
#include <vector>

// The scales of the report charts, apart from their painting.

// A horizontal bar's fill: value / largest clamped to 0..1; 0 when the largest is not
// above 0.
double reportBarFraction(double value, double largest);

struct ChartScale {
    double top = 1;       // the top of the value axis; the bottom is 0
    double gridStep = 1;  // between horizontal grid lines
};

// The monthly revenue line: the largest value x 1.12, grid every quarter of it.
ChartScale lineChartScale(const std::vector<double>& values);
// The peak-hour columns: the largest count x 1.18, grid every quarter of it.
ChartScale columnChartScale(const std::vector<double>& counts);
// The left titles of the column chart: every largest / 4, at least every 1.
double columnChartLabelStep(const std::vector<double>& counts);
// The bottom label of the line chart at an axis position: the label at the nearest index,
// or none outside the labels.
QString lineChartLabelAt(double position, const std::vector<QString>& labels);

struct DonutModel {
    std::vector<double> values;  // what each section is drawn with: 0 or less as 0.001
    double total = 1;            // shown under the centre label
};
DonutModel donutModel(const std::vector<double>& values);
