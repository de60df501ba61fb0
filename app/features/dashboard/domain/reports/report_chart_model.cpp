/*
 * Derives axis tops, grid steps, bar fractions and ring sections from plain values, with no
 * painting. The scales and the label step start from the largest value; an empty list, or one with
 * nothing above 0, falls back to 1.
 */
#include "features/dashboard/domain/reports/report_chart_model.h"

#include <algorithm>
#include <cmath>

namespace {

double largestOf(const std::vector<double>& values) {
    double largest = 0;
    bool any = false;
    for (double v : values) {
        // The first value seeds the maximum, so -5 and -2 give -2 rather than 0.
        if (!any || v > largest) largest = v;
        any = true;
    }
    return any ? largest : 0;
}

ChartScale scaled(const std::vector<double>& values, double headroom) {
    const double largest = largestOf(values);
    // The negated test also sends NaN to the fallback.
    if (!(largest > 0)) return {1, 1};
    return {largest * headroom, largest * headroom / 4};
}

}  // namespace

double reportBarFraction(double value, double largest) {
    if (!(largest > 0)) return 0;
    return std::clamp(value / largest, 0.0, 1.0);
}

ChartScale lineChartScale(const std::vector<double>& values) { return scaled(values, 1.12); }

ChartScale columnChartScale(const std::vector<double>& counts) { return scaled(counts, 1.18); }

double columnChartLabelStep(const std::vector<double>& counts) {
    const double largest = largestOf(counts);
    if (!(largest > 0)) return 1;
    // A largest count of 40 labels every 10; 3 would give 0.75 and is raised to 1.
    return std::max(1.0, largest / 4);
}

QString lineChartLabelAt(double position, const std::vector<QString>& labels) {
    const long long i = std::llround(position);
    if (i < 0 || i >= (long long)labels.size()) return QString();
    return labels[size_t(i)];
}

DonutModel donutModel(const std::vector<double>& values) {
    DonutModel model;
    double total = 0;
    for (double v : values) {
        model.values.push_back(v > 0 ? v : 0.001);
        total += v;
    }
    model.total = total > 0 ? total : 1;
    return model;
}
